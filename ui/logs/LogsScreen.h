#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "core/logging/LogEntry.h"

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QAction;

namespace qm {

class Registry;
class LogListModel;
class IconLabel;

// The three views of the log: all entries, system entries, user operations.
QTabBar* newLogTabBar(QWidget* parent);
LogType logTypeOfTab(int index);

// The full log page: tabs, level chips with counts, search and the newest
// entries first. Filter and search only replace the model's rows.
class LogsScreen : public QWidget {
    Q_OBJECT
public:
    explicit LogsScreen(Registry& registry, QWidget* parent = nullptr);

    // The title bar's actions (level filter, auto-scroll, clear, export), for
    // the page's title bar; owned by the caller from then on.
    QWidget* takeActions();

    // The empty view's text while it is shown, else empty.
    QString emptyText() const;
    bool autoScroll() const { return _autoScroll; }

    void setAutoScroll(bool on);

private:
    QCoro::Task<> _confirmClear();
    QCoro::Task<> _export();
    void _refresh();
    void _refreshCounts();
    void _refreshLevel();
    void _scrollToEnd();

    Registry& _registry;
    QPointer<QWidget> _actions;
    QToolButton* _levelButton;
    QMenu* _levelMenu;
    QList<QAction*> _levelActions;
    QToolButton* _autoScrollButton;
    QToolButton* _clearButton;
    QToolButton* _exportButton;
    QTabBar* _tabs;
    QList<QToolButton*> _chips;
    QLabel* _total;
    QLineEdit* _search;
    QAction* _clearSearch;
    QStackedWidget* _body;
    QListView* _list;
    LogListModel* _model;
    IconLabel* _emptyIcon;
    QLabel* _emptyLabel;
    bool _autoScroll = true;
};

}  // namespace qm
