#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

namespace qm {

class AuthService;
class SettingsNotifier;

// The biometric unlock settings together with the copy of the master
// password they rely on, so a switch that is off leaves no copy behind.
namespace biometricUnlockSettings {

// On: only the setting. Off: the stored copy of the master password goes
// first, then full unlock and the setting itself are switched off. A copy
// that cannot be removed raises and leaves every setting as it was.
QCoro::Task<> setEnabled(std::shared_ptr<SettingsNotifier> settings, std::shared_ptr<AuthService> auth,
                         bool enabled);

// Whether the biometric switches can be used here: a reader the platform can
// check a finger with. reason says why not, in words for the user.
struct Availability {
    bool available = false;
    QString reason;
};

// Never raises: a failing question is a no, with the failure as its reason.
QCoro::Task<Availability> availability(std::shared_ptr<AuthService> auth);

// Whether full unlock may be switched on: the platform can check biometrics
// here. Never raises (a failing question is a no).
QCoro::Task<bool> fullUnlockAvailable(std::shared_ptr<AuthService> auth);

}  // namespace biometricUnlockSettings
}  // namespace qm
