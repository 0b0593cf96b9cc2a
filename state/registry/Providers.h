#pragma once

// Every shared registry entry of the vault, its lists and the operation log.
#include "state/logs/LogListNotifier.h"
#include "state/passwords/PasswordEntriesNotifier.h"
#include "state/passwords/PasswordGroupsNotifier.h"
#include "state/recyclebin/RecycleBinNotifier.h"
#include "state/registry/ServiceProviders.h"
#include "state/totp/TotpEntriesNotifier.h"
