#include "state/BiometricUnlockSettings.h"

#include "core/security/AuthService.h"
#include "state/SettingsNotifier.h"

namespace qm::biometricUnlockSettings {

QCoro::Task<> setEnabled(std::shared_ptr<SettingsNotifier> settings, std::shared_ptr<AuthService> auth,
                         bool enabled) {
    if (!enabled) {
        // The copy is what makes the setting dangerous; it goes before the
        // switches say it is gone.
        co_await auth->updateBiometricEnabled();
        const AppSettings* current = settings->settingsOrNull();
        if (current == nullptr || current->biometricFullUnlock) {
            co_await settings->updateBiometricFullUnlock(false);
        }
    }
    co_await settings->updateBiometricEnabled(enabled);
}

QCoro::Task<bool> fullUnlockAvailable(std::shared_ptr<AuthService> auth) {
    bool available = false;
    try {
        available = co_await auth->isBiometricAvailable();
    } catch (...) {
        available = false;
    }
    co_return available;
}

}  // namespace qm::biometricUnlockSettings
