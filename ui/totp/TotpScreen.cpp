/*
 * Shows the authenticator entries as cards with a sliding detail panel beside them. The notifier's
 * state drives the cards: a change runs _render, which picks one of the stacked pages and refills
 * the model. Choosing a card fills the panel, moves the highlight and animates the panel's width,
 * while _panelOpen tells which way the animation is heading. Copying, deleting and showing the QR
 * code act on the entry the panel holds. The coroutines check after a wait that the screen still
 * exists before they touch it.
 */
#include "ui/totp/TotpScreen.h"

#include "ui/recyclebin/RecycleBinScreen.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/totp/TotpEntryOtpAuth.h"
#include "state/foundation/ChangeFailure.h"
#include "state/registry/PlatformProviders.h"
#include "state/registry/Registry.h"
#include "ui/auth/PasswordVerification.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/totp/AddTotpDialog.h"
#include "ui/totp/QrCodeImage.h"
#include "ui/totp/TotpCardDelegate.h"
#include "ui/totp/TotpDisplay.h"
#include "ui/totp/TotpListModel.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/ProgressRing.h"
#include "ui/widgets/SidePanel.h"

namespace qm {

namespace {

// These values are the page indexes of _area, so they must follow the order in which the
// constructor adds the pages.
enum AreaPage { loadingPage, messagePage, emptyPage, listPage };

constexpr int cardGap = 10;

}  // namespace

TotpScreen::TotpScreen(Registry& registry, QWidget* parent)
    : QWidget(parent),
      _registry(registry),
      _notifier(registry.read(totpEntriesProvider)),
      _clipboard(registry.read(clipboardProvider)) {
    setObjectName(QStringLiteral("qmTotpScreen"));
    setProperty("qmPage", true);
    const ThemeColors& c = AppTheme::current().colors;
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* main = new QWidget(this);
    _content = main;
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(32, 24, 24, 16);
    column->setSpacing(16);
    auto* toolbar = new QHBoxLayout;
    auto* title = new QLabel(tr("双重因子验证"), main);
    title->setProperty("pageTitle", true);
    toolbar->addWidget(title, 1);
    _add = new QPushButton(Icons::icon(QStringLiteral("add"), c.onPrimary, 18), tr("添加验证器"), main);
    _add->setProperty("variant", "filled");
    _add->setIconSize(QSize(18, 18));
    _add->setCursor(Qt::PointingHandCursor);
    _add->setToolTip(tr("添加验证器 (Ctrl+N)"));
    connect(_add, &QPushButton::clicked, this, [this] { openAddDialog(); });
    _bin = new QPushButton(Icons::icon(QStringLiteral("restore"), c.primary, 18), tr("回收站"), main);
    _bin->setObjectName(QStringLiteral("qmOpenRecycleBin"));
    _bin->setAccessibleName(tr("回收站"));
    _bin->setIconSize(QSize(18, 18));
    _bin->setCursor(Qt::PointingHandCursor);
    connect(_bin, &QPushButton::clicked, this, [this] { RecycleBinScreen::open(this, _registry); });
    toolbar->addWidget(_bin);
    toolbar->addWidget(_add);
    column->addLayout(toolbar);

    _area = new QStackedWidget(main);
    auto* loading = new QWidget(_area);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressRing(36, loading), 0, Qt::AlignCenter);
    _area->addWidget(loading);

    _stateLabel = new PlainLabel(_area);
    _stateLabel->setAlignment(Qt::AlignCenter);
    _stateLabel->setWordWrap(true);
    _stateLabel->setProperty("tone", "error");
    _area->addWidget(_stateLabel);

