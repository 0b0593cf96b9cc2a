/*
 * Builds the log page and keeps it in step with state shared through the registry. Controls do not
 * touch the list directly: level actions, chips and the search field write to providers, and the
 * listeners set up in the constructor run the matching refresh for rows, counts or level. The tab
 * is local to the page and is applied on top of the searched entries in _refresh. Clearing and
 * exporting are coroutines that wait for a dialog, so they check that the page still exists before
 * using it again.
 */
#include "ui/logs/LogsScreen.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/QmError.h"
#include "core/logging/LogExport.h"
#include "state/logs/LogListNotifier.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/logs/LogListModel.h"
#include "ui/widgets/FieldIcon.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

namespace {

// The order matters beyond display: _levelActions and _chips are filled by looping over this
// array, and the refresh methods later use the same index for the array and the widget. Index 2,
// for example, is the warning level, its menu action and its chip.
constexpr LogLevel levels[] = {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error};

// The buttons show only an icon, so the tooltip text also serves as the accessible name. The
// colour is handed to Icons::bind as a function that reads the current theme, not as a fixed
// value.
QToolButton* actionButton(const QString& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    Icons::bind(
        button, icon, [] { return AppTheme::current().colors.onSurface; }, 22);
    return button;
}

// Asks which format to export in: 1 text, 2 JSON, 0 cancelled.
class LogExportDialog : public QDialog {
public:
    LogExportDialog(int total, QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("qmLogExportDialog"));
        // The class has no Q_OBJECT, so a plain tr() would look the texts up under QDialog. Naming
        // the context keeps them with the page's own strings.
        setWindowTitle(QCoreApplication::translate("qm::LogsScreen", "导出日志"));
        setMinimumWidth(360);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 20);
        layout->setSpacing(10);
        auto* title = new QLabel(QCoreApplication::translate("qm::LogsScreen", "导出日志"), this);
        title->setProperty("textStyle", "dialogTitle");
        layout->addWidget(title);
        layout->addWidget(
            new QLabel(QCoreApplication::translate("qm::LogsScreen", "日志总数: %1").arg(total), this));
        layout->addWidget(new QLabel(QCoreApplication::translate("qm::LogsScreen", "请选择导出格式:"), this));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new QPushButton(QCoreApplication::translate("qm::LogsScreen", "取消"), this);
        cancel->setProperty("variant", "text");
        auto* text = new QPushButton(QCoreApplication::translate("qm::LogsScreen", "文本格式"), this);
        auto* json = new QPushButton(QCoreApplication::translate("qm::LogsScreen", "JSON格式"), this);
        json->setProperty("variant", "filled");
        for (QPushButton* button : {cancel, text, json}) {
            // Push buttons inside a dialog are auto-default unless told otherwise, and Enter could
            // then make the dialog click one of them. The format has to be a deliberate choice.
            button->setAutoDefault(false);
            buttons->addWidget(button);
        }
        layout->addLayout(buttons);
        // The result codes are read by _export. Closing with Escape rejects the dialog, which also
        // gives 0, so it counts as a cancel just like this button.
        connect(cancel, &QPushButton::clicked, this, [this] { done(0); });
        connect(text, &QPushButton::clicked, this, [this] { done(1); });
        connect(json, &QPushButton::clicked, this, [this] { done(2); });
        text->setFocus();
    }
};

}  // namespace

// Shared by both log viewers. The order in which tabs are added must match the cases in
// logTypeOfTab, since only the index links a tab to its type. A new tab therefore needs a case
// there as well, or it will show all entries.
QTabBar* newLogTabBar(QWidget* parent) {
    auto* tabs = new QTabBar(parent);
    tabs->setObjectName(QStringLiteral("qmLogTabs"));
    tabs->setAccessibleName(QCoreApplication::translate("qm::LogsScreen", "日志类型"));
    tabs->setDrawBase(false);
    tabs->setExpanding(false);
    tabs->setFocusPolicy(Qt::StrongFocus);
    tabs->addTab(QCoreApplication::translate("qm::LogsScreen", "全部日志"));
    tabs->addTab(QCoreApplication::translate("qm::LogsScreen", "系统日志"));
    tabs->addTab(QCoreApplication::translate("qm::LogsScreen", "用户操作"));
    tabs->setCurrentIndex(0);
    return tabs;
}

