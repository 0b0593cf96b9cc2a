#pragma once

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace qm {

class LabeledField;
class BusyButton;

// Asks for a password and hands it to the caller's check; closes with the
// text only when the check says yes.
class MasterPasswordDialog : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<QCoro::Task<bool>(QString)>;

    MasterPasswordDialog(QString title, QString hint, Check check, QWidget* parent = nullptr);

    QString password() const;
    bool isLoading() const { return _loading; }
    // Shown error, empty when none.
    QString errorMessage() const;
    QString fieldError() const;
    // A new password (one that seals data) is typed twice: adds "确认密码",
    // and a mismatch keeps the dialog open.
    void requireConfirmation();

private:
    QCoro::Task<> _verify();
    void _setLoading(bool loading);
    void _setError(const QString& message);

    Check _check;
    bool _loading = false;
    LabeledField* _field;
    LabeledField* _again = nullptr;
    QWidget* _errorBox;
    QLabel* _errorLabel;
    QPushButton* _cancel;
    BusyButton* _confirm;
};

// Shows the dialog window-modal over the screen's window; the accepted
// password, or nothing when it was closed any other way. typedTwice asks for
// it a second time.
QCoro::Task<std::optional<QString>> showMasterPasswordDialog(QWidget* screen, QString hint,
                                                             MasterPasswordDialog::Check check, QString title,
                                                             bool typedTwice = false);

}  // namespace qm
