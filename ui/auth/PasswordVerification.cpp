#include "ui/auth/PasswordVerification.h"

#include <QPointer>
#include <QWidget>

#include "state/SecurityProviders.h"
#include "state/SettingsNotifier.h"
#include "ui/app/Mounted.h"
#include "ui/auth/MasterPasswordDialog.h"

namespace qm {

namespace {

// The calling screen as the verification service sees it.
class WidgetPrompter : public PasswordVerificationService::Prompter {
public:
    explicit WidgetPrompter(QWidget* screen) : _screen(screen) {}
    bool isCallerMounted() const override { return isMounted(_screen); }
    QCoro::Task<std::optional<QString>> showPasswordDialog(QString title, QString hint,
                                                           Check check) override {
        return showMasterPasswordDialog(_screen.data(), std::move(hint), std::move(check), std::move(title));
    }

private:
    QPointer<QWidget> _screen;
};

std::optional<AppSettings> loadedSettings(Registry& registry) {
    try {
        if (const AppSettings* settings = registry.read(settingsProvider)->settingsOrNull()) {
            return *settings;
        }
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<bool> requestPasswordVerification(QWidget* screen, Registry& registry, QString operationTitle) {
    auto service = registry.read(passwordVerificationServiceProvider);
    const auto result = co_await service->requestVerification(
        std::make_shared<WidgetPrompter>(screen), loadedSettings(registry), std::move(operationTitle));
    co_return result;
}

QCoro::Task<bool> requestMasterPasswordVerification(QWidget* screen, Registry& registry) {
    auto service = registry.read(passwordVerificationServiceProvider);
    const auto result = co_await service->requestMasterPasswordOnly(std::make_shared<WidgetPrompter>(screen));
    co_return result;
}

}  // namespace qm
