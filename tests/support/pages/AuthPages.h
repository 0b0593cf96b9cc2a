#pragma once

#include <QCheckBox>

#include "support/Pages.h"

namespace qm::testing {

// The dialog that changes the master password.
struct ChangePasswordPage {
    const QWidget* dialog;

    LabeledField* currentField() const { return fieldLabelled(dialog, QStringLiteral("当前密码")); }
    LabeledField* newField() const { return fieldLabelled(dialog, QStringLiteral("新密码")); }
    LabeledField* confirmField() const { return fieldLabelled(dialog, QStringLiteral("确认新密码")); }
    QPushButton* cancelButton() const { return buttonNamed(dialog, QStringLiteral("取消")); }
    // Found by name: the button shows no text while the change runs.
    QPushButton* changeButton() const { return controlCalled<QPushButton>(dialog, "qmChangePassword"); }
    // The change is running: its button shows a spinner.
    bool isLoading() const { return isBusy(changeButton()); }
};

// The prompt for the master password (or for a backup's password).
struct MasterPasswordPage {
    const QWidget* dialog;

    LabeledField* field() const { return fieldLabelled(dialog, QStringLiteral("主密码")); }
    // Only where a new password is typed twice.
    LabeledField* confirmationField() const { return fieldLabelled(dialog, QStringLiteral("确认密码")); }
    QPushButton* cancelButton() const { return buttonNamed(dialog, QStringLiteral("取消")); }
    QPushButton* confirmButton() const { return controlCalled<QPushButton>(dialog, "qmConfirmPassword"); }
};

// First start: the screen that creates the master password.
struct SetupPasswordPage {
    const QWidget* screen;

    LabeledField* passwordField() const { return fieldLabelled(screen, QStringLiteral("主密码")); }
    LabeledField* confirmField() const { return fieldLabelled(screen, QStringLiteral("确认密码")); }
    QCheckBox* biometricCheckBox() const {
        return controlNamed<QCheckBox>(screen, QStringLiteral("启用指纹直接解锁"));
    }
    QPushButton* createButton() const { return controlCalled<QPushButton>(screen, "qmCreateButton"); }
};

// The unlock screen.
struct AuthPage {
    const QWidget* screen;

    LabeledField* passwordField() const { return fieldLabelled(screen, QStringLiteral("主密码")); }
    QPushButton* unlockButton() const { return controlCalled<QPushButton>(screen, "qmUnlockButton"); }
};

// The fingerprint prompt.
struct FingerprintPromptPage {
    const QWidget* dialog;

    QPushButton* cancelButton() const { return buttonNamed(dialog, QStringLiteral("取消")); }
};

}  // namespace qm::testing
