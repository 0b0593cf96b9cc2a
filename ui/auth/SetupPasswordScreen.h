/*
 * Declares a form widget with two password fields, an optional biometric row and a busy button;
 * coroutines do the asynchronous work, and inline getters expose the state flags.
 */
#pragma once

#include <QCoroTask>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace qm {

class Registry;
class LabeledField;
class BusyButton;

// First start: creates the master password, then opens the vault.
class SetupPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit SetupPasswordScreen(Registry& registry, QWidget* parent = nullptr);

    bool isBiometricOptionShown() const;
    bool isLoading() const { return _loading; }
    bool isCheckingBiometric() const { return _checkingBiometric; }
    bool isBiometricAvailable() const { return _biometricAvailable; }

private:
    QCoro::Task<> _checkBiometricAvailability();
    QCoro::Task<> _setup();
    // Runs both validators; true when both pass.
    bool _validate();
    void _setLoading(bool loading);

    // Held by reference, so the registry must outlive the screen.
    Registry& _registry;
    LabeledField* _password;
    LabeledField* _confirm;
    QWidget* _biometricRow;
    QCheckBox* _biometric;
    BusyButton* _button;
    // All four flags start false, so the getters are meaningful right after construction.
    bool _loading = false;
    bool _enableBiometric = false;
    bool _biometricAvailable = false;
    bool _checkingBiometric = false;
};

}  // namespace qm
