/*
 * Shows the recycle bin's state and turns buttons and keys into changes of it. The constructor
 * builds the widgets, subscribes to the notifier and starts a load; from then on a new state
 * passes through _showState, which refills the model, picks the visible page and refreshes the
 * buttons. Restoring and purging run as coroutines that ask the notifier and wait through _change;
 * they do not edit the rows themselves. Since the page can be closed during a wait, they hold a
 * QPointer to it and go on only once it is known to be there.
 */
#include "ui/recyclebin/RecycleBinScreen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "state/foundation/ChangeFailure.h"
#include "state/recyclebin/RecycleBinNotifier.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/Navigator.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/recyclebin/RecycleBinModel.h"

namespace qm {

namespace {

QPushButton* actionButton(const QString& text, const QString& icon, QWidget* parent, bool destructive) {
    const ThemeColors& colors = AppTheme::current().colors;
    auto* button =
        new QPushButton(Icons::icon(icon, destructive ? colors.error : colors.primary, 18), text, parent);
    button->setAccessibleName(text);
    button->setMinimumHeight(38);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

RecycleBinScreen::RecycleBinScreen(Registry& registry, QWidget* parent)
    : QWidget(parent), _registry(registry), _model(new RecycleBinModel(this)) {
    setObjectName(QStringLiteral("qmRecycleBinScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);

    auto* hint = new QLabel(tr("删除的密码和验证器在回收站保留 30 天，之后永久删除。"), this);
    hint->setProperty("muted", true);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    _restore = actionButton(tr("恢复"), QStringLiteral("restore"), this, false);
    _restore->setObjectName(QStringLiteral("qmBinRestore"));
    _restore->setToolTip(tr("恢复 (Enter)"));
    _purge = actionButton(tr("永久删除"), QStringLiteral("delete"), this, true);
    _purge->setObjectName(QStringLiteral("qmBinPurge"));
    _purge->setToolTip(tr("永久删除 (Delete)"));
    _empty = actionButton(tr("清空回收站"), QStringLiteral("delete"), this, true);
    _empty->setObjectName(QStringLiteral("qmBinEmpty"));
    bar->addWidget(_restore);
    bar->addWidget(_purge);
    bar->addStretch(1);
    bar->addWidget(_empty);
    layout->addLayout(bar);

    _area = new QStackedWidget(this);
    _view = new QTreeView(_area);
    _view->setObjectName(QStringLiteral("qmBinList"));
    _view->setAccessibleName(tr("回收站"));
    _view->setModel(_model);
    _view->setRootIsDecorated(false);
    _view->setUniformRowHeights(true);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    _view->setSelectionBehavior(QAbstractItemView::SelectRows);
    _view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A stretched last section would override the content width set for the time column below.
    _view->header()->setStretchLastSection(false);
    _view->header()->setSectionResizeMode(RecycleBinModel::nameColumn, QHeaderView::Stretch);
    _view->header()->setSectionResizeMode(RecycleBinModel::detailColumn, QHeaderView::Stretch);
    _view->header()->setSectionResizeMode(RecycleBinModel::kindColumn, QHeaderView::ResizeToContents);
    _view->header()->setSectionResizeMode(RecycleBinModel::deletedAtColumn, QHeaderView::ResizeToContents);
    // The focused list receives the key presses, not this page, so Enter and Delete are caught on
    // their way to it.
    _view->installEventFilter(this);
    _emptyState = new QWidget(_area);
    auto* emptyLayout = new QVBoxLayout(_emptyState);
    auto* emptyIcon = new QLabel(_emptyState);
    emptyIcon->setPixmap(Icons::pixmap(QStringLiteral("delete"), AppTheme::current().colors.outline, 56));
    emptyIcon->setAlignment(Qt::AlignCenter);
    auto* emptyText = new QLabel(tr("回收站是空的"), _emptyState);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setProperty("headline", true);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(emptyIcon);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(2);
    _error = new PlainLabel(_area);
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    // The first page added becomes the current one, so the list, still without rows, is what shows
    // until a state brings items or an error.
    _area->addWidget(_view);
    _area->addWidget(_emptyState);
    _area->addWidget(_error);
    layout->addWidget(_area, 1);

    connect(_restore, &QPushButton::clicked, this, [this] { restoreCurrent(); });
    connect(_purge, &QPushButton::clicked, this, [this] { purgeCurrent(); });
    connect(_empty, &QPushButton::clicked, this, [this] { emptyBin(); });
    // The selection model is created by setModel, so this connection has to come after it.
    connect(_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { _updateButtons(); });

    // Listening starts before the load so that its result is not missed, and the direct _showState
    // call covers a state the notifier already holds.
    auto bin = _registry.read(recycleBinProvider);
    bin->listen(this, [this](const RecycleBinNotifier::State&) { _showState(); });
    _showState();
    bin->loadItems();
}

void RecycleBinScreen::open(QWidget* from, Registry& registry) {
    if (Navigator* navigator = Navigator::of(from)) {
        auto* screen = new RecycleBinScreen(registry);
        navigator->push(screen, tr("回收站"));
        // Focus goes to the list so that the keys handled in eventFilter work without a click
        // first.
        screen->_view->setFocus();
    }
}

void RecycleBinScreen::_showState() {
    const RecycleBinNotifier::State& state = _registry.read(recycleBinProvider)->state();
    if (const RecycleBinItems* items = state.dataOrNull()) {
        // Read before setItems, whose reset clears the current row. With none current, row() is -1
        // and becomes 0.
        const int row = std::max(0, _view->currentIndex().row());
        _model->setItems(*items);
        _area->setCurrentWidget(items->empty() ? _emptyState : static_cast<QWidget*>(_view));
        if (!items->empty()) {
            // Keeps the cursor near where it was: if row 4, the last of five, was current and is
            // removed, four rows remain and min(4, 3) selects row 3.
            _view->setCurrentIndex(_model->index(std::min(row, _model->rowCount() - 1), 0));
        }
    } else if (state.hasError()) {
        // Reached only without items. A state with neither items nor an error leaves the visible
        // page as it was.
        _error->setText(tr("加载失败: ") + state.failure().message);
        _area->setCurrentWidget(_error);
    }
    // Needed besides currentChanged because the button for emptying depends on the row count, not
    // on the current row.
    _updateButtons();
}

void RecycleBinScreen::_updateButtons() {
    const bool current = _model->itemAt(_view->currentIndex().row()) != nullptr;
    _restore->setEnabled(current);
    _purge->setEnabled(current);
    _empty->setEnabled(_model->rowCount() > 0);
}

bool RecycleBinScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true keeps the press from the view. The task returned by the handler is
        // dropped, but a QCoro task has started by then and runs on without its handle.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            restoreCurrent();
            return true;
        }
        if (key == Qt::Key_Delete) {
            purgeCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> RecycleBinScreen::_change(QCoro::Task<> change) {
    QPointer<RecycleBinScreen> self(this);
    QCoro::Task<std::optional<QString>> waiting = changeFailure(std::move(change));
    const std::optional<QString> failure = co_await waiting;
    // The page may have been destroyed during the wait, so no member is used before this test.
    // Callers rely on it too: true tells them that self can still be used.
    if (!isMounted(self)) {
        co_return false;
    }
    if (failure) {
        NoticeOverlay::show(self, tr("错误: ") + *failure, NoticeKind::failure);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> RecycleBinScreen::restoreCurrent() {
    const RecycleBin::Item* current = _model->itemAt(_view->currentIndex().row());
    if (!current) {
        co_return;
    }
    QPointer<RecycleBinScreen> self(this);
    // Copied because current points into the model's list, which a new state may replace during
    // the wait, while the name is still needed for the notice.
    const RecycleBin::Item item = *current;
    QCoro::Task<bool> restoring = _change(_registry.read(recycleBinProvider)->restore(item.kind, item.id));
    const bool restored = co_await restoring;
    if (restored) {
        NoticeOverlay::show(self, tr("已恢复: ") + isolated(item.name), NoticeKind::success);
    }
}

QCoro::Task<> RecycleBinScreen::purgeCurrent() {
    const RecycleBin::Item* current = _model->itemAt(_view->currentIndex().row());
    if (!current) {
        co_return;
    }
    QPointer<RecycleBinScreen> self(this);
    // The copy ties the question and the purge to the same record even if the list is refilled
    // while the dialog is open.
    const RecycleBin::Item item = *current;
    QCoro::Task<bool> confirming = DialogSeam::confirmDelete(
        this, tr("确定要永久删除 \"%1\" 吗？此操作无法撤销。").arg(isolated(item.name)), tr("永久删除"));
    const bool confirmed = co_await confirming;
    // Two waits follow one another here, so the page is checked after the dialog as well as inside
    // _change, and from here on it is reached through self.
    if (!confirmed || !isMounted(self)) {
        co_return;
    }
    QCoro::Task<bool> purging =
        self->_change(self->_registry.read(recycleBinProvider)->purge(item.kind, item.id));
    const bool purged = co_await purging;
    if (purged) {
        NoticeOverlay::show(self, tr("已永久删除: ") + isolated(item.name), NoticeKind::success);
    }
}

QCoro::Task<> RecycleBinScreen::emptyBin() {
    if (_model->rowCount() == 0) {
        co_return;
    }
    QPointer<RecycleBinScreen> self(this);
    QCoro::Task<bool> confirming = DialogSeam::confirmDelete(
        this, tr("确定要永久删除回收站中的 %1 个条目吗？此操作无法撤销。").arg(_model->rowCount()),
        tr("清空回收站"));
    const bool confirmed = co_await confirming;
    if (!confirmed || !isMounted(self)) {
        co_return;
    }
    QCoro::Task<bool> emptying = self->_change(self->_registry.read(recycleBinProvider)->purgeAll());
    const bool emptied = co_await emptying;
    if (emptied) {
        NoticeOverlay::show(self, tr("回收站已清空"), NoticeKind::success);
    }
}

}  // namespace qm
