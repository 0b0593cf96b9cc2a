#pragma once

#include <QCoroTask>
#include <QDialog>

class QPushButton;

namespace qm {

class Registry;
class LabeledField;
class BusyButton;

// Replaces the master password: the current one, the new one twice, a fresh
// proof of the master password, then the change itself. The typed texts
// are cleared when the dialog closes, whichever way, and never logged.
class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(Registry& registry, QWidget* parent = nullptr);
    ~ChangePasswordDialog() override;

    void done(int result) override;

private:
    QCoro::Task<> _changePassword();
    bool _validate();
    void _setLoading(bool loading);
    void _clearTexts();

    Registry& _registry;
    bool _loading = false;
    LabeledField* _current;
    LabeledField* _new;
    LabeledField* _confirm;
    QPushButton* _cancel;
    BusyButton* _change;
};

}  // namespace qm
