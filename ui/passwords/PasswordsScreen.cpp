/*
 * Builds the passwords page and ties its widgets to one state object, _page, which holds search
 * text, order, group filter, selection and open panel. A user action changes _page or a notifier
 * from the registry, and their signals lead back to the methods that redraw the list, the bars and
 * the side panel. Work that needs a password, a dialog or storage runs as a coroutine: it asks,
 * acts, then shows a notice, and looks after a wait whether the page still exists. Loading starts
 * with the first show, and its results arrive through the listeners set up in the constructor.
 */
#include "ui/passwords/PasswordsScreen.h"

#include <algorithm>

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "state/foundation/ChangeFailure.h"
#include "state/passwords/GroupRules.h"
#include "state/passwords/PasswordEntriesNotifier.h"
#include "state/passwords/PasswordGroupsNotifier.h"
#include "state/passwords/PasswordSecrets.h"
#include "state/registry/PlatformProviders.h"
#include "state/registry/ServiceProviders.h"
#include "state/settings/SettingsNotifier.h"
#include "ui/auth/PasswordVerification.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/foundation/PlainText.h"
#include "ui/health/PasswordHealthDialog.h"
#include "ui/passwords/AddGroupDialog.h"
#include "ui/passwords/GroupChipsRow.h"
#include "ui/passwords/PasswordCardDelegate.h"
#include "ui/passwords/PasswordCardView.h"
#include "ui/passwords/PasswordForm.h"
#include "ui/passwords/PasswordHistoryPanel.h"
#include "ui/passwords/PasswordListModel.h"
#include "ui/recyclebin/RecycleBinScreen.h"
#include "ui/widgets/ActionMenu.h"
#include "ui/widgets/FieldIcon.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/ProgressRing.h"
#include "ui/widgets/ScrollingContent.h"
#include "ui/widgets/SidePanel.h"

