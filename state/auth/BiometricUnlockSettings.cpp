/*
 * Ties the biometric switches to the auth service that holds the master password copy, and asks
 * that service whether biometrics can be used. The shared pointers are taken by value, so both
 * objects outlive the awaits.
 */
#include "state/auth/BiometricUnlockSettings.h"

#include <QCoreApplication>

#include "common/QmError.h"
#include "core/security/AuthService.h"
#include "state/settings/SettingsNotifier.h"

namespace qm::biometricUnlockSettings {

QCoro::Task<> setEnabled(std::shared_ptr<SettingsNotifier> settings, std::shared_ptr<AuthService> auth,
                         bool enabled) {
    if (!enabled) {
        // The copy is what makes the setting dangerous; it goes before the
        // switches say it is gone.
        co_await auth->updateBiometricEnabled();
        // Read after the await, so the pointer refers to the settings as they are now.
        const AppSettings* current = settings->settingsOrNull();
        // With no settings loaded the stored value is unknown, so off is written anyway.
        if (current == nullptr || current->biometricFullUnlock) {
            co_await settings->updateBiometricFullUnlock(false);
        }
    }
    co_await settings->updateBiometricEnabled(enabled);
}

QCoro::Task<Availability> availability(std::shared_ptr<AuthService> auth) {
    Availability result;
    try {
        result.available = co_await auth->isBiometricAvailable();
        if (!result.available) {
            result.reason = co_await auth->biometricUnavailableReason();
        }
    } catch (const std::exception& error) {
        result.available = false;
        result.reason = QCoreApplication::translate("BiometricUnlockSettings", "无法检测生物识别: ") +
                        errorDisplayText(error);
    }
    // Covers a service that says no without a reason.
    if (!result.available && result.reason.isEmpty()) {
        result.reason = QCoreApplication::translate("BiometricUnlockSettings", "此设备无法使用生物识别");
    }
    co_return result;
}

QCoro::Task<bool> fullUnlockAvailable(std::shared_ptr<AuthService> auth) {
    bool available = false;
    try {
        // No reason is returned here, so even exceptions outside std::exception become false.
        available = co_await auth->isBiometricAvailable();
    } catch (...) {
        available = false;
    }
    co_return available;
}

}  // namespace qm::biometricUnlockSettings
