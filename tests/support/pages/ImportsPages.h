#pragma once

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTableView>

#include "support/Pages.h"

namespace qm::testing {

// The choice of a format for a file that was not recognised (or for an export).
struct ForeignFormatPage {
    const QWidget* dialog;

    QComboBox* formatBox() const { return controlNamed<QComboBox>(dialog, QStringLiteral("文件格式")); }
    QPushButton* continueButton() const { return buttonNamed(dialog, QStringLiteral("继续")); }
};

// The preview of what an import from another app brings in.
struct ForeignImportPreviewPage {
    const QWidget* dialog;

    QLabel* summaryLabel() const { return controlCalled<QLabel>(dialog, "qmForeignImportSummary"); }
    QTableView* table() const { return controlNamed<QTableView>(dialog, QStringLiteral("将要导入的项目")); }
    // Only when some entries cannot be imported.
    QPlainTextEdit* failureList() const {
        return controlNamed<QPlainTextEdit>(dialog, QStringLiteral("无法导入的条目"));
    }
    QPushButton* confirmButton() const { return buttonNamed(dialog, QStringLiteral("确认导入")); }
    QPushButton* cancelButton() const { return buttonNamed(dialog, QStringLiteral("取消")); }
};

}  // namespace qm::testing
