#pragma once

#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabBar>

#include "support/Pages.h"
#include "ui/logs/LogListModel.h"

namespace qm::testing {

// The log list of a logs view: its rows as the view shows them.
inline LogListModel* logModelOf(const QListView* list) {
    return list == nullptr ? nullptr : qobject_cast<LogListModel*>(list->model());
}

// The logs page.
struct LogsPage {
    const QWidget* screen;

    QTabBar* tabs() const { return controlNamed<QTabBar>(screen, QStringLiteral("日志类型")); }
    QLineEdit* searchField() const { return controlNamed<QLineEdit>(screen, QStringLiteral("搜索日志")); }
    QListView* list() const { return controlNamed<QListView>(screen, QStringLiteral("日志列表")); }
    LogListModel* model() const { return logModelOf(list()); }
    QToolButton* levelButton() const {
        return controlNamed<QToolButton>(screen, QStringLiteral("过滤日志级别"));
    }
    QMenu* levelMenu() const { return levelButton()->menu(); }
    // Found by name: its name says whether it is on.
    QToolButton* autoScrollButton() const { return controlCalled<QToolButton>(screen, "qmAutoScroll"); }
    QToolButton* clearButton() const { return controlNamed<QToolButton>(screen, QStringLiteral("清除日志")); }
    QToolButton* exportButton() const {
        return controlNamed<QToolButton>(screen, QStringLiteral("导出日志"));
    }
    // One chip a level, from debug to error; their names carry the counts.
    QList<QToolButton*> levelChips() const {
        return screen->findChildren<QToolButton*>(QStringLiteral("qmLevelChip"));
    }
    // Found by name: it shows only the count.
    QLabel* totalBadge() const { return controlCalled<QLabel>(screen, "qmLogTotal"); }
};

// The operation log inside the settings page.
struct LogsLayoutPage {
    const QWidget* layout;

    QTabBar* tabs() const { return controlNamed<QTabBar>(layout, QStringLiteral("日志类型")); }
    LogListModel* model() const {
        return logModelOf(controlNamed<QListView>(layout, QStringLiteral("操作日志列表")));
    }
};

}  // namespace qm::testing
