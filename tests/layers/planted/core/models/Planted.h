#pragma once

// A record that reaches up to the update folder: the layer check must refuse it.
#include "core/update/UpdateInfo.h"
