/*
 * Stacks a label, a line edit, a helper line and an error line, where helper and error take turns:
 * while an error shows the helper stays hidden, and it returns once the error is cleared. Enter in
 * the edit is passed on as submitted. Whether the text is hidden is read from the edit's echo
 * mode, which also decides the eye button's icon, so there is no separate flag to keep in step.
 */
#include "ui/widgets/LabeledField.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/PlainText.h"
#include "ui/widgets/SecretAccessible.h"

namespace qm {

LabeledField::LabeledField(const QString& label, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    _label = new PlainLabel(label, this);
    _label->setProperty("fieldLabel", true);
    _edit = new QLineEdit(this);
    _edit->setMinimumHeight(48);
    _helper = new PlainLabel(this);
    _helper->setProperty("helper", true);
    _helper->hide();
    _error = new PlainLabel(this);
    _error->setProperty("fieldError", true);
    _error->hide();
    layout->addWidget(_label);
    layout->addWidget(_edit);
    layout->addWidget(_helper);
    layout->addWidget(_error);
    // The buddy link also lets the accessibility code find a name for a secret field that has no
    // accessible name of its own.
    _label->setBuddy(_edit);
    connect(_edit, &QLineEdit::returnPressed, this, &LabeledField::submitted);
}

void LabeledField::setLabel(const QString& label) {
    _label->setText(label);
    // For a secret field an explicit accessible name wins over the buddy label's text, so the two
    // must change together.
    _edit->setAccessibleName(label);
}

void LabeledField::setSecret(bool secret, bool withToggle) {
    _edit->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    if (secret) {
        // Keep the secret out of input-method dictionaries and predictions.
        _edit->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText |
                                   Qt::ImhNoAutoUppercase);
        markSecretForAccessibility(_edit);
    }
    // The null check keeps a repeated call from adding a second eye button.
    if (withToggle && _toggle == nullptr) {
        _toggle = _edit->addAction(QIcon(), QLineEdit::TrailingPosition);
        _toggle->setObjectName(QStringLiteral("qmObscureToggle"));
        connect(_toggle, &QAction::triggered, this, &LabeledField::toggleObscured);
        _updateToggleIcon();
    }
}

void LabeledField::toggleObscured() {
    _edit->setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password);
    _updateToggleIcon();
}

void LabeledField::_updateToggleIcon() {
    if (_toggle == nullptr) {
        return;
    }
    // An open eye offers to show the hidden text; a struck eye offers to hide it.
    const bool hidden = isObscured();
    _toggle->setIcon(Icons::icon(hidden ? QStringLiteral("eye") : QStringLiteral("eye_off"),
                                 AppTheme::current().colors.onSurfaceVariant, 20));
    _toggle->setToolTip(hidden ? tr("显示密码") : tr("隐藏密码"));
    _toggle->setText(_toggle->toolTip());  // the icon button's accessible name
}

void LabeledField::setHelperText(const QString& text) {
    _helper->setText(text);
    // isHidden() is used because isVisible() is also false while the window itself is not shown
    // yet, which would hide the fact that an error is set.
    _helper->setVisible(!text.isEmpty() && _error->isHidden());
}

QString LabeledField::helperText() const {
    return _helper->text();
}

void LabeledField::setError(const QString& message) {
    _error->setText(message);
    _error->setVisible(!message.isEmpty());
    _helper->setVisible(message.isEmpty() && !_helper->text().isEmpty());
    _edit->setProperty("error", !message.isEmpty());
    // Style sheet rules that match on a property are not applied again when it changes, so the
    // edit is polished afresh.
    _edit->style()->unpolish(_edit);
    _edit->style()->polish(_edit);
}

QString LabeledField::errorText() const {
    return _error->isHidden() ? QString() : _error->text();
}

}  // namespace qm
