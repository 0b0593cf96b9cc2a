/*
 * Runs a password change in three stages: the typed fields are validated, the master password is
 * proven in a separate prompt, and the auth service then makes the change. The dialog can be
 * closed or deleted while either of the last two is awaited, so each wait is followed by a check
 * that it still exists and is visible. _loading covers the last stage, when closing and
 * resubmitting are refused. A wrong password or an error leaves the dialog open for another try.
 */
#include "ui/auth/ChangePasswordDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/QmError.h"
#include "core/security/MasterPasswordRules.h"
#include "state/registry/ServiceProviders.h"
#include "ui/auth/PasswordVerification.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/DialogButtons.h"
#include "ui/widgets/FieldIcon.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/LabeledField.h"

namespace qm {

namespace {

LabeledField* passwordField(const QString& label, QWidget* parent) {
    auto* field = new LabeledField(label, parent);
    field->setSecret(true, true);
    addDecorativeIcon(field->edit(),
                      Icons::icon(QStringLiteral("lock"), AppTheme::current().colors.onSurfaceVariant, 20));
    return field;
}

}  // namespace

ChangePasswordDialog::ChangePasswordDialog(Registry& registry, QWidget* parent)
    : QDialog(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmChangePasswordDialog"));
    setWindowTitle(tr("修改主密码"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    // The colours are passed as functions, so they are read from the current theme when called and
    // not fixed at construction.
    auto* symbol = new IconLabel(
        QStringLiteral("password"), 22, [] { return AppTheme::current().colors.primary; }, this);
    symbol->setTile(40, 10, [] { return AppTheme::current().colors.primaryContainer; });
    auto* title = new QLabel(tr("修改主密码"), this);
    title->setProperty("textStyle", "dialogTitle");
    titleRow->addWidget(symbol);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    auto* column = new QWidget(this);
    column->setFixedWidth(400);
    auto* fields = new QVBoxLayout(column);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    _current = passwordField(tr("当前密码"), column);
    _new = passwordField(tr("新密码"), column);
    _confirm = passwordField(tr("确认新密码"), column);
    fields->addWidget(_current);
    fields->addWidget(_new);
    fields->addWidget(_confirm);
    layout->addWidget(column);

    auto* buttons = new DialogButtons(this);
    _cancel = buttons->cancelButton();
    _change = new BusyButton(tr("修改"), this);
    _change->setObjectName(QStringLiteral("qmChangePassword"));
    // QDialog clicks an auto-default button when Enter is pressed in a field. Together with the
    // fields' submitted signal, one key press could then start the change twice.
    _change->setAutoDefault(false);
    _change->setMinimumWidth(96);
    buttons->addConfirm(_change);
    layout->addLayout(buttons);

    connect(_change, &QPushButton::clicked, this, [this] { _changePassword(); });
    for (LabeledField* field : {_current, _new, _confirm}) {
        connect(field, &LabeledField::submitted, this, [this] {
            if (!_loading) {
                _changePassword();
            }
        });
    }
    _current->edit()->setFocus();
}

// Covers a dialog that is destroyed without passing through done(), for example along with its
// parent.
ChangePasswordDialog::~ChangePasswordDialog() {
    _clearTexts();
}

void ChangePasswordDialog::_clearTexts() {
    for (LabeledField* field : {_current, _new, _confirm}) {
        field->edit()->clear();
        field->edit()->setText(QString());  // also drops the undo history
    }
}

void ChangePasswordDialog::done(int result) {
    // accept() and reject() both end up here, so this one test holds off every ordinary way of
    // closing. Callers must reset _loading first.
    if (_loading) {
        return;  // Escape while the change runs: it finishes first
    }
    _clearTexts();
    QDialog::done(result);
}

bool ChangePasswordDialog::_validate() {
    const QString current = _current->text();
    const auto problems =
        masterPasswordRules::check(_new->text(), _confirm->text(), masterPasswordRules::Form::change);
    // All three fields are updated before the result is decided, so several problems show at once.
    // An empty string removes the message left by an earlier attempt.
    _current->setError(current.isEmpty() ? tr("请输入当前密码") : QString());
    _new->setError(problems.password);
    _confirm->setError(problems.confirmation);
    return !current.isEmpty() && problems.ok();
}

void ChangePasswordDialog::_setLoading(bool loading) {
    _loading = loading;
    _cancel->setEnabled(!loading);
    _change->setBusy(loading);
    for (LabeledField* field : {_current, _new, _confirm}) {
        // Read-only keeps the keyboard focus where it is; disabling the field would move it.
        field->edit()->setReadOnly(loading);
    }
}

QCoro::Task<> ChangePasswordDialog::_changePassword() {
    if (_loading || !_validate()) {
        co_return;
    }
    QPointer<ChangePasswordDialog> self(this);
    const bool proven = co_await requestMasterPasswordVerification(this, _registry);
    // A dialog closed during the proof has had its texts cleared by done(), so going on would pass
    // empty passwords to the service.
    if (!proven || !self || !self->isVisible()) {
        co_return;
    }
    self->_setLoading(true);
    auto auth = self->_registry.read(authServiceProvider);
    bool changed = false;
    QString failure;
    bool failed = false;
    try {
        changed = co_await auth->changeMasterPassword(self->_current->text(), self->_new->text());
    } catch (const std::exception& error) {
        failed = true;
        failure = errorDisplayText(error);
    }
    if (!self || !self->isVisible()) {
        co_return;
    }
    // Must come before accept(), because done() ignores the request while _loading is set.
    self->_setLoading(false);
    // The notice goes on the parent, which stays on screen after the dialog closes; the dialog
    // itself serves only when there is no parent.
    QWidget* below = self->parentWidget() != nullptr ? self->parentWidget() : self.data();
    if (failed) {
        NoticeOverlay::show(below, tr("修改失败: ") + failure, NoticeKind::failure);
    } else if (changed) {
        self->accept();
        NoticeOverlay::show(below, tr("密码已成功修改"), NoticeKind::success);
    } else {
        // The service returned false without throwing. The typed texts are kept, so only the
        // current password needs correcting.
        NoticeOverlay::show(below, tr("当前密码不正确"), NoticeKind::failure);
    }
}

}  // namespace qm
