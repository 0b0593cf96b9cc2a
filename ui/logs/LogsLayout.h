#pragma once

#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;
class QTabBar;

namespace qm {

class Registry;
class LogListModel;

// The home section "操作日志": the log at the shared level, by tab, newest
// first, on one card (no search here).
class LogsLayout : public QWidget {
    Q_OBJECT
public:
    explicit LogsLayout(Registry& registry, QWidget* parent = nullptr);

    QString emptyText() const;

private:
    void _refresh();

    Registry& _registry;
    QTabBar* _tabs;
    QStackedWidget* _body;
    QListView* _list;
    LogListModel* _model;
    QLabel* _empty;
};

}  // namespace qm
