/*
 * Asks for a password and lets a caller-supplied coroutine judge it. Each attempt goes through
 * _verify(): local checks first, then the busy state, then the awaited check. Only a true result
 * accepts the dialog; false or an exception shows a message and allows another attempt.
 * showMasterPasswordDialog() builds the dialog, adds the second field before showing it if asked
 * to, and turns the outcome into an optional string. The typed text is read from the field after
 * acceptance, so the field must keep it until then.
 */
#include "ui/auth/MasterPasswordDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/QmError.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/LabeledField.h"

namespace qm {

MasterPasswordDialog::MasterPasswordDialog(QString title, QString hint, Check check, QWidget* parent)
    : QDialog(parent), _check(std::move(check)) {
    setObjectName(QStringLiteral("qmMasterPasswordDialog"));
    setWindowTitle(title);
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* lock = new IconLabel(
        QStringLiteral("lock"), 22, [] { return AppTheme::current().colors.primary; }, this);
    lock->setTile(40, 10, [] { return AppTheme::current().colors.primaryContainer; });
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setProperty("textStyle", "dialogTitle");
    titleRow->addWidget(lock);
    titleRow->addWidget(titleLabel, 1);
    layout->addLayout(titleRow);

    _errorBox = new QFrame(this);
    _errorBox->setObjectName(QStringLiteral("qmDialogError"));
    auto* errorRow = new QHBoxLayout(_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    errorRow->setSpacing(8);
    errorRow->addWidget(new IconLabel(
        QStringLiteral("error"), 18, [] { return AppTheme::current().colors.error; }, _errorBox));
    _errorLabel = new PlainLabel(_errorBox);
    _errorLabel->setWordWrap(true);
    _errorLabel->setObjectName(QStringLiteral("qmDialogErrorText"));
    errorRow->addWidget(_errorLabel, 1);
    _errorBox->hide();
    layout->addWidget(_errorBox);

    _field = new LabeledField(tr("主密码"), this);
    _field->setSecret(true, true);
    _field->setPlaceholder(hint);
    // The hint says what the password is for; screen readers hear it too.
    _field->edit()->setAccessibleDescription(hint);
    layout->addWidget(_field);

    auto* note = new QLabel(tr("注意：如果主密码与当前登录密码不同，将使用输入的密码进行解密。"), this);
    note->setWordWrap(true);
    note->setProperty("helper", true);
    layout->addWidget(note);

    auto* buttons = new DialogButtons(this);
    _cancel = buttons->cancelButton();
    _confirm = new BusyButton(tr("确认"), this);
    _confirm->setObjectName(QStringLiteral("qmConfirmPassword"));
    // Enter already reaches _verify() through the field's submitted signal; an auto-default button
    // would be clicked by the same key press as well.
    _confirm->setAutoDefault(false);
    _confirm->setMinimumWidth(96);
    buttons->addConfirm(_confirm);
    layout->addLayout(buttons);

    connect(_confirm, &QPushButton::clicked, this, [this] { _verify(); });
    connect(_field, &LabeledField::submitted, this, [this] {
        // _verify() does not test _loading itself, so this keeps Enter from starting a second
        // check while one is running.
        if (!_loading) {
            _verify();
        }
    });
    _field->edit()->setFocus();
}

void MasterPasswordDialog::requireConfirmation() {
    // A repeated call leaves the existing field in place and adds no second one.
    if (_again != nullptr) {
        return;
    }
    _again = new LabeledField(tr("确认密码"), this);
    _again->setSecret(true, true);
    // The cast relies on the constructor having installed a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The title row, error box and password field have indexes 0, 1 and 2, so the new field goes
    // in at 3, above the note. The hidden error box still counts.
    column->insertWidget(column->indexOf(_field) + 1, _again);
    // Qt's default tab order follows creation, which would put this late addition after the
    // buttons.
    setTabOrder(_field->edit(), _again->edit());
    connect(_again, &LabeledField::submitted, this, [this] {
        if (!_loading) {
            _verify();
        }
    });
}

QString MasterPasswordDialog::password() const {
    return _field->text();
}
QString MasterPasswordDialog::errorMessage() const {
    // The label keeps its last text, so whether the box is hidden decides if there is an error to
    // report.
    return _errorBox->isHidden() ? QString() : _errorLabel->text();
}
QString MasterPasswordDialog::fieldError() const {
    return _field->errorText();
}

void MasterPasswordDialog::_setLoading(bool loading) {
    _loading = loading;
    _field->edit()->setEnabled(!loading);
    // The second field exists only after requireConfirmation().
    if (_again != nullptr) {
        _again->edit()->setEnabled(!loading);
    }
    _cancel->setEnabled(!loading);
    _confirm->setBusy(loading);
}

void MasterPasswordDialog::_setError(const QString& message) {
    _errorLabel->setText(message);
    _errorBox->setVisible(!message.isEmpty());
}

QCoro::Task<> MasterPasswordDialog::_verify() {
    // An empty password is refused here and does not reach the caller's check.
    if (_field->text().isEmpty()) {
        _field->setError(tr("请输入主密码"));
        co_return;
    }
    _field->setError({});
    if (_again != nullptr) {
        if (_again->text() != _field->text()) {
            _again->setError(tr("两次输入的密码不一致"));
            _again->edit()->setFocus();
            co_return;
        }
        _again->setError({});
    }
    // The check gets the text as it was when the attempt began, and the same text that was
    // compared with the confirmation.
    const QString typed = _field->text();
    _setLoading(true);
    _setError({});
    QPointer<MasterPasswordDialog> self(this);
    bool result = false;
    try {
        result = co_await _check(typed);
    } catch (const std::exception& error) {
        // If the dialog was closed or deleted during the check, there is nowhere to show the error
        // and it is dropped.
        if (self && self->isVisible()) {
            self->_setError(tr("验证失败: ") + errorDisplayText(error));
            self->_setLoading(false);
        }
        co_return;
    }
    // Even a positive result is ignored once the dialog is closed, so a cancelled prompt does not
    // turn into an accepted one.
    if (!self || !self->isVisible()) {
        co_return;
    }
    if (result) {
        self->done(QDialog::Accepted);  // stays busy until it is gone
    } else {
        self->_setError(tr("密码错误，无法解密数据"));
        // The field has to be enabled again before the focus call below, since a disabled widget
        // cannot take focus.
        self->_setLoading(false);
        // Back where the next attempt is typed, the wrong one selected.
        self->_field->edit()->setFocus(Qt::OtherFocusReason);
        self->_field->edit()->selectAll();
    }
}

QCoro::Task<std::optional<QString>> showMasterPasswordDialog(QWidget* screen, QString hint,
                                                             MasterPasswordDialog::Check check, QString title,
                                                             bool typedTwice) {
    // The parent is the screen's top-level window, not the screen itself; a null screen gives a
    // dialog without a parent.
    auto* dialog = new MasterPasswordDialog(std::move(title), std::move(hint), std::move(check),
                                            screen != nullptr ? screen->window() : nullptr);
    if (typedTwice) {
        dialog->requireConfirmation();
    }
    QPointer<MasterPasswordDialog> guard(dialog);
    const int result = co_await DialogSeam::exec(dialog);
    // The dialog may be deleted while it is awaited, for instance with its parent window. In that
    // case even an accepted result yields no password.
    if (result == QDialog::Accepted && guard) {
        co_return guard->password();
    }
    co_return std::nullopt;
}

}  // namespace qm
