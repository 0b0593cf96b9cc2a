#include "ui/passwords/AddGroupDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

AddGroupDialog::AddGroupDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmAddGroupDialog"));
    setWindowTitle(QStringLiteral("新增分组"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("新增分组"), this);
    title->setProperty("title", true);
    auto* label = new QLabel(QStringLiteral("分组名称"), this);
    label->setProperty("fieldLabel", true);
    _name = new QLineEdit(this);
    _name->setFixedWidth(300);
    _name->setMinimumHeight(44);
    _name->setPlaceholderText(QStringLiteral("例如：社交媒体、金融账户等"));
    label->setBuddy(_name);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(QStringLiteral("取消"), this);
    _cancel->setProperty("variant", "text");
    _cancel->setAutoDefault(false);
    _add = new QPushButton(QStringLiteral("添加"), this);
    _add->setProperty("variant", "filled");
    _add->setAutoDefault(false);
    buttons->addWidget(_cancel);
    buttons->addWidget(_add);
    layout->addWidget(title);
    layout->addWidget(label);
    layout->addWidget(_name);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_add, &QPushButton::clicked, this, &AddGroupDialog::_submit);
    connect(_name, &QLineEdit::returnPressed, this, &AddGroupDialog::_submit);
    _name->setFocus();
}

QString AddGroupDialog::name() const {
    return _name->text().trimmed();
}

void AddGroupDialog::_submit() {
    if (!name().isEmpty()) {
        accept();
    }
}

}  // namespace qm