namespace qm {

namespace {

QPushButton* toolButton(const QString& text, const QString& icon, QWidget* parent, bool destructive = false) {
    const ThemeColors& colors = AppTheme::current().colors;
    auto* button =
        new QPushButton(Icons::icon(icon, destructive ? colors.error : colors.primary, 18), text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(38);
    // Named by its label also when a narrow window shows the icon alone.
    button->setAccessibleName(text);
    button->setToolTip(text);
    // Keeps the full label while a narrow page blanks the button's text; _placePanel() and
    // _labelledToolbarWidth() read it back.
    button->setProperty("qmLabel", text);
    if (destructive) {
        button->setProperty("tone", "destructive");
    }
    return button;
}

QLabel* centred(const QString& text, QWidget* parent, const char* property) {
    auto* label = new PlainLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setProperty(property, true);
    return label;
}

}  // namespace

PasswordsScreen::PasswordsScreen(Registry& registry, QWidget* parent)
    : QWidget(parent), _registry(registry), _page(this) {
    setObjectName(QStringLiteral("qmPasswordsScreen"));
    setProperty("qmPage", true);
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(28, 22, 20, 12);
    columnLayout->setSpacing(12);
    _model = new PasswordListModel(_page, this);
    _delegate = new PasswordCardDelegate(_page, this);
    // Each builder appends to the column's layout, so the order of these calls is the order on
    // screen. The model and the delegate must exist first, because _buildArea() gives them to the
    // view.
    _buildToolbar(column);
    _chips = new GroupChipsRow(column);
    columnLayout->addWidget(_chips);
    _buildSelectionBar(column);
    _buildArea(column);
    root->addWidget(column, 1);
    _buildPanel();
    // Beside the list when there is room for both, over it otherwise.
    _panel->raise();
    _installShortcuts();

    // A new group needs another index and another subscription, so it goes through
    // _followGroupView(). For a change within the same group it is enough to recompute the rows,
    // and since row numbers may shift, the selection is mirrored again before the area is updated.
    connect(&_page, &PasswordsPageState::listChanged, this, [this] {
        if (_page.groupFilter() != _followedGroup) {
            _followGroupView();
        } else {
            _model->refresh();
            _mirrorSelection();
            _updateArea();
        }
        _chips->show(_registry.read(passwordGroupsProvider)->state(), _page.groupFilter());
        _updateSortButton();
    });
    connect(&_page, &PasswordsPageState::selectionChanged, this, &PasswordsScreen::_onSelectionChanged);
    connect(&_page, &PasswordsPageState::panelChanged, this, &PasswordsScreen::_onPanelChanged);

    auto groups = _registry.read(passwordGroupsProvider);
    groups->listen(this,
                   [this](const PasswordGroupsState& state) { _chips->show(state, _page.groupFilter()); });
    _chips->show(groups->state(), _page.groupFilter());
    // Items whose password does not open are listed with a mark; this says so once.
    _registry.read(passwordEntriesProvider)->listen(this, [this](const PasswordEntriesState& state) {
        if (const PasswordEntryList* entries = state.dataOrNull()) {
            _page.entriesLoaded(*entries);
            if (const std::optional<QString> text = _unreadable.after(unreadableRecords::count(*entries))) {
                _notice(*text, NoticeKind::hint);
            }
        }
    });
    connect(_chips, &GroupChipsRow::filterChosen, &_page, &PasswordsPageState::setGroupFilter);
    connect(_chips, &GroupChipsRow::deleteRequested, this,
            [this](const PasswordGroup& group) { deleteGroup(group); });
    connect(_chips, &GroupChipsRow::addRequested, this, [this] { addGroup(); });

    // The connections above react to changes only, so the first list, selection bar and sort label
    // are set by hand. _followGroupView() comes first, as it sets _groupView and fills the model
    // that the selection code walks through.
    _followGroupView();
    _onSelectionChanged();
    _updateSortButton();

    _panelAnimation.setDuration(panelAnimationMs);
    _panelAnimation.setEasingCurve(QEasingCurve::InOutCubic);
    // Each step changes the panel's width and places it again, so the list and the toolbar labels
    // adapt during the movement and not just at its end.
    connect(&_panelAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _panel->setFixedWidth(value.toInt());
        _placePanel();
    });
    // Opening and closing both end here, so the page state decides: only a closed panel is hidden,
    // and the list is then laid out without it.
    connect(&_panelAnimation, &QVariantAnimation::finished, this, [this] {
        if (!_page.isPanelOpen()) {
            _panel->hide();
            _placePanel();
        }
    });
}

// Null while the panel is closed. It is also cleared before a replaced form is really deleted, so
// callers do not get the old one.
PasswordForm* PasswordsScreen::form() const {
    return _form.data();
}

// The animation's handlers touch _panel and _page, so no step may run once the teardown begins.
PasswordsScreen::~PasswordsScreen() {
    _panelAnimation.stop();
}

void PasswordsScreen::_buildToolbar(QWidget* column) {
    const ThemeColors& colors = AppTheme::current().colors;
    auto* bar = new QHBoxLayout;
    bar->setSpacing(10);
    _toolbar = bar;
    _title = new QLabel(tr("密码"), column);
    _title->setProperty("pageTitle", true);
    bar->addWidget(_title);
    bar->addSpacing(12);

    _search = new QLineEdit(column);
    _search->setObjectName(QStringLiteral("qmPasswordSearch"));
    _search->setMinimumWidth(140);
    _search->setMaximumWidth(300);
    _search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _search->setMinimumHeight(40);
    _search->setPlaceholderText(tr("搜索密码..."));
    _search->setAccessibleName(tr("搜索密码"));
    _search->setClearButtonEnabled(true);
    addDecorativeIcon(_search, Icons::icon(QStringLiteral("search"), colors.onSurfaceVariant, 20));
    connect(_search, &QLineEdit::textChanged, &_page, &PasswordsPageState::setSearchText);
    // Down goes from the search into the results.
    _search->installEventFilter(this);
    bar->addWidget(_search, 3);
    _resultCount = new QLabel(column);
    _resultCount->setObjectName(QStringLiteral("qmSearchResultCount"));
    _resultCount->setProperty("muted", true);
    _resultCount->hide();
    bar->addWidget(_resultCount);

    _sort = new QToolButton(column);
    _sort->setObjectName(QStringLiteral("qmSortButton"));
    _sort->setIcon(Icons::icon(QStringLiteral("sort"), colors.primary, 20));
    _sort->setIconSize(QSize(20, 20));
    _sort->setFixedSize(40, 40);
    _sort->setPopupMode(QToolButton::InstantPopup);
    _sort->setCursor(Qt::PointingHandCursor);
    _sortMenu = new QMenu(_sort);
    auto* orders = new QActionGroup(_sortMenu);
    orders->setExclusive(true);
    for (PasswordSortOrder order : passwordSortOrder::all()) {
        QAction* action = _sortMenu->addAction(passwordSortOrder::label(order));
        action->setCheckable(true);
        // The order is stored in the action so that _updateSortButton() can find the one to check.
        action->setData(static_cast<int>(order));
        orders->addAction(action);
        connect(action, &QAction::triggered, this, [this, order] { _page.setSortOrder(order); });
    }
    _sort->setMenu(_sortMenu);
    bar->addWidget(_sort);
    bar->addStretch(1);

    _add = toolButton(tr("新增"), QStringLiteral("add"), column);
    _add->setObjectName(QStringLiteral("qmAddPassword"));
    _add->setToolTip(tr("新增 (Ctrl+N)"));
    connect(_add, &QPushButton::clicked, &_page, &PasswordsPageState::toggleAddPanel);
    _selectMode = toolButton(tr("全选"), QStringLiteral("checklist"), column);
    _selectMode->setObjectName(QStringLiteral("qmSelectMode"));
    // A click flips a checkable button by itself; _onSelectionChanged() sets the mark again from
    // the page's mode, which has the last word.
    _selectMode->setCheckable(true);
    connect(_selectMode, &QPushButton::clicked, &_page, &PasswordsPageState::toggleSelectionMode);
    _delete = toolButton(tr("删除"), QStringLiteral("delete"), column, true);
    _delete->setObjectName(QStringLiteral("qmDeleteSelected"));
    // The returned task may be dropped: a QCoro task starts at once and runs on without its Task
    // object. That is also why the coroutines here take entries and ids by value, since a
    // reference could end before they do.
    connect(_delete, &QPushButton::clicked, this, [this] { deleteSelection(); });
    _health = toolButton(tr("健康"), QStringLiteral("shield"), column);
    _health->setObjectName(QStringLiteral("qmPasswordHealth"));
    _health->setAccessibleName(tr("密码健康"));
    _health->setToolTip(tr("密码健康 (Ctrl+Shift+H)"));
    connect(_health, &QPushButton::clicked, this, [this] { openHealth(); });
    _bin = toolButton(tr("回收站"), QStringLiteral("restore"), column);
    _bin->setObjectName(QStringLiteral("qmOpenRecycleBin"));
    connect(_bin, &QPushButton::clicked, this, [this] { RecycleBinScreen::open(this, _registry); });
    bar->addWidget(_bin);
    bar->addWidget(_health);
    bar->addWidget(_add);
    bar->addWidget(_selectMode);
    bar->addWidget(_delete);
    // The cast relies on the constructor giving the column a QVBoxLayout; _buildSelectionBar() and
    // _buildArea() rely on it too.
    static_cast<QVBoxLayout*>(column->layout())->addLayout(bar);
}

void PasswordsScreen::_buildSelectionBar(QWidget* column) {
    _selectionBar = new QFrame(column);
    _selectionBar->setObjectName(QStringLiteral("qmSelectionBar"));
    auto* layout = new QHBoxLayout(_selectionBar);
    layout->setContentsMargins(16, 6, 8, 6);
    layout->setSpacing(8);
    _selectionCount = new QLabel(_selectionBar);
    _selectionCount->setObjectName(QStringLiteral("qmSelectionCount"));
    _selectAll = new QPushButton(tr("全选"), _selectionBar);
    _selectAll->setObjectName(QStringLiteral("qmSelectAll"));
    _selectAll->setProperty("variant", "text");
    _cancelSelection = new QPushButton(tr("取消"), _selectionBar);
    _cancelSelection->setObjectName(QStringLiteral("qmCancelSelection"));
    _cancelSelection->setProperty("variant", "text");
    _selectionDelete = toolButton(tr("删除"), QStringLiteral("delete"), _selectionBar, true);
    _selectionDelete->setObjectName(QStringLiteral("qmSelectionDelete"));
    layout->addWidget(_selectionCount);
    layout->addStretch(1);
    layout->addWidget(_selectAll);
    layout->addWidget(_cancelSelection);
    layout->addWidget(_selectionDelete);
    // While the group is loading or has failed there are no entries to take, and a click changes
    // nothing.
    connect(_selectAll, &QPushButton::clicked, this, [this] {
        // The cards shown: the group narrowed by the search text.
        if (_groupView && _groupView->state().hasData()) {
            _page.selectAll(_model->shownEntries());
        }
    });
    connect(_cancelSelection, &QPushButton::clicked, &_page, &PasswordsPageState::clearSelection);
    connect(_selectionDelete, &QPushButton::clicked, this, [this] { deleteSelection(); });
    static_cast<QVBoxLayout*>(column->layout())->addWidget(_selectionBar);
}

// Stacks the spinner, the failure text, the empty hint and the card view; _updateArea() decides
// which of them shows. The labels start empty because their texts depend on the state at that
// moment.
void PasswordsScreen::_buildArea(QWidget* column) {
    _area = new QStackedWidget(column);
    _area->setObjectName(QStringLiteral("qmEntryArea"));
    _loading = new QWidget(_area);
    auto* loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new ProgressRing(36, _loading), 0, Qt::AlignCenter);
    _error = centred(QString(), _area, "muted");
    _error->setObjectName(QStringLiteral("qmEntriesError"));
    _empty = new QWidget(_area);
    _empty->setObjectName(QStringLiteral("qmEmptyState"));
    auto* emptyLayout = new QVBoxLayout(_empty);
    emptyLayout->addStretch(1);
    auto* icon = new IconLabel(
        QStringLiteral("lock_open"), 56, [] { return AppTheme::current().colors.outline; }, _empty);
    emptyLayout->addWidget(icon, 0, Qt::AlignCenter);
    _emptyHeadline = centred(QString(), _empty, "title");
    emptyLayout->addWidget(_emptyHeadline);
    _emptyHint = centred(QString(), _empty, "muted");
    emptyLayout->addWidget(_emptyHint);
    // With one part of stretch above and two below, the hint sits above the middle: 300 spare
    // pixels split into 100 and 200.
    emptyLayout->addStretch(2);
    _view = new PasswordCardView(_delegate, _area);
    _view->setModel(_model);
    _area->addWidget(_loading);
    _area->addWidget(_error);
    _area->addWidget(_empty);
    _area->addWidget(_view);
    static_cast<QVBoxLayout*>(column->layout())->addWidget(_area, 1);

