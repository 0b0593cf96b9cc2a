#pragma once

#include <QListView>

#include "support/Pages.h"

namespace qm::testing {

// The password health report.
struct PasswordHealthPage {
    const QWidget* dialog;

    QListView* list() const { return controlNamed<QListView>(dialog, QStringLiteral("需要注意的项目")); }
    QAbstractItemModel* model() const { return list()->model(); }
    // Found by name: these labels show only what was found or chosen.
    QLabel* statusLabel() const { return controlCalled<QLabel>(dialog, "qmHealthStatus"); }
    QLabel* breachLabel() const { return controlCalled<QLabel>(dialog, "qmHealthBreachFile"); }
    QPushButton* breachButton() const { return buttonNamed(dialog, QStringLiteral("选择泄露密码文件…")); }
    QPushButton* ignoreButton() const { return buttonNamed(dialog, QStringLiteral("忽略")); }
};

}  // namespace qm::testing
