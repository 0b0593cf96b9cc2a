#pragma once

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeView;

namespace qm {

class RecycleBinModel;
class Registry;

// The "回收站" page, reached from the passwords and authenticator pages:
// what was deleted and when, with restore, delete forever and "清空回收站"
// (both after a confirmation). Enter restores the current row, Delete
// deletes it for good.
class RecycleBinScreen : public QWidget {
    Q_OBJECT
public:
    explicit RecycleBinScreen(Registry& registry, QWidget* parent = nullptr);

    // Pushes the page over the one that holds from.
    static void open(QWidget* from, Registry& registry);

    QCoro::Task<> restoreCurrent();
    QCoro::Task<> purgeCurrent();
    QCoro::Task<> emptyBin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _showState();
    void _updateButtons();
    // Waits for a change: true when it went through and the page is still
    // there; a failure is shown in red.
    QCoro::Task<bool> _change(QCoro::Task<> change);

    Registry& _registry;
    RecycleBinModel* _model;
    QStackedWidget* _area;
    QTreeView* _view;
    QWidget* _emptyState;
    QLabel* _error;
    QPushButton* _restore;
    QPushButton* _purge;
    QPushButton* _empty;
};

}  // namespace qm
