/*
 * Lays out the main screen: a side bar with the sections, a lock button and a collapse toggle, and
 * next to it a host that holds one page at a time. selectSection marks the entry, discards the old
 * page and gets a new one from _buildPage, which asks a table of factories and falls back to a
 * plain title page. _applyCollapsed brings the side bar in line with the _collapsed flag. The
 * section index ties the section list, the factory table and the side bar entries together, so
 * their numbering must agree.
 */
#include "ui/home/HomeScreen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "state/registry/PlatformProviders.h"
#include "state/registry/Registry.h"
#include "ui/auth/AutoLockWrapper.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/home/NavigationMenu.h"
#include "ui/logs/LogsLayout.h"
#include "ui/passwords/PasswordsScreen.h"
#include "ui/settings/SettingsScreen.h"
#include "ui/sync/SyncScreen.h"
#include "ui/totp/TotpScreen.h"
#include "ui/widgets/AppVersionLabel.h"
#include "ui/widgets/ClipboardCountdown.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

namespace {

struct Section {
    QString label;
    QString icon;
};

// The position in this list is the section index. The list is built on the first call and kept, so
// labels are translated once, by the translator installed at that time.
const QList<Section>& sections() {
    static const QList<Section> list = {
        {QCoreApplication::translate("qm::HomeScreen", "密码"), QStringLiteral("password")},
        {QCoreApplication::translate("qm::HomeScreen", "验证器"), QStringLiteral("phone_lock")},
        {QCoreApplication::translate("qm::HomeScreen", "操作日志"), QStringLiteral("history")},
        {QCoreApplication::translate("qm::HomeScreen", "同步"), QStringLiteral("sync")},
        {QCoreApplication::translate("qm::HomeScreen", "设置"), QStringLiteral("settings")},
    };
    return list;
}

// Keyed by section index, so the order of the lines has no effect. The table is shared by the
// whole process and can be changed through setSectionPage.
QHash<int, HomeScreen::PageFactory>& pageFactories() {
    static QHash<int, HomeScreen::PageFactory> factories = {
        {0, [](Registry& registry) -> QWidget* { return new PasswordsScreen(registry); }},
        {1, [](Registry& registry) -> QWidget* { return new TotpScreen(registry); }},
        {2, [](Registry& registry) -> QWidget* { return new LogsLayout(registry); }},
        {4, [](Registry& registry) -> QWidget* { return new SettingsScreen(registry); }},
        {3, [](Registry& registry) -> QWidget* { return new SyncScreen(registry); }},
    };
    return factories;
}

// Stand-in for a section whose page is not installed: its title, as a page heading.
QWidget* titlePage(const QString& title) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("qmSectionTitlePage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 28, 32, 28);
    auto* label = new QLabel(title, page);
    label->setProperty("pageTitle", true);
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

}  // namespace

void HomeScreen::setSectionPage(int index, PageFactory factory) {
    // Replaces an existing factory for the index. A page already on screen stays until its section
    // is selected again.
    pageFactories().insert(index, std::move(factory));
}

QString HomeScreen::sectionLabel(int index) {
    // An index out of range gives the first label, in step with _buildPage, which shows the first
    // page for it.
    return index >= 0 && index < sections().size() ? sections()[index].label : sections()[0].label;
}

HomeScreen::HomeScreen(Registry& registry, QWidget* parent) : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmHomeScreen"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    _sideBar = new QFrame(this);
    _sideBar->setObjectName(QStringLiteral("qmSideBar"));
    auto* side = new QVBoxLayout(_sideBar);
    side->setContentsMargins(8, 0, 8, 8);
    side->setSpacing(4);

    _header = new QWidget(_sideBar);
    _header->setFixedHeight(64);
    auto* headerLayout = new QHBoxLayout(_header);
    headerLayout->setContentsMargins(4, 0, 4, 0);
    headerLayout->setSpacing(10);
    auto* lock = new IconLabel(
        QStringLiteral("lock"), 22, [] { return AppTheme::current().colors.primary; }, _header);
    lock->setTile(40, 12, [] { return AppTheme::current().colors.primaryContainer; });
    _productName = new QLabel(QStringLiteral("Quillmere"), _header);
    _productName->setObjectName(QStringLiteral("qmProductName"));
    headerLayout->addWidget(lock);
    headerLayout->addWidget(_productName, 1);
    side->addWidget(_header);
    side->addSpacing(8);

    for (int i = 0; i < sections().size(); ++i) {
        // The index is captured by value, so an entry keeps its own number after the loop has
        // moved on.
        auto* item = new NavigationMenu([this, i] { selectSection(i); }, sections()[i].icon,
                                        sections()[i].label, i == _selected, _collapsed, _sideBar);
        _items.append(item);
        side->addWidget(item);
    }
    side->addStretch(1);
    _lock = new QToolButton(_sideBar);
    _lock->setObjectName(QStringLiteral("qmLockNow"));
    _lock->setFixedHeight(44);
    _lock->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _lock->setIconSize(QSize(22, 22));
    _lock->setAutoRaise(true);
    _lock->setCursor(Qt::PointingHandCursor);
    _lock->setToolTip(tr("立即锁定 (Ctrl+L)"));
    _lock->setAccessibleName(tr("立即锁定"));
    connect(_lock, &QToolButton::clicked, this, &HomeScreen::lockNow);
    side->addWidget(_lock);
    auto* lockKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    // Works wherever the focus is in the window, not just in the side bar.
    lockKeys->setContext(Qt::WindowShortcut);
    connect(lockKeys, &QShortcut::activated, this, &HomeScreen::lockNow);
    side->addWidget(new AppVersionLabel(true, _sideBar));
    _toggle = new QToolButton(_sideBar);
    _toggle->setObjectName(QStringLiteral("qmCollapseToggle"));
    _toggle->setFixedHeight(48);
    _toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _toggle->setIconSize(QSize(22, 22));
    _toggle->setCursor(Qt::PointingHandCursor);
    connect(_toggle, &QToolButton::clicked, this, &HomeScreen::toggleCollapsed);
    side->addWidget(_toggle);
    root->addWidget(_sideBar);

