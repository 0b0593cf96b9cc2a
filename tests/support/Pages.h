#pragma once

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "support/DialogDriver.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::testing {

// Screens and dialogs reached as a user reaches them: a field by its label
// (the name a screen reader says), a button by its text (DialogDriver.h) or its object name.
inline LabeledField* fieldLabelled(const QWidget* root, const QString& label) {
    for (LabeledField* field : root->findChildren<LabeledField*>()) {
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(field->edit());
        if (a11y != nullptr && a11y->text(QAccessible::Name) == label) {
            return field;
        }
    }
    return nullptr;
}

// The close button of a dialog's header, named "关闭".
inline QToolButton* closeButtonOf(const QWidget* dialog) {
    for (QToolButton* button : dialog->findChildren<QToolButton*>()) {
        if (button->accessibleName() == QStringLiteral("关闭")) {
            return button;
        }
    }
    return nullptr;
}

inline bool isBusy(const QPushButton* button) {
    const auto* busy = qobject_cast<const BusyButton*>(button);
    return busy != nullptr && busy->isBusy();
}

// The dialog that changes the master password.
struct ChangePasswordPage {
    const QWidget* dialog;

    LabeledField* currentField() const { return fieldLabelled(dialog, QStringLiteral("当前密码")); }
    LabeledField* newField() const { return fieldLabelled(dialog, QStringLiteral("新密码")); }
    LabeledField* confirmField() const { return fieldLabelled(dialog, QStringLiteral("确认新密码")); }
    QPushButton* cancelButton() const {
        return qobject_cast<QPushButton*>(buttonWithText(dialog, QStringLiteral("取消")));
    }
    // Found by name: the button shows no text while the change runs.
    QPushButton* changeButton() const {
        return dialog->findChild<QPushButton*>(QStringLiteral("qmChangePassword"));
    }
    // The change is running: its button shows a spinner.
    bool isLoading() const { return isBusy(changeButton()); }
};

// The dialog that moves the data directory.
struct StorageDirectoryPage {
    const QWidget* dialog;

    LabeledField* directoryField() const { return fieldLabelled(dialog, QStringLiteral("新存储目录")); }
    QLabel* currentLabel() const { return dialog->findChild<QLabel*>(QStringLiteral("qmCurrentDirectory")); }
    QPushButton* changeButton() const {
        return dialog->findChild<QPushButton*>(QStringLiteral("qmChangeDirectory"));
    }
    QToolButton* closeButton() const { return closeButtonOf(dialog); }
    // A move is running: the change button shows a spinner.
    bool isBusy() const { return testing::isBusy(changeButton()); }
};

// A button by the name a screen reader says (its text, or its accessible name
// where it shows more than a text).
inline QPushButton* buttonNamed(const QWidget* root, const QString& name) {
    for (QPushButton* button : root->findChildren<QPushButton*>()) {
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(button);
        if (a11y != nullptr && a11y->text(QAccessible::Name) == name) {
            return button;
        }
    }
    return nullptr;
}

// The choice of the key an upload is sealed with.
struct EncryptionChoicePage {
    const QWidget* dialog;

    QPushButton* masterButton() const { return buttonNamed(dialog, QStringLiteral("使用当前主密码")); }
    QPushButton* customButton() const { return buttonNamed(dialog, QStringLiteral("使用自定义密码")); }
};

// The choice of a format for a file that was not recognised (or for an export).
struct ForeignFormatPage {
    const QWidget* dialog;

    QComboBox* formatBox() const {
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            if (box->accessibleName() == QStringLiteral("文件格式")) {
                return box;
            }
        }
        return nullptr;
    }
    QPushButton* continueButton() const { return buttonNamed(dialog, QStringLiteral("继续")); }
};

}  // namespace qm::testing