// Index 1 gives system entries and 2 user operations. Everything else, including 0 and the -1 a
// tab bar reports when it has no current tab, falls back to all entries.
LogType logTypeOfTab(int index) {
    switch (index) {
        case 1:
            return LogType::system;
        case 2:
            return LogType::user;
        default:
            return LogType::all;
    }
}

LogsScreen::LogsScreen(Registry& registry, QWidget* parent) : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmLogsScreen"));
    setProperty("qmPage", true);

    // Title bar actions, left to right.
    _actions = new QWidget(this);
    auto* actions = new QHBoxLayout(_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    _levelButton = actionButton(QStringLiteral("bug"), tr("过滤日志级别"), _actions);
    _levelButton->setPopupMode(QToolButton::InstantPopup);
    _levelButton->setObjectName(QStringLiteral("qmLevelFilter"));
    _levelMenu = new QMenu(_levelButton);
    for (const LogLevel level : levels) {
        const LogLevelLook& look = logLevelLook(level);
        QAction* action = _levelMenu->addAction(Icons::icon(look.icon, look.color, 20), logLevelLabel(level));
        action->setCheckable(true);
        // triggered fires when the user picks the action but not on setChecked, so _refreshLevel
        // can update the check marks without writing the level back to the provider.
        connect(action, &QAction::triggered, this,
                [this, level] { _registry.read(logFilterLevelProvider)->setState(level); });
        _levelActions << action;
    }
    _levelButton->setMenu(_levelMenu);
    _autoScrollButton = actionButton(QStringLiteral("arrow_downward"), tr("自动滚动: 开"), _actions);
    _autoScrollButton->setObjectName(QStringLiteral("qmAutoScroll"));
    _clearButton = actionButton(QStringLiteral("delete"), tr("清除日志"), _actions);
    _exportButton = actionButton(QStringLiteral("export"), tr("导出日志"), _actions);
    for (QToolButton* button : {_levelButton, _autoScrollButton, _clearButton, _exportButton}) {
        actions->addWidget(button);
    }
    connect(_autoScrollButton, &QToolButton::clicked, this, [this] { setAutoScroll(!_autoScroll); });
    connect(_clearButton, &QToolButton::clicked, this, [this] { _confirmClear(); });
    connect(_exportButton, &QToolButton::clicked, this, [this] { _export(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 4, 24, 16);
    layout->setSpacing(10);
    _tabs = newLogTabBar(this);
    layout->addWidget(_tabs);

    // Summary: level chips with counts, the total and the search field.
    auto* summary = new QFrame(this);
    summary->setProperty("outlinedCard", true);
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(16, 12, 16, 12);
    summaryLayout->setSpacing(10);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const LogLevel level : levels) {
        const LogLevelLook& look = logLevelLook(level);
        auto* chip = new QToolButton(summary);
        chip->setObjectName(QStringLiteral("qmLevelChip"));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(Icons::icon(look.icon, look.color, 18));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFocusPolicy(Qt::StrongFocus);
        // The chip's text and border both derive from the level's colour, the border being a
        // lighter shade of it. The text itself is set later by _refreshCounts.
        chip->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 14px; "
                           "padding: 4px 10px; font-weight: 600; }")
                .arg(look.color.name(), look.color.lighter(170).name()));
        // Writes the same provider as the level menu, so either control changes the level for
        // both, and the menu button follows through _refreshLevel.
        connect(chip, &QToolButton::clicked, this,
                [this, level] { _registry.read(logFilterLevelProvider)->setState(level); });
        chips->addWidget(chip);
        _chips << chip;
    }
    chips->addStretch(1);
    _total = new QLabel(summary);
    _total->setObjectName(QStringLiteral("qmLogTotal"));
    chips->addWidget(_total);
    summaryLayout->addLayout(chips);
    _search = new QLineEdit(summary);
    _search->setPlaceholderText(tr("搜索日志..."));
    _search->setAccessibleName(tr("搜索日志"));
    addDecorativeIcon(_search,
                      Icons::icon(QStringLiteral("search"), AppTheme::current().colors.onSurfaceVariant, 20));
    _clearSearch = _search->addAction(
        Icons::icon(QStringLiteral("close"), AppTheme::current().colors.onSurfaceVariant, 20),
        QLineEdit::TrailingPosition);
    _clearSearch->setToolTip(tr("清除搜索"));
    _clearSearch->setVisible(false);
    // Clearing the field emits textChanged, so the handler below hides this action and empties the
    // shared query; nothing more is needed here.
    connect(_clearSearch, &QAction::triggered, _search, &QLineEdit::clear);
    connect(_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        _clearSearch->setVisible(!text.isEmpty());
        _registry.read(logSearchQueryProvider)->setState(text);
    });
    summaryLayout->addWidget(_search);
    layout->addWidget(summary);

    _body = new QStackedWidget(this);
    _model = new LogListModel(this);
    _list = new QListView(_body);
    // Entries wrap to the width: their heights are measured again when it changes.
    _list->setResizeMode(QListView::Adjust);
    _list->setObjectName(QStringLiteral("qmLogList"));
    _list->setAccessibleName(tr("日志列表"));
    _list->setModel(_model);
    _list->setItemDelegate(new LogEntryDelegate(LogEntryDelegate::Style::tile, _list));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->viewport()->setAutoFillBackground(false);
    // Added first, so the list is page 0 and the empty view added below is page 1. _refresh,
    // _scrollToEnd and emptyText rely on these numbers.
    _body->addWidget(_list);
    auto* empty = new QWidget(_body);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    _emptyIcon = new IconLabel(
        QStringLiteral("note"), 64, [] { return AppTheme::current().colors.outline; }, empty);
    emptyLayout->addWidget(_emptyIcon, 0, Qt::AlignHCenter);
    _emptyLabel = new QLabel(empty);
    _emptyLabel->setProperty("muted", true);
    _emptyLabel->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(_emptyLabel);
    emptyLayout->addStretch(2);
    _body->addWidget(empty);
    layout->addWidget(_body, 1);

    // The search text and level are shared with the other viewer: start from them.
    _search->setText(_registry.read(logSearchQueryProvider)->state());
    // Connected only after the widgets above exist and the search field has its starting text,
    // since the refresh methods use the tabs, model, stack, chips and labels. The three direct
    // calls below then fill the page for the first time.
    connect(_tabs, &QTabBar::currentChanged, this, [this] { _refresh(); });
    _registry.read(searchedLogsProvider)->listen(this, [this](const LogSnapshot&) { _refresh(); });
    _registry.read(logFilterLevelProvider)->listen(this, [this](const LogLevel&) { _refreshLevel(); });
    _registry.read(logsProvider)->listen(this, [this](const LogSnapshot&) { _refreshCounts(); });
    _refreshLevel();
    _refreshCounts();
    _refresh();
    // The zero timer runs once control is back in the event loop, not while the page is still
    // being built. With this as its context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (_autoScroll) {
            _scrollToEnd();
        }
    });
}

