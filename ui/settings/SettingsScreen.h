#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "core/settings/AppSettings.h"
#include "state/auth/BiometricUnlockSettings.h"
#include "state/foundation/LoadState.h"

class QLabel;
class QStackedLayout;

namespace qm {

class Registry;
class SettingsCard;
class SettingsRow;
class VersionInfoCard;

// The settings section of the home screen: security, appearance and system
// cards over the stored settings, and the version card. It follows the
// settings state: a progress indicator while loading, the error text when
// the load failed, else the cards (updated in place, so focus stays put).
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    // The phone layout is the default on Android and iOS only.
    static bool phoneLayoutByDefault();

    explicit SettingsScreen(Registry& registry, QWidget* parent = nullptr);
    SettingsScreen(Registry& registry, bool phoneLayout, QWidget* parent = nullptr);

    bool isPhoneLayout() const { return _phone; }
    // The row with this title, or null (also for rows of the other layout).
    SettingsRow* row(const QString& title) const;
    bool isRowShown(const QString& title) const;
    QString errorText() const;
    bool isLoadingShown() const;
    // The last answer of the reader check; absent while the first one runs.
    const std::optional<biometricUnlockSettings::Availability>& biometricAvailability() const {
        return _biometricAvailability;
    }

protected:
    // Each time the page shows, the reader is asked again (it may have been
    // plugged in or a finger enrolled meanwhile).
    void showEvent(QShowEvent* event) override;

private:
    void _showChangePasswordDialog();
    void _showTimeoutDialog();
    void _showPasswordVerificationTimeoutDialog();
    void _showThemeColorDialog();
    void _showLanguage();
    void _showLanguageDialog();
    QCoro::Task<> _storeLanguage(QString value);
    QCoro::Task<> _handleBiometricFullUnlockChange(bool enabled);
    QCoro::Task<> _checkBiometricAvailability();
    void _showBiometricRows(const AppSettings& s);
    void _openUpdateScreen();
    void _openLogsScreen();
    // A switch's write; its failure is shown (the switch keeps the stored value).
    QCoro::Task<> _applySwitch(QCoro::Task<> change);
    void _changeFailed(const QString& failure);
    void _build();
    void _show(const LoadState<AppSettings>& state);
    const AppSettings* _settings() const;

    Registry& _registry;
    bool _phone;
    QStackedLayout* _stack;
    QLabel* _error;
    SettingsCard* _security = nullptr;
    QList<SettingsCard*> _cards;
    VersionInfoCard* _version = nullptr;
    std::optional<biometricUnlockSettings::Availability> _biometricAvailability;
    bool _checkingBiometrics = false;
};

}  // namespace qm
