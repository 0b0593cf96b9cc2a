/*
 * Creates the background update manager and listens to the settings on its behalf, so a change of
 * the automatic update switch starts or stops it without the caller's help.
 */
#include "state/update/AutoUpdateManagerProvider.h"

#include <QPointer>

#include "core/update/UpdateService.h"
#include "state/settings/SettingsNotifier.h"

namespace qm {

std::shared_ptr<AutoUpdateManager> createAutoUpdateManager(Registry& registry) {
    auto manager = std::make_shared<AutoUpdateManager>(std::make_shared<UpdateService>(),
                                                       registry.read(preferencesProvider));
    QPointer<AutoUpdateManager> target(manager.get());
    registry.read(settingsProvider)->listen(manager.get(), [target](const LoadState<AppSettings>& settings) {
        const AppSettings* loaded = settings.dataOrNull();
        // A state without data leaves the manager as it was, and the weak pointer covers a manager
        // that is already gone.
        if (loaded == nullptr || !target) {
            return;
        }
        if (loaded->autoUpdateEnabled) {
            target->initialize();  // runs on by itself and logs its own failures
        } else {
            target->dispose();
        }
    });
    return manager;
}

}  // namespace qm
