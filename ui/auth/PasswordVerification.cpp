/*
 * Lets a screen ask the verification service for proof of identity. Each request wraps the screen
 * in a prompter, through which the service can test whether the screen is still mounted and open
 * the password dialog over it. The general request also passes a policy built from the settings,
 * while the master-password request passes none, so the timeout and biometric settings play no
 * part in it.
 */
#include "ui/auth/PasswordVerification.h"

#include <QPointer>
#include <QWidget>

#include "state/registry/SecurityProviders.h"
#include "state/settings/SettingsNotifier.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/foundation/Mounted.h"

namespace qm {

namespace {

// The calling screen as the verification service sees it.
class WidgetPrompter : public PasswordVerificationService::Prompter {
public:
    explicit WidgetPrompter(QWidget* screen) : _screen(screen) {}
    bool isCallerMounted() const override { return isMounted(_screen); }
    QCoro::Task<std::optional<QString>> showPasswordDialog(QString title, QString hint,
                                                           Check check) override {
        // The dialog function takes the title last, unlike this interface, so the arguments change
        // order here.
        return showMasterPasswordDialog(_screen.data(), std::move(hint), std::move(check), std::move(title));
    }

private:
    // The service shares ownership of the prompter and may keep it longer than the screen lives;
    // the pointer then becomes null and does not dangle.
    QPointer<QWidget> _screen;
};

// Settings that are not loaded, or that fail to be read, leave the policy at its default values,
// and the request still goes ahead.
PasswordVerificationService::Policy verificationPolicy(Registry& registry) {
    PasswordVerificationService::Policy policy;
    try {
        if (const AppSettings* settings = registry.read(settingsProvider)->settingsOrNull()) {
            policy.timeout = settings->passwordVerificationTimeout;
            policy.biometricFullUnlock = settings->biometricFullUnlock;
        }
    } catch (...) {
    }
    return policy;
}

}  // namespace

QCoro::Task<bool> requestPasswordVerification(QWidget* screen, Registry& registry, QString operationTitle) {
    auto service = registry.read(passwordVerificationServiceProvider);
    auto prompter = std::make_shared<WidgetPrompter>(screen);
    QCoro::Task<bool> verifying = service->requestVerification(
        std::move(prompter), verificationPolicy(registry), std::move(operationTitle));
    const bool result = co_await verifying;
    co_return result;
}

QCoro::Task<bool> requestMasterPasswordVerification(QWidget* screen, Registry& registry,
                                                    QString operationTitle) {
    auto service = registry.read(passwordVerificationServiceProvider);
    auto prompter = std::make_shared<WidgetPrompter>(screen);
    QCoro::Task<bool> verifying =
        service->requestMasterPasswordOnly(std::move(prompter), std::move(operationTitle));
    const bool result = co_await verifying;
    co_return result;
}

}  // namespace qm