    auto* empty = new QWidget(_area);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(
        new IconLabel(
            QStringLiteral("phone_lock"), 64, [] { return AppTheme::current().colors.outline; }, empty),
        0, Qt::AlignHCenter);
    auto* emptyTitle = new QLabel(tr("暂无验证器"), empty);
    emptyTitle->setProperty("textStyle", "emptyTitle");
    emptyLayout->addWidget(emptyTitle, 0, Qt::AlignHCenter);
    auto* emptyHint = new QLabel(tr("点击上方按钮添加双重因子验证"), empty);
    emptyHint->setProperty("muted", true);
    emptyLayout->addWidget(emptyHint, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(2);
    _area->addWidget(empty);

    _model = new TotpListModel(this);
    _list = new QListView(_area);
    _list->setObjectName(QStringLiteral("qmTotpList"));
    _list->setAccessibleName(tr("验证器列表"));
    _list->setModel(_model);
    _list->setItemDelegate(new TotpCardDelegate(_list));
    _list->setViewMode(QListView::ListMode);
    _list->setFlow(QListView::LeftToRight);
    _list->setWrapping(true);
    _list->setResizeMode(QListView::Adjust);
    _list->setMovement(QListView::Static);
    _list->setUniformItemSizes(true);
    _list->setSpacing(cardGap / 2);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setFrameShape(QFrame::NoFrame);
    _list->setMouseTracking(true);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    const auto openIndex = [this](const QModelIndex& index) {
        if (const TotpEntry* entry = _model->entryAt(index.row())) {
            openEntry(*entry);
        }
    };
    connect(_list, &QListView::clicked, this, openIndex);
    // Activation covers the Enter key. A double click may run openIndex more than once, which only
    // refills the panel, as openEntry starts the animation just when the panel was closed.
    connect(_list, &QListView::activated, this, openIndex);
    _area->addWidget(_list);
    column->addWidget(_area, 1);
    root->addWidget(main, 1);

    _panel = new TotpDetailPanel(this);
    // The first opening grows from this zero, because _animatePanel starts at the panel's present
    // width.
    _panel->setFixedWidth(0);
    // A closed panel is hidden, not only narrow: its buttons leave the Tab order.
    _panel->hide();
    connect(_panel, &TotpDetailPanel::closeRequested, this, &TotpScreen::closePanel);
    connect(_panel, &TotpDetailPanel::copyRequested, this, &TotpScreen::_copyCode);
    connect(_panel, &TotpDetailPanel::deleteRequested, this, [this] { _confirmDelete(); });
    connect(_panel, &TotpDetailPanel::qrRequested, this, [this] { _showQr(); });

    _panelAnimation.setDuration(300);
    _panelAnimation.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&_panelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _panel->setFixedWidth(value.toInt());
        _placePanel();
    });
    // An opening run ends here too, so _panelOpen decides whether the panel is hidden.
    connect(&_panelAnimation, &QVariantAnimation::finished, this, [this] {
        if (!_panelOpen) {
            _panel->hide();
        }
        _placePanel();
    });

    // Add works from anywhere in the window while this page shows; copy only
    // inside the page, so it never takes Ctrl+C from a text field elsewhere.
    auto* addShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    addShortcut->setContext(Qt::WindowShortcut);
    connect(addShortcut, &QShortcut::activated, this, [this] { openAddDialog(); });
    auto* copyShortcut = new QShortcut(QKeySequence::Copy, this);
    copyShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyShortcut, &QShortcut::activated, this, [this] {
        if (_panelOpen) {
            _copyCode();
        }
    });

    _notifier->listen(this, [this](const TotpEntriesState&) { _render(); });
    // Shows the state the notifier already holds, before the load queued below has reported
    // anything.
    _render();

    _ticker.setInterval(1000);
    connect(&_ticker, &QTimer::timeout, this, &TotpScreen::tick);
    _ticker.start();
    // Started once the page is built, without waiting.
    QTimer::singleShot(0, this, [this] { _notifier->loadEntries(); });
}

TotpScreen::~TotpScreen() {
    _ticker.stop();
}

void TotpScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _panelOpen) {
        closePanel();
        return;
    }
    // With the panel closed, Escape goes on to the base class, so a parent widget can still
    // receive it.
    QWidget::keyPressEvent(event);
}