    _host = new QWidget(this);
    _host->setObjectName(QStringLiteral("qmSectionHost"));
    _hostLayout = new QVBoxLayout(_host);
    _hostLayout->setContentsMargins(0, 0, 0, 0);
    _hostLayout->setSpacing(0);
    // Below every page, apart from the notices: a copied secret's time left.
    _clipboardCountdown = new ClipboardCountdown(registry.read(clipboardProvider), _host);
    _clipboardCountdown->setContentsMargins(16, 2, 16, 6);
    _clipboardCountdown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _hostLayout->addWidget(_clipboardCountdown);
    root->addWidget(_host, 1);

    _widthAnimation.setDuration(200);
    // The animation goes through setFixedWidth, so the layout gives the host the remaining width
    // at each step.
    connect(&_widthAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _sideBar->setFixedWidth(value.toInt()); });
    // Both calls need the finished widgets: the first touches the entries, the toggle and the lock
    // button, the second the host layout.
    _applyCollapsed(false);
    selectSection(0);
}

void HomeScreen::_applyCollapsed(bool animate) {
    const int target = _collapsed ? collapsedWidth : expandedWidth;
    if (animate) {
        _widthAnimation.stop();
        // setFixedWidth also sets the maximum, so this is the width last applied. A toggle in the
        // middle of an animation therefore turns back from where the bar stands instead of
        // jumping.
        _widthAnimation.setStartValue(_sideBar->width() > 0 ? _sideBar->maximumWidth() : target);
        _widthAnimation.setEndValue(target);
        _widthAnimation.start();
    } else {
        _sideBar->setFixedWidth(target);
    }
    _productName->setVisible(!_collapsed);
    auto* headerLayout = static_cast<QHBoxLayout*>(_header->layout());
    headerLayout->setAlignment(_header->findChild<IconLabel*>(),
                               _collapsed ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    for (NavigationMenu* item : _items) {
        item->setCollapsed(_collapsed);
    }
    _toggle->setIcon(
        Icons::icon(_collapsed ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"),
                    AppTheme::current().colors.onSurfaceVariant, 22));
    _toggle->setToolTip(_collapsed ? tr("展开") : tr("收起"));
    // The tooltip has just been set for the new state, so screen readers hear what the next press
    // does.
    _toggle->setAccessibleName(_toggle->toolTip());
    _lock->setIcon(Icons::icon(QStringLiteral("lock"), AppTheme::current().colors.onSurfaceVariant, 22));
    _lock->setText(tr("锁定"));
    _lock->setToolButtonStyle(_collapsed ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void HomeScreen::lockNow() {
    // Does nothing when no wrapper is found around this screen.
    if (AutoLockWrapper* wrapper = AutoLockWrapper::around(this)) {
        wrapper->lockNow();
    }
}

void HomeScreen::toggleCollapsed() {
    _collapsed = !_collapsed;
    // Animated just while on screen; a hidden side bar takes its new width at once.
    _applyCollapsed(isVisible());
}

// Selecting the current section again also builds a fresh page. An index out of range, such as 9,
// marks no entry and shows the passwords page.
void HomeScreen::selectSection(int index) {
    _selected = index;
    for (int i = 0; i < _items.size(); ++i) {
        _items[i]->setSelected(i == index);
    }
    if (_page) {
        // The old page leaves the layout and the screen at once but is deleted later, from the
        // event loop, so code of the page still on the call stack can finish. Until then it
        // remains a child of the host, and the property tells it from the current page.
        _page->setProperty("qmRemoved", true);
        _hostLayout->removeWidget(_page);
        _page->hide();
        _page->deleteLater();
    }
    _page = _buildPage(index);
    _page->setParent(_host);
    // Position 0 keeps the page above the clipboard countdown, and the stretch gives it all the
    // height left over.
    _hostLayout->insertWidget(0, _page, 1);
    // A child added to a parent already on screen stays hidden until it is shown.
    _page->show();
}

void HomeScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QPointer<HomeScreen> self(this);
    // Waits for the next turn of the event loop, so focus set while the screen is being shown is
    // seen by the check.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->_focusPageUnlessFocused();
        }
    });
}

void HomeScreen::_focusPageUnlessFocused() {
    QWidget* focused = QApplication::focusWidget();
    // Focus already inside this screen, in the side bar too, is left alone.
    if (_page == nullptr || (focused != nullptr && isAncestorOf(focused))) {
        return;
    }
    // The focus chain is a ring through the whole window, so widgets outside the page are skipped
    // and the walk ends when it is back at the page. If nothing fits, focus stays as it was.
    for (QWidget* next = _page->nextInFocusChain(); next != _page; next = next->nextInFocusChain()) {
        if (_page->isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus) != 0) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

QWidget* HomeScreen::_buildPage(int index) {
    // Unknown indexes show the passwords page.
    const int section = index >= 0 && index < sections().size() ? index : 0;
    // A missing entry, an empty function and a factory that returns null all lead to the title
    // page, so the caller always gets a widget. It has no parent yet; selectSection gives it one.
    if (const auto it = pageFactories().constFind(section); it != pageFactories().constEnd() && *it) {
        if (QWidget* page = (*it)(_registry)) {
            return page;
        }
    }
    return titlePage(sections()[section].label);
}

}  // namespace qm