    connect(_view, &PasswordCardView::cardClicked, this, &PasswordsScreen::_onCardClicked);
    connect(_view, &PasswordCardView::cardLongPressed, this,
            [this](int row) { _page.startSelectionWith(_model->entryAt(row).id); });
    // The row is turned into an entry now and copied into the coroutine. While the password is
    // being asked for, the model may be reset and the same row may hold another item.
    connect(_view, &PasswordCardView::revealRequested, this,
            [this](int row) { reveal(_model->entryAt(row)); });
    connect(_view, &PasswordCardView::copyRequested, this,
            [this](int row) { copyFromCard(_model->entryAt(row)); });
    connect(_view, &PasswordCardView::contextMenuRequested, this, &PasswordsScreen::_showContextMenu);
    // Delete acts on the selection while selecting, otherwise on the focused card.
    connect(_view, &PasswordCardView::deleteRequested, this, [this] {
        if (_page.selectionMode()) {
            deleteSelection();
        } else if (_view->currentIndex().isValid()) {
            deleteEntry(_model->entryAt(_view->currentIndex().row()));
        }
    });
}

void PasswordsScreen::_buildPanel() {
    const ThemeColors& colors = AppTheme::current().colors;
    _panel = new QFrame(this);
    _panel->setObjectName(QStringLiteral("qmPasswordPanel"));
    _panel->setFixedWidth(0);
    _panel->hide();
    auto* layout = new QVBoxLayout(_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(_panel);
    // Header and body keep their full width while the panel grows from 0, so their contents are
    // cut off during the animation and not squeezed into new line breaks.
    header->setMinimumWidth(panelWidth);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(20, 16, 12, 8);
    headerLayout->setSpacing(10);
    _panelIcon = new QLabel(header);
    _panelIcon->setFixedSize(22, 22);
    _panelTitle = new QLabel(header);
    _panelTitle->setProperty("title", true);
    _panelClose = new QToolButton(header);
    _panelClose->setObjectName(QStringLiteral("qmPanelClose"));
    _panelClose->setIcon(Icons::icon(QStringLiteral("close"), colors.onSurfaceVariant, 20));
    _panelClose->setIconSize(QSize(20, 20));
    _panelClose->setAutoRaise(true);
    _panelClose->setToolTip(tr("关闭"));
    _panelClose->setAccessibleName(tr("关闭"));
    _panelClose->setCursor(Qt::PointingHandCursor);
    // Closing only tells _page; removing the form and running the animation follow in
    // _onPanelChanged(), so the button, Escape and a finished save share one path.
    connect(_panelClose, &QToolButton::clicked, &_page, &PasswordsPageState::closePanel);
    headerLayout->addWidget(_panelIcon);
    headerLayout->addWidget(_panelTitle, 1);
    headerLayout->addWidget(_panelClose);
    layout->addWidget(header);
    auto* scroll = new ScrollingContent(_panel);
    scroll->setObjectName(QStringLiteral("qmPanelScroll"));
    scroll->verticalOnly();
    _panelBody = scroll->content();
    _panelBody->setMinimumWidth(panelWidth - 14);
    auto* bodyLayout = new QVBoxLayout(_panelBody);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
}

void PasswordsScreen::_installShortcuts() {
    // Search, add and health work wherever the focus is in the window (the
    // side bar too) while this page shows; Escape only inside the page.
    auto shortcut = [this](const QKeySequence& keys, auto slot,
                           Qt::ShortcutContext context = Qt::WindowShortcut) {
        auto* s = new QShortcut(keys, this);
        s->setContext(context);
        connect(s, &QShortcut::activated, this, slot);
    };
    // Selecting the old text lets the next typed letter replace it.
    shortcut(QKeySequence::Find, [this] {
        _search->setFocus(Qt::ShortcutFocusReason);
        _search->selectAll();
    });
    shortcut(QKeySequence::New, [this] {
        // toggleAddPanel() would close an add form that is already open, so in that case the
        // shortcut only moves the focus and typed text stays. An open edit form is closed first,
        // then the add form opens.
        if (_page.panel() != PasswordsPageState::Panel::add) {
            if (_page.isPanelOpen()) {
                _page.closePanel();
            }
            _page.toggleAddPanel();
        }
        if (_form) {
            _form->titleField()->edit()->setFocus(Qt::ShortcutFocusReason);
        }
    });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H), [this] { openHealth(); });
    shortcut(
        QKeySequence(Qt::Key_Escape),
        [this] {
            // One press undoes one thing, in this order. With text in the focused search, an open
            // panel and selection mode on, the first press clears the search, the second closes
            // the panel and moves to the cards, and the third ends the selection.
            if (_search->hasFocus() && !_search->text().isEmpty()) {
                _search->clear();
            } else if (_page.isPanelOpen()) {
                _page.closePanel();
                _view->setFocus(Qt::OtherFocusReason);
            } else if (_page.selectionMode()) {
                _page.clearSelection();
            }
        },
        Qt::WidgetWithChildrenShortcut);
}

void PasswordsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placePanel();
}

QSize PasswordsScreen::minimumSizeHint() const {
    return minimumSizeBesidePanel(this, QWidget::minimumSizeHint());
}

// Runs on each resize, on each animation step and when the panel opens or has closed, since all of
// these change the width left for the list. The sum passed along is the width needed for the panel
// and the narrowest list side by side.
void PasswordsScreen::_placePanel() {
    const int listWidth = placeSidePanel(this, _panel, panelWidth + minimumListWidth);
    // A narrow list keeps the toolbar's icons and drops their labels: below
    // the usual width, or below the width the labels (longer in some
    // languages) need, less the padding the buttons can give up.
    const bool compact = listWidth < std::max(compactToolbarWidth, _labelledToolbarWidth() - toolbarSlack);
    for (QPushButton* button : {_bin, _health, _add, _selectMode, _delete}) {
        button->setText(compact ? QString() : button->property("qmLabel").toString());
    }
}

// Gives the width the toolbar would need with its labels, whether or not they show at the moment.
// If it measured the buttons as they are, dropping the labels would make the toolbar seem to fit,
// the labels would return, and the layout could flip back and forth.
int PasswordsScreen::_labelledToolbarWidth() const {
    // Labels differ in length from one language to another: measure them.
    const QMargins margins = _title->parentWidget()->layout()->contentsMargins();
    int width = margins.left() + margins.right() + _title->sizeHint().width() + 12 + _search->minimumWidth() +
                _sort->width();
    // Counts the title, the search and the sort button; each button not hidden adds one. With the
    // delete button hidden that makes 3 + 4 = 7 gaps, or 70 pixels at a spacing of 10.
    int items = 3;
    for (const QPushButton* button : {_bin, _health, _add, _selectMode, _delete}) {
        // isHidden() tells only whether the button itself was hidden, so the measure is also right
        // before the page is first shown, when isVisible() would be false for all of them.
        if (button->isHidden()) {
            continue;
        }
        const QString label = button->property("qmLabel").toString();
        // A button without text reports the width of its icon form, so the label's width and 8
        // pixels between icon and text are added.
        width += button->text().isEmpty()
                     ? button->sizeHint().width() + button->fontMetrics().horizontalAdvance(label) + 8
                     : button->sizeHint().width();
        ++items;
    }
    return width + _toolbar->spacing() * items;
}

// Qt sends this event each time the page comes back, and _loadStarted keeps the loading to the
// first time.
void PasswordsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_loadStarted) {
        return;
    }
    _loadStarted = true;
    // After the first frame, without waiting.
    QPointer<PasswordsScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!isMounted(self)) {
            return;
        }
        self->_registry.read(passwordEntriesProvider)->loadEntries();
        self->_registry.read(passwordGroupsProvider)->loadGroups();
    });
}