void TotpScreen::_render() {
    const TotpEntriesState& state = _notifier->state();
    if (state.isLoading()) {
        _area->setCurrentIndex(loadingPage);
    } else if (state.hasError()) {
        _stateLabel->setText(tr("加载失败: ") + state.failure().message);
        _area->setCurrentIndex(messagePage);
    } else {
        // Setting the entries resets the model, and a reset makes the view drop its current index.
        // Focus and row are therefore read first and put back below.
        const bool hadFocus = _list->hasFocus();
        const int row = _list->currentIndex().row();
        _model->setEntries(state.data());
        _model->setHighlightedId(_panel->entry() ? _panel->entry()->id : QString());
        // Entries whose secret does not open are listed with a mark; this says so once.
        if (const std::optional<QString> text = _unreadable.after(unreadableRecords::count(state.data()))) {
            NoticeOverlay::show(this, *text, NoticeKind::hint);
        }
        _area->setCurrentIndex(_model->rowCount() == 0 ? emptyPage : listPage);
        if (_model->rowCount() > 0) {
            // Keeps the row number, not the entry: with row 4 current and 3 entries left, row 2
            // becomes current. Without a current index the row is -1, which becomes 0.
            _list->setCurrentIndex(_model->index(qBound(0, row, _model->rowCount() - 1)));
            if (hadFocus) {
                _list->setFocus();
            }
        }
    }
}

void TotpScreen::tick() {
    if (_panelOpen) {
        _panel->refresh();
    }
}

void TotpScreen::openEntry(const TotpEntry& entry) {
    _panel->showEntry(entry);
    _model->setHighlightedId(entry.id);
    // An open panel just changes its entry. A closed one must be shown before the animation, since
    // the end of the closing run hid it.
    if (!_panelOpen) {
        _panelOpen = true;
        _panel->show();
        _animatePanel(true);
    }
}

void TotpScreen::closePanel() {
    // Cleared before the animation starts, because the finished handler reads it to decide on
    // hiding the panel. Focus then moves to the list, as the panel's buttons are about to
    // disappear.
    _panelOpen = false;
    _panel->clearEntry();
    _model->setHighlightedId({});
    _animatePanel(false);
    _list->setFocus();
}

void TotpScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placePanel();
}

QSize TotpScreen::minimumSizeHint() const {
    return minimumSizeBesidePanel(this, QWidget::minimumSizeHint());
}

void TotpScreen::_placePanel() {
    // The last argument is the width both parts need side by side: a content minimum of 380 gives
    // 400 + 420 = 820, one of 500 gives 900.
    placeSidePanel(this, _panel,
                   panelWidth + std::max(minimumListWidth, _content->minimumSizeHint().width()));
}

void TotpScreen::_animatePanel(bool open) {
    // Stopping does not emit finished, so a closing run cut short by a new opening never reaches
    // the step that hides the panel.
    _panelAnimation.stop();
    const int target = open ? panelWidth : 0;
    // Nothing can be seen moving on a hidden screen, so the end state is set at once, including
    // the visibility that the finished handler would otherwise settle.
    if (!isVisible()) {
        _panel->setFixedWidth(target);
        _panel->setVisible(open);
        _placePanel();
        return;
    }
    // Starting at the present width lets a reversal turn round without a jump: closing at 250 runs
    // from 250 to 0, not from 400.
    _panelAnimation.setStartValue(_panel->width());
    _panelAnimation.setEndValue(target);
    _panelAnimation.start();
}

void TotpScreen::_copyCode() {
    const QString code = _panel->currentCode();
    // Without an entry or a code the clipboard keeps what it had and no notice claims a copy.
    if (!_panel->entry() || code.isEmpty()) {
        return;
    }
    _clipboard->setSecretText(code);
    NoticeOverlay::show(this, tr("已复制 %1 的验证码").arg(TotpDisplay::title(*_panel->entry())),
                        NoticeKind::success, 2000);
}

