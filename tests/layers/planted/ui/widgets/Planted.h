#pragma once

// A widget that reaches up to the home page: the layer check must refuse it.
#include "ui/home/HomeScreen.h"
