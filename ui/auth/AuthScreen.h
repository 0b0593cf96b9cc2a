#pragma once

#include <QCoroTask>
#include <QWidget>
#include <optional>

#include "core/settings/AppSettings.h"

namespace qm {

class Registry;
class LabeledField;
class BusyButton;

// The unlock screen (route "/auth"): master password or biometric prompt;
// sends a first-time user to the setup screen.
class AuthScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuthScreen(Registry& registry, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _checkAutoUnlock();
    QCoro::Task<> _checkBiometrics();
    QCoro::Task<> _unlock();
    void _navigateToHome();
    std::optional<AppSettings> _settings() const;
    void _setLoading(bool loading);

    Registry& _registry;
    QWidget* _column;
    LabeledField* _field;
    BusyButton* _button;
    bool _loading = false;
};

}  // namespace qm
