#pragma once

// Every shared registry entry of the vault, its lists and the operation log.
#include "state/LogListNotifier.h"
#include "state/PasswordEntriesNotifier.h"
#include "state/PasswordGroupsNotifier.h"
#include "state/ServiceProviders.h"
#include "state/TotpEntriesNotifier.h"