// The old subscription must end first, or changes in the group just left would go on calling
// _onIndexChanged(). On the first call the connection is empty and disconnect() does nothing. The
// call at the end shows what the new view already holds without waiting for its next change.
void PasswordsScreen::_followGroupView() {
    _followedGroup = _page.groupFilter();
    QObject::disconnect(_groupViewConnection);
    _groupView = _registry.read(passwordListIndexProvider(_followedGroup));
    _groupViewConnection = _groupView->listen(this, [this](const PasswordIndexState&) { _onIndexChanged(); });
    _onIndexChanged();
}

// While loading or after a failure the model gets an empty index, so no cards of the previous
// group remain. The rows must be in place before the two calls at the end: one maps selected ids
// to rows, the other counts the rows.
void PasswordsScreen::_onIndexChanged() {
    const PasswordIndexState& state = _groupView->state();
    if (const auto* index = state.dataOrNull()) {
        _model->setIndex(*index);
    } else {
        _model->setIndex(nullptr);
    }
    _mirrorSelection();
    _updateArea();
}

// The order of the tests matters: an empty model means "no passwords" only once loading and
// failure are ruled out, because in both cases the model is empty too.
void PasswordsScreen::_updateArea() {
    const PasswordIndexState& state = _groupView->state();
    if (state.isLoading()) {
        _area->setCurrentWidget(_loading);
    } else if (state.hasError()) {
        _error->setText(tr("错误: ") + state.failure().message);
        _area->setCurrentWidget(_error);
    } else if (_model->rowCount() == 0) {
        // An empty vault invites the first item; a search that found nothing says so.
        const bool searching = !_page.searchText().isEmpty();
        _emptyHeadline->setText(searching ? tr("没有匹配的密码") : tr("还没有密码"));
        _emptyHint->setText(searching ? tr("换个关键词试试，按 Esc 清除搜索")
                                      : tr("点击右侧按钮添加第一个密码"));
        _area->setCurrentWidget(_empty);
    } else {
        _area->setCurrentWidget(_view);
    }
    // Must follow the choice of the page, as a card can take the focus only while the card view is
    // the one showing.
    _takePendingFocus();
    // The count appears only for a search with loaded data, so a search that finds nothing reads
    // "0 个结果", while a failed load shows no count.
    const bool counted = state.hasData() && !_page.searchText().isEmpty();
    _resultCount->setText(tr("%1 个结果").arg(_model->rowCount()));
    _resultCount->setVisible(counted);
}

