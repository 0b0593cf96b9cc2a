/*
 * Finds the controls of the add-group dialog by their visible Chinese names, so tests work through
 * what the user sees, not through members.
 */
#pragma once

#include <QLineEdit>

#include "support/Pages.h"

namespace qm::testing {

// The dialog that adds a group.
struct AddGroupPage {
    const QWidget* dialog;

    QLineEdit* nameField() const { return controlNamed<QLineEdit>(dialog, QStringLiteral("分组名称")); }
    QPushButton* addButton() const { return buttonNamed(dialog, QStringLiteral("添加")); }
    QPushButton* cancelButton() const { return buttonNamed(dialog, QStringLiteral("取消")); }
};

}  // namespace qm::testing