QCoro::Task<> TotpScreen::_confirmDelete() {
    // The screen can be destroyed while the coroutine is suspended. The QPointer then turns null,
    // whereas "this" would dangle.
    QPointer<TotpScreen> self(this);
    if (!_panel->entry()) {
        co_return;
    }
    // Copied, because the panel may show another entry, or none, by the time the dialog is
    // answered.
    const TotpEntry entry = *_panel->entry();
    const QString title = TotpDisplay::title(entry);
    QCoro::Task<bool> confirming = DialogSeam::confirmDelete(
        this, tr("确定要删除 %1 的验证器吗？").arg(isolated(title)), tr("删除验证器"));
    const bool confirmed = co_await confirming;
    if (!confirmed || !isMounted(self)) {
        co_return;
    }
    // The panel closes once the entry is gone; a failed delete keeps it and says why.
    QCoro::Task<std::optional<QString>> deleting = changeFailure(_notifier->deleteEntry(entry.id));
    const std::optional<QString> failure = co_await deleting;
    if (!isMounted(self)) {
        co_return;
    }
    if (failure) {
        NoticeOverlay::show(self, tr("错误: ") + *failure, NoticeKind::failure);
        co_return;
    }
    // The panel may have moved on to another entry during the wait; it closes only if it still
    // shows the deleted one.
    if (self->_panel->entry() && self->_panel->entry()->id == entry.id) {
        self->closePanel();
    }
    // The entry went to the recycle bin: "撤销" puts it back at once.
    const QString id = entry.id;
    // The undo runs later, long after this coroutine has ended, so the callback owns its copy of
    // the id and checks the guarded pointer first.
    NoticeOverlay::showUndoable(self, tr("已删除: ") + isolated(title), [self, id] {
        if (isMounted(self)) {
            self->undoDelete(id);
        }
    });
}

// The id is taken by value: the coroutine can outlast the caller's variable, and a reference to it
// would then dangle.
QCoro::Task<> TotpScreen::undoDelete(QString id) {
    QPointer<TotpScreen> self(this);
    QCoro::Task<std::optional<QString>> restoring = changeFailure(_notifier->restoreDeleted(id));
    const std::optional<QString> failure = co_await restoring;
    if (!isMounted(self)) {
        co_return;
    }
    if (failure) {
        NoticeOverlay::show(self, tr("错误: ") + *failure, NoticeKind::failure);
        co_return;
    }
    NoticeOverlay::show(self, tr("已撤销删除"), NoticeKind::success);
}

QCoro::Task<> TotpScreen::_showQr() {
    QPointer<TotpScreen> self(this);
    if (!_panel->entry() || _panel->entry()->unreadable) {
        co_return;  // no secret, no link
    }
    const QString id = _panel->entry()->id;
    bool allowed = false;
    try {
        allowed = co_await requestPasswordVerification(this, _registry, tr("显示二维码"));
    } catch (const std::exception&) {
        allowed = false;  // a gate that fails says no
    }
    // The panel can close or switch entries while the password is being asked. The QR code carries
    // the entry's secret, so a confirmation given for one entry must not reveal another.
    if (!allowed || !isMounted(self) || !_panel->entry() || _panel->entry()->id != id) {
        co_return;
    }
    _panel->showQr(QrCodeImage::render(otpAuthUri(*_panel->entry()), 5));
}

QCoro::Task<> TotpScreen::openAddDialog() {
    QPointer<TotpScreen> self(this);
    auto* dialog = new AddTotpDialog(_registry, this);
    const int result = co_await DialogSeam::exec(dialog);
    if (result == QDialog::Accepted && isMounted(self)) {
        // The new entry reaches the cards through the listener set up in the constructor, not
        // through this coroutine.
        _notifier->loadEntries();
    }
}

}  // namespace qm
