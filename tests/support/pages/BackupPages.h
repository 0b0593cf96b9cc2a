#pragma once

#include "support/Pages.h"

namespace qm::testing {

// The dialog that moves the data directory.
struct StorageDirectoryPage {
    const QWidget* dialog;

    LabeledField* directoryField() const { return fieldLabelled(dialog, QStringLiteral("新存储目录")); }
    QLabel* currentLabel() const { return controlCalled<QLabel>(dialog, "qmCurrentDirectory"); }
    QPushButton* changeButton() const { return controlCalled<QPushButton>(dialog, "qmChangeDirectory"); }
    QToolButton* closeButton() const { return closeButtonOf(dialog); }
    // A move is running: the change button shows a spinner.
    bool isBusy() const { return testing::isBusy(changeButton()); }
};

// The choice of the key an upload is sealed with.
struct EncryptionChoicePage {
    const QWidget* dialog;

    QPushButton* masterButton() const { return buttonNamed(dialog, QStringLiteral("使用当前主密码")); }
    QPushButton* customButton() const { return buttonNamed(dialog, QStringLiteral("使用自定义密码")); }
};

// The confirmation before a backup replaces the stored data.
struct ImportConfirmPage {
    const QWidget* dialog;

    QPushButton* confirmButton() const { return buttonNamed(dialog, QStringLiteral("确认导入")); }
    QPushButton* cancelButton() const { return buttonNamed(dialog, QStringLiteral("取消")); }
    QToolButton* closeButton() const { return closeButtonOf(dialog); }
};

// The note that a backup was written, with its path.
struct ExportSuccessPage {
    const QWidget* dialog;

    // Found by name: the path is the label's only text.
    QLabel* pathLabel() const { return controlCalled<QLabel>(dialog, "qmExportPath"); }
    QPushButton* okButton() const { return buttonNamed(dialog, QStringLiteral("确定")); }
};

}  // namespace qm::testing