// Down is swallowed only when there is a card to go to; with no results the key stays with the
// search field.
bool PasswordsScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _search && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && _model->rowCount() > 0) {
        _view->setCurrentIndex(_model->index(0));
        _view->setFocus(Qt::TabFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Selection mode and the number selected are separate: the mode can be on with nothing selected.
// The bar then shows "已选择 0 项", and both delete buttons stay hidden until one item is chosen.
void PasswordsScreen::_onSelectionChanged() {
    const bool selecting = _page.selectionMode();
    const int count = _page.selectedCount();
    // setChecked() does not emit clicked(), so this does not toggle the mode again.
    _selectMode->setChecked(selecting);
    _selectionBar->setVisible(selecting);
    _selectionCount->setText(tr("已选择 %1 项").arg(count));
    _delete->setVisible(count > 0);
    _selectionDelete->setVisible(count > 0);
    _model->selectionChanged();
    _mirrorSelection();
    _view->viewport()->update();
}

// The page remembers the selection by id, the view by row. When a new order moves a selected item
// from row 4 to row 0, its id is still selected but the view has to be told {0}. With nothing
// selected the empty list clears the view's rows.
void PasswordsScreen::_mirrorSelection() {
    QList<int> rows;
    if (_page.selectedCount() > 0) {
        for (int row = 0; row < _model->rowCount(); ++row) {
            if (_page.isSelected(_model->entryAt(row).id)) {
                rows << row;
            }
        }
    }
    _view->setSelectedRows(rows);
}

void PasswordsScreen::_onPanelChanged() {
    const ThemeColors& colors = AppTheme::current().colors;
    // The old form goes even when one form replaces another, so no typed text or opened secret
    // carries over. Deletion is deferred because this method may be running inside a signal of
    // that very form, such as cancelled().
    if (_form) {
        _form->hide();
        _form->deleteLater();
        _form = nullptr;
    }
    const bool open = _page.isPanelOpen();
    if (open) {
        const bool edit = _page.panel() == PasswordsPageState::Panel::edit;
        _panelIcon->setPixmap(
            Icons::pixmap(edit ? QStringLiteral("edit") : QStringLiteral("add"), colors.primary, 22));
        _panelTitle->setText(edit ? tr("编辑密码") : tr("添加密码"));
        _form = new PasswordForm(_registry, edit ? _page.entryInPanel() : std::nullopt, _panelBody);
        _panelBody->layout()->addWidget(_form);
        connect(_form, &PasswordForm::cancelled, &_page, &PasswordsPageState::closePanel);
        if (edit) {
            // An edited item is reloaded before the panel closes, so the list already has the new
            // values when the form disappears. After adding, the panel closes at once, and
            // _focusCard() waits for the card if it is not listed yet.
            connect(_form, &PasswordForm::saved, this, [this](const QString& id) { _reloadThenClose(id); });
            _connectHistory(_form->historyPanel());
        } else {
            connect(_form, &PasswordForm::saved, this, [this](const QString& id) {
                _page.closePanel();
                _focusCard(id);
            });
        }
        _panel->show();
        _placePanel();
        setTabOrder(_panelClose, _form);
    }
    const int target = open ? panelWidth : 0;
    // Starting from the present width lets a panel closed halfway run back from there without a
    // jump. Going from one form to another at full width needs no animation. The test for a
    // running one covers a panel closed right after opening: its width may still be 0, which
    // equals the target, yet the opening must be stopped.
    if (_panel->width() != target || _panelAnimation.state() == QAbstractAnimation::Running) {
        _panelAnimation.stop();
        _panelAnimation.setStartValue(_panel->width());
        _panelAnimation.setEndValue(target);
        _panelAnimation.start();
    }
}

// Checking an action from code does not emit triggered(), so the order is not set again from here.
void PasswordsScreen::_updateSortButton() {
    const QString tip = tr("排序：") + passwordSortOrder::label(_page.sortOrder());
    _sort->setToolTip(tip);
    _sort->setAccessibleName(tip);
    for (QAction* action : _sortMenu->actions()) {
        action->setChecked(action->data().toInt() == static_cast<int>(_page.sortOrder()));
    }
}

void PasswordsScreen::_onCardClicked(int row) {
    const PasswordEntry& entry = _model->entryAt(row);
    if (_page.selectionMode()) {
        _page.toggleSelected(entry.id);
    } else {
        openForEdit(entry);
    }
}

void PasswordsScreen::_showContextMenu(int row, const QPoint& globalPos) {
    const ThemeColors& colors = AppTheme::current().colors;
    // A copy, since the menu stays open while the list may reload; the actions then still concern
    // the card that was clicked, whatever its row has become.
    const PasswordEntry entry = _model->entryAt(row);
    auto* menu = new ActionMenu(this);
    menu->setObjectName(QStringLiteral("qmCardMenu"));
    // popup() returns at once, so the menu has to outlive this method and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* user =
        menu->addAction(Icons::icon(QStringLiteral("person"), colors.onSurface, 18), tr("复制用户名"));
    QAction* password =
        menu->addAction(Icons::icon(QStringLiteral("password"), colors.onSurface, 18), tr("复制密码"));
    menu->addSeparator();
    QAction* edit = menu->addAction(Icons::icon(QStringLiteral("edit"), colors.onSurface, 18), tr("编辑"));
    QAction* remove = menu->addDangerAction(QStringLiteral("delete"), tr("删除"));
    remove->setObjectName(QStringLiteral("qmMenuDelete"));
    connect(user, &QAction::triggered, this, [this, entry] { copyUsername(entry); });
    connect(password, &QAction::triggered, this, [this, entry] { copyPasswordVerified(entry); });
    connect(edit, &QAction::triggered, this, [this, entry] { openForEdit(entry); });
    connect(remove, &QAction::triggered, this, [this, entry] { deleteEntry(entry); });
    _menu = menu;
    menu->popup(globalPos);
}

void PasswordsScreen::_notice(const QString& text, NoticeKind kind) {
    NoticeOverlay::show(this, text, kind);
}

// Waits for a change to finish and returns true only if it succeeded and the page is still there.
// A caller that gets true may therefore use the page without another check, and one that gets
// false just stops, because a failure has already been shown.
QCoro::Task<bool> PasswordsScreen::_change(QCoro::Task<> change) {
    QPointer<PasswordsScreen> self(this);
    QCoro::Task<std::optional<QString>> waiting = changeFailure(std::move(change));
    const std::optional<QString> failure = co_await waiting;
    if (!isMounted(self)) {
        co_return false;
    }
    if (failure) {
        self->_notice(tr("错误: ") + *failure, NoticeKind::failure);
        co_return false;
    }
    co_return true;
}

// Both ways of copying a secret, directly and from the reveal notice, end here and use
// setSecretText(); a user name goes through the plain setText().
void PasswordsScreen::_putSecretOnClipboard(const QString& secret) {
    _registry.read(clipboardProvider)->setSecretText(secret);
}

// The id is taken by value because the form's signal argument need not last through the reload.
// The page is checked again afterwards, since it may have been closed meanwhile.
QCoro::Task<> PasswordsScreen::_reloadThenClose(QString id) {
    QPointer<PasswordsScreen> self(this);
    auto entries = _registry.read(passwordEntriesProvider);
    co_await entries->loadEntries();
    if (isMounted(self)) {
        self->_page.closePanel();
        self->_focusCard(id);
    }
}

void PasswordsScreen::_focusCard(const QString& id) {
    // The saved item's card takes the focus, so Ctrl+C copies what was just
    // saved; a card not listed yet takes it when the list shows it.
    _pendingFocus = id;
    _takePendingFocus();
}

// If the card is not among the rows, the id is kept and _updateArea() tries again after each
// change of the list. Once found, the id is cleared, so later updates do not pull the focus back.
// Only one id is remembered: a newer request replaces an older one.
void PasswordsScreen::_takePendingFocus() {
    if (_pendingFocus.isEmpty() || _area->currentWidget() != _view) {
        return;
    }
    for (int row = 0; row < _model->rowCount(); ++row) {
        if (_model->entryAt(row).id == _pendingFocus) {
            _pendingFocus.clear();
            _view->setCurrentIndex(_model->index(row));
            _view->scrollTo(_model->index(row));
            _view->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// Opening the editor asks for the password unless the last unlock is still within the time set in
// the settings. Settings that are not loaded yet count as expired, so the doubtful case asks.
// Copying and revealing go through _verifiedSecret(), which has no such grace period.
QCoro::Task<> PasswordsScreen::openForEdit(PasswordEntry entry) {
    QPointer<PasswordsScreen> self(this);
    // Taken before the wait so that the code up to the verification does not have to go through
    // the page again.
    Registry& registry = _registry;
    const AppSettings* settings = registry.read(settingsProvider)->settingsOrNull();
    const bool fresh =
        settings != nullptr &&
        registry.read(authServiceProvider)->isUnlockValid(settings->passwordVerificationTimeout);
    if (!fresh) {
        const QString title = tr("编辑密码");
        const bool allowed = co_await requestPasswordVerification(this, registry, title);
        if (!allowed || !isMounted(self)) {
            co_return;
        }
    }
    self->_page.openEditPanel(entry);
}

// The dialog belongs to the window and could go away with it during the wait, hence the guarded
// pointer. Only a dialog that ended with editResult and names an entry leads on, and that entry
// takes the normal way through openForEdit() with its own password check.
QCoro::Task<> PasswordsScreen::openHealth() {
    QPointer<PasswordsScreen> self(this);
    QPointer<PasswordHealthDialog> dialog = new PasswordHealthDialog(_registry, window());
    const int result = co_await DialogSeam::exec(dialog.data());
    if (result != PasswordHealthDialog::editResult || !dialog || !isMounted(self)) {
        co_return;
    }
    const std::optional<PasswordEntry> chosen = dialog->chosenEntry();
    if (chosen) {
        QCoro::Task<> opening = self->openForEdit(*chosen);
        co_await opening;
    }
}

// Returns nothing when the user declines, the page is gone or decryption fails, so callers have
// one case to stop on. Only the failed decryption shows a notice. The secret is decrypted after
// the verification, so a refusal leaves it closed.
QCoro::Task<std::optional<QString>> PasswordsScreen::_verifiedSecret(PasswordEntry entry, QString title) {
    QPointer<PasswordsScreen> self(this);
    const bool allowed = co_await requestPasswordVerification(this, _registry, title);
    if (!allowed || !isMounted(self)) {
        co_return std::nullopt;
    }
    SecretOutcome outcome = decryptEntrySecret(*self->_registry.read(authServiceProvider), entry);
    if (!outcome.secret) {
        self->_notice(outcome.failure, NoticeKind::failure);
    }
    co_return outcome.secret;
}

QCoro::Task<> PasswordsScreen::copyPasswordVerified(PasswordEntry entry) {
    return _copyVerified(std::move(entry), tr("已复制密码到剪贴板"));
}

// The shared path of copyPasswordVerified() and copyFromCard(), which differ only in the text
// shown at the end. The success notice comes after the clipboard call, and no notice claims a copy
// when the verification was refused.
QCoro::Task<> PasswordsScreen::_copyVerified(PasswordEntry entry, QString done) {
    QPointer<PasswordsScreen> self(this);
    QCoro::Task<std::optional<QString>> opening = _verifiedSecret(entry, tr("复制密码"));
    const std::optional<QString> secret = co_await opening;
    if (!secret || !self) {
        co_return;
    }
    self->_putSecretOnClipboard(*secret);
    self->_notice(done, NoticeKind::success);
}

// Works without a password prompt: the entry carries the user name as readable text, unlike the
// secret.
void PasswordsScreen::copyUsername(const PasswordEntry& entry) {
    _registry.read(clipboardProvider)->setText(entry.username);
    _notice(tr("已复制用户名: ") + isolated(entry.username), NoticeKind::success);
}

QCoro::Task<> PasswordsScreen::reveal(PasswordEntry entry) {
    QPointer<PasswordsScreen> self(this);
    QCoro::Task<std::optional<QString>> opening = _verifiedSecret(entry, tr("显示密码"));
    const std::optional<QString> shown = co_await opening;
    if (!shown || !self) {
        co_return;
    }
    // The secret lives only in the notice and its action until the notice goes.
    const QString secret = *shown;
    // The copy action may be pressed after this coroutine has ended, and even after the page has
    // gone. It therefore holds its own copy of the secret and checks the page before using it.
    NoticeOverlay::showWithAction(self, tr("密码: ") + secret, NoticeKind::info, revealNoticeMs, tr("复制"),
                                  [self, secret] {
                                      if (!self) {
                                          return;
                                      }
                                      self->_putSecretOnClipboard(secret);
                                      self->_notice(tr("已复制到剪贴板"), NoticeKind::success);
                                  });
}

QCoro::Task<> PasswordsScreen::copyFromCard(PasswordEntry entry) {
    // Built before the entry is moved away in the next line, because it needs the title.
    const QString done = tr("已复制 %1 的密码").arg(isolated(entry.title));
    return _copyVerified(std::move(entry), done);
}

// Asks first, then deletes through _change(). The entry is held by value, so its title is still at
// hand for the notice after the item has left the list.
QCoro::Task<> PasswordsScreen::deleteEntry(PasswordEntry entry) {
    QPointer<PasswordsScreen> self(this);
    const QString message = tr("确定要删除 \"%1\" 吗？").arg(isolated(entry.title));
    QCoro::Task<bool> confirming = DialogSeam::confirmDelete(this, message);
    const bool confirmed = co_await confirming;
    if (!confirmed || !isMounted(self)) {
        co_return;
    }
    auto entries = self->_registry.read(passwordEntriesProvider);
    QCoro::Task<bool> deleting = self->_change(entries->deleteEntry(entry.id));
    const bool deleted = co_await deleting;
    if (!deleted) {
        co_return;
    }
    self->_noticeUndo(tr("已删除: ") + isolated(entry.title), {entry.id});
}

// The ids are copied into the action, as the notice outlasts the method that deleted the items.
void PasswordsScreen::_noticeUndo(const QString& text, QStringList ids) {
    // The deletion went to the recycle bin: "撤销" puts it back at once.
    QPointer<PasswordsScreen> self(this);
    NoticeOverlay::showUndoable(this, text, [self, ids] {
        if (isMounted(self)) {
            self->undoDelete(ids);
        }
    });
}

void PasswordsScreen::_connectHistory(PasswordHistoryPanel* history) {
    if (history == nullptr) {
        return;
    }
    // An earlier secret passes the same gate as the current one.
    connect(history, &PasswordHistoryPanel::revealRequested, this,
            [this](const PasswordEntry& version) { reveal(version); });
    // Uses the card's way of copying, so the notice names the title the item had in that version.
    connect(history, &PasswordHistoryPanel::copyRequested, this,
            [this](const PasswordEntry& version) { copyFromCard(version); });
    connect(history, &PasswordHistoryPanel::restoreRequested, this,
            [this](const QString& id, int index) { restoreVersion(id, index); });
}

// The index is the row in the history panel, which matches the order of the versions given to it.
// On success the panel closes, because its form still shows the values from before, and the card
// takes the focus. On failure the form stays open as it was.
QCoro::Task<> PasswordsScreen::restoreVersion(QString id, int index) {
    QPointer<PasswordsScreen> self(this);
    auto entries = _registry.read(passwordEntriesProvider);
    QCoro::Task<bool> restoring = _change(entries->restoreVersion(id, index));
    const bool restored = co_await restoring;
    if (!restored) {
        co_return;
    }
    self->_page.closePanel();
    self->_focusCard(id);
    self->_notice(tr("已恢复此版本"), NoticeKind::success);
}

// Puts the items back one after another and stops at the first failure, which _change() has then
// reported. With three ids and a failure at the second, the first is back, the other two stay
// deleted, and the success notice is not shown.
QCoro::Task<> PasswordsScreen::undoDelete(QStringList ids) {
    QPointer<PasswordsScreen> self(this);
    auto entries = _registry.read(passwordEntriesProvider);
    for (const QString& id : ids) {
        QCoro::Task<bool> restoring = self->_change(entries->restoreDeleted(id));
        const bool restored = co_await restoring;
        if (!restored) {
            co_return;
        }
    }
    self->_notice(tr("已撤销删除"), NoticeKind::success);
}

QCoro::Task<> PasswordsScreen::deleteSelection() {
    // The Delete key in the card view can arrive in selection mode with nothing chosen, and that
    // must not open a question about 0 items.
    if (_page.selectedCount() == 0) {
        co_return;
    }
    QPointer<PasswordsScreen> self(this);
    // Fixed before the question is asked, so exactly the number of items named in it is deleted,
    // even if the selection changes while the dialog is open.
    const QStringList ids = _page.selectedIds();
    auto entries = _registry.read(passwordEntriesProvider);
    const QString message = tr("确定要删除选中的 %1 个密码吗？").arg(ids.size());
    QCoro::Task<bool> confirming = DialogSeam::confirmDelete(this, message);
    const bool confirmed = co_await confirming;
    if (!confirmed || !isMounted(self)) {
        co_return;
    }
    // One after another; the first failure stops the rest, which stay selected.
    for (const QString& id : ids) {
        QCoro::Task<bool> deleting = self->_change(entries->deleteEntry(id));
        const bool deleted = co_await deleting;
        if (!deleted) {
            co_return;
        }
        // The item may already have left the selection while its deletion was awaited, and
        // toggling it then would select it again.
        if (self->_page.isSelected(id)) {
            self->_page.toggleSelected(id);
        }
    }
    // Reached only when each deletion succeeded. One undo notice then covers the whole batch.
    self->_page.clearSelection();
    self->_noticeUndo(tr("已删除选中的密码"), ids);
}

QCoro::Task<> PasswordsScreen::addGroup() {
    QPointer<PasswordsScreen> self(this);
    QPointer<AddGroupDialog> dialog = new AddGroupDialog(window());
    AddGroupDialog* shown = dialog.data();
    const int result = co_await DialogSeam::exec(shown);
    if (result != QDialog::Accepted || !dialog || !isMounted(self)) {
        co_return;
    }
    const QString name = dialog->name();
    auto groups = self->_registry.read(passwordGroupsProvider);
    // Looked up after the dialog closes, so the name is checked against the groups as they are
    // now. Without a loaded list the check is impossible and nothing is added. The pointer leads
    // into the notifier's state and must not be used after the next wait.
    const PasswordGroupList* list = groups->state().dataOrNull();
    if (list == nullptr) {
        co_return;
    }
    if (const std::optional<QString> refusal = groupRules::addRefusal(*list, name)) {
        self->_notice(*refusal, NoticeKind::hint);
        co_return;
    }
    // The second argument is the present number of groups: with three in the list the new one gets
    // 3.
    const PasswordGroup group = groupRules::newGroup(name, static_cast<qint64>(list->size()));
    QCoro::Task<bool> adding = self->_change(groups->addGroup(group));
    const bool added = co_await adding;
    if (!added) {
        co_return;
    }
    // Done only after the group is stored; the page then moves to the new group.
    self->_page.setGroupFilter(group.id);
    self->_notice(tr("已添加分组：") + isolated(name), NoticeKind::success);
}

// The group is taken by value, because the chip that sent the request may be rebuilt while the
// question is open.
QCoro::Task<> PasswordsScreen::deleteGroup(PasswordGroup group) {
    QPointer<PasswordsScreen> self(this);
    QCoro::Task<bool> confirming =
        DialogSeam::confirmDelete(this, tr("删除分组不会删除该分组下的密码条目，确定要删除吗？"));
    const bool confirmed = co_await confirming;
    if (!confirmed || !isMounted(self)) {
        co_return;
    }
    auto groups = self->_registry.read(passwordGroupsProvider);
    QCoro::Task<bool> deleting = self->_change(groups->deleteGroup(group.id));
    const bool deleted = co_await deleting;
    if (!deleted) {
        co_return;
    }
    // The page hears of the deletion only once it has succeeded, so a failed one leaves the
    // current filter alone.
    self->_page.groupDeleted(group.id);
    self->_notice(tr("已删除分组"), NoticeKind::success);
}

}  // namespace qm