// Removing the parent makes the widget a hidden top-level one, so it no longer dies with the page
// and the caller has to place it. _actions is a QPointer, so the result is null once the widget
// has been deleted, and a repeated call before that returns the same widget.
QWidget* LogsScreen::takeActions() {
    QWidget* actions = _actions;
    if (actions != nullptr) {
        actions->setParent(nullptr);
    }
    return actions;
}

void LogsScreen::_refresh() {
    // Used only to word the empty view: with a query the text says nothing matched, without one
    // that there are no logs. An empty tab or a strict level without a query therefore gets the
    // second text.
    const bool searching = !_registry.read(logSearchQueryProvider)->state().isEmpty();
    _model->setEntries(
        logsOfType(_registry.read(searchedLogsProvider)->state(), logTypeOfTab(_tabs->currentIndex())));
    if (_model->rowCount() > 0) {
        _body->setCurrentIndex(0);
        return;
    }
    _emptyIcon->setIconName(searching ? QStringLiteral("search_off") : QStringLiteral("note"));
    _emptyLabel->setText(searching ? tr("未找到匹配的日志") : tr("暂无日志"));
    _body->setCurrentIndex(1);
}

void LogsScreen::_refreshCounts() {
    // Counts follow the log, so they always match the list below them.
    const auto statistics = _registry.read(logServiceProvider)->getStatistics();
    // The statistics are name and value pairs, so a key is found by a linear search. A name that
    // is not among them counts as 0 rather than as an error.
    auto count = [&](const QString& key) {
        for (const auto& [name, value] : statistics) {
            if (name == key) {
                return value;
            }
        }
        return 0;
    };
    // The keys are the lower-cased level labels. If the value for the info level is 3, its chip
    // reads its name followed by 3, and the accessible name adds the unit for screen readers. The
    // tab is not consulted, so switching tabs leaves the counts alone.
    for (int i = 0; i < _chips.size(); ++i) {
        const LogLevel level = levels[i];
        const int n = count(logLevelLabel(level).toLower());
        _chips[i]->setText(logLevelLook(level).name + QStringLiteral("  %1").arg(n));
        _chips[i]->setAccessibleName(logLevelLook(level).name + tr(" %1 条").arg(n));
    }
    _total->setText(tr("总计 %1").arg(count(QStringLiteral("total"))));
}

