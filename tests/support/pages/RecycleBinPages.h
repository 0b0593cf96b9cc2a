#pragma once

#include <QTreeView>

#include "support/Pages.h"

namespace qm::testing {

// The recycle bin page.
struct RecycleBinPage {
    const QWidget* screen;

    QTreeView* view() const { return controlNamed<QTreeView>(screen, QStringLiteral("回收站")); }
    QAbstractItemModel* model() const { return view()->model(); }
    QPushButton* restoreButton() const { return buttonNamed(screen, QStringLiteral("恢复")); }
    QPushButton* purgeButton() const { return buttonNamed(screen, QStringLiteral("永久删除")); }
    QPushButton* emptyButton() const { return buttonNamed(screen, QStringLiteral("清空回收站")); }
    // What the page shows when the bin holds nothing.
    QLabel* emptyState() const { return labelWithText(screen, QStringLiteral("回收站是空的")); }
};

}  // namespace qm::testing
