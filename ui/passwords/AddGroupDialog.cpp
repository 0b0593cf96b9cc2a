/*
 * Asks for the name of a new group in a small modal form. The add button and Enter in the field
 * both lead to _submit, which accepts the dialog only if name() has something to return, so a
 * caller that sees it accepted can read a non-empty name.
 */
#include "ui/passwords/AddGroupDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "ui/widgets/DialogButtons.h"

namespace qm {

AddGroupDialog::AddGroupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmAddGroupDialog"));
    setWindowTitle(tr("新增分组"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(tr("新增分组"), this);
    title->setProperty("title", true);
    auto* label = new QLabel(tr("分组名称"), this);
    label->setProperty("fieldLabel", true);
    _name = new QLineEdit(this);
    _name->setFixedWidth(300);
    _name->setMinimumHeight(44);
    _name->setPlaceholderText(tr("例如：社交媒体、金融账户等"));
    label->setBuddy(_name);
    auto* buttons = new DialogButtons(this);
    _cancel = buttons->cancelButton();
    _add = new QPushButton(tr("添加"), this);
    // Enter in the field already submits through returnPressed. As an auto-default button this one
    // could be clicked by the same key press, running _submit a second time.
    _add->setAutoDefault(false);
    buttons->addConfirm(_add);
    layout->addWidget(title);
    layout->addWidget(label);
    layout->addWidget(_name);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    connect(_add, &QPushButton::clicked, this, &AddGroupDialog::_submit);
    connect(_name, &QLineEdit::returnPressed, this, &AddGroupDialog::_submit);
    _name->setFocus();
}

QString AddGroupDialog::name() const {
    return _name->text().trimmed();
}

// A blank name, including one made only of spaces, leaves the dialog open without a message.
void AddGroupDialog::_submit() {
    if (!name().isEmpty()) {
        accept();
    }
}

}  // namespace qm
