#pragma once

#include <memory>

#include "core/update/AutoUpdateManager.h"
#include "platform/Preferences.h"
#include "platform/SettingsPreferences.h"
#include "state/registry/Registry.h"

namespace qm {

// The platform's key-value preferences (not the credential store).
inline const Provider<Preferences> preferencesProvider(QStringLiteral("preferencesProvider"),
                                                       [](Registry&) -> std::shared_ptr<Preferences> {
                                                           return std::make_shared<SettingsPreferences>();
                                                       });

// Background update checks. The manager follows the settings: every loaded
// settings value after it was created turns it on or off by its automatic
// update switch.
std::shared_ptr<AutoUpdateManager> createAutoUpdateManager(Registry& registry);

inline const Provider<AutoUpdateManager> autoUpdateManagerProvider(
    QStringLiteral("autoUpdateManagerProvider"), createAutoUpdateManager);

}  // namespace qm