void LogsScreen::_refreshLevel() {
    const LogLevel current = _registry.read(logFilterLevelProvider)->state();
    const LogLevelLook& look = logLevelLook(current);
    // The colour is copied into the callback, so the icon keeps the level's own colour instead of
    // the theme colour given in actionButton.
    Icons::bind(
        _levelButton, look.icon, [color = look.color] { return color; }, 22);
    // Compares each action's level with the shared one, so a level chosen through a chip or
    // elsewhere also moves the check mark in this menu.
    for (int i = 0; i < _levelActions.size(); ++i) {
        _levelActions[i]->setChecked(levels[i] == current);
    }
}

QString LogsScreen::emptyText() const {
    return _body->currentIndex() == 1 ? _emptyLabel->text() : QString();
}

// Keeps the flag, tooltip, accessible name and icon in agreement, so the setting should be changed
// through here and not by assigning _autoScroll. Switching it on also scrolls at once.
void LogsScreen::setAutoScroll(bool on) {
    _autoScroll = on;
    const QString tip = on ? tr("自动滚动: 开") : tr("自动滚动: 关");
    _autoScrollButton->setToolTip(tip);
    _autoScrollButton->setAccessibleName(tip);
    Icons::bind(
        _autoScrollButton, on ? QStringLiteral("arrow_downward") : QStringLiteral("unfold"),
        [] { return AppTheme::current().colors.onSurface; }, 22);
    if (on) {
        _scrollToEnd();
    }
}

void LogsScreen::_scrollToEnd() {
    // Page 1 is the empty view, where there is nothing to scroll.
    if (_body->currentIndex() != 0) {
        return;
    }
    QScrollBar* bar = _list->verticalScrollBar();
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(300);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Runs from the current position to the maximum at this moment: with a value of 120 and a
    // maximum of 900 it covers 780 in 300 ms, slowing towards the end. The target is fixed here
    // and does not follow later changes of the range.
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    // The animation deletes itself when it stops. Being a child of the page, it is also deleted if
    // the page goes away first.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QCoro::Task<> LogsScreen::_confirmClear() {
    // The page may be destroyed while the coroutine waits for the answer. The guarded pointer
    // lives in the coroutine's own frame, so it can still be checked after co_await, when this may
    // no longer be valid.
    QPointer<LogsScreen> self(this);
    QCoro::Task<bool> confirming =
        DialogSeam::confirmDelete(window(), tr("确定要清除所有日志吗？"), tr("清除日志"), tr("清除"));
    const bool confirmed = co_await confirming;
    // Refusing the prompt or losing the page leaves the log untouched. No refresh is called after
    // clearing, because redrawing belongs to the provider listeners.
    if (confirmed && isMounted(self)) {
        self->_registry.read(logServiceProvider)->clear();
    }
}

// Asks for a format, writes the file to the downloads folder and reports the outcome in a notice.
// The log service and folder are fetched before the wait, so nothing has to be read through this
// afterwards.
QCoro::Task<> LogsScreen::_export() {
    QPointer<LogsScreen> self(this);
    auto log = _registry.read(logServiceProvider);
    const QString downloads = _registry.read(foldersProvider)->downloads();
    const int choice = co_await DialogSeam::exec(new LogExportDialog(int(log->logs().size()), window()));
    if (choice == 0 || !isMounted(self)) {
        co_return;
    }
    // Cancel has already returned, so the choice is 1 or 2 here: 2 gives JSON and 1 gives text.
    const LogExportFormat format = choice == 2 ? LogExportFormat::json : LogExportFormat::text;
    // There is no further co_await from here on, so the check of self above covers both notices. A
    // standard exception thrown by the export ends as a failure notice instead of leaving the
    // coroutine.
    try {
        const QString path = exportLogFile(*log, format, downloads);
        NoticeOverlay::show(self, tr("日志已导出: ") + QDir::toNativeSeparators(path), NoticeKind::success);
    } catch (const std::exception& error) {
        NoticeOverlay::show(self, tr("导出失败: ") + errorDisplayText(error), NoticeKind::failure);
    }
}

}  // namespace qm
