/*
 * Keeps the pages of a window on a QStackedWidget, the last index being the top. Named routes are
 * built by registered factories; pages come in through _addPage, which makes them current and
 * announces them, and leave through _removePage, which marks them unmounted before their deferred
 * deletion. The removeAll methods also close the window's dialogs, and mark the old pages first so
 * that coroutines resumed by this already see them as gone. The navigator is stored as a property
 * on the stack, where the static lookup finds it.
 */
#include "ui/foundation/Navigator.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/QmError.h"
#include "common/StableSort.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"

namespace qm {

namespace {
const char* const routeProperty = "qmRouteName";
const char* const navigatorProperty = "qmNavigator";
}  // namespace

Navigator::Navigator(QStackedWidget* stack, QObject* parent) : QObject(parent), _stack(stack) {
    _stack->setObjectName(QStringLiteral("qmRouteStack"));
    _stack->setProperty(navigatorProperty, QVariant::fromValue<QObject*>(this));
}

void Navigator::registerRoute(const QString& name, PageFactory factory) {
    // Registering a name again replaces its factory.
    _routes.insert(name, std::move(factory));
}

QWidget* Navigator::_build(const QString& name) {
    const auto it = _routes.constFind(name);
    if (it == _routes.constEnd()) {
        throw QmError::state(QStringLiteral("Unknown route ") + name);
    }
    return (*it)();
}

void Navigator::_addPage(QWidget* page, const QString& routeName) {
    page->setProperty(routeProperty, routeName);
    page->setProperty("qmPage", true);
    _stack->addWidget(page);
    _stack->setCurrentWidget(page);
    emit currentChanged(routeName);
}

void Navigator::_removePage(QWidget* page) {
    // isMounted reads this property, so coroutines of the page stop seeing it as mounted at once.
    // The deletion waits for the event loop, because the call may come from a handler inside the
    // page, such as a button click.
    page->setProperty("qmRemoved", true);
    _stack->removeWidget(page);
    page->hide();
    page->deleteLater();
}

void Navigator::pushReplacementNamed(const QString& name) {
    // Built before the stack is touched: an unknown route throws here and leaves the current page
    // in place.
    QWidget* page = _build(name);
    QWidget* old = currentPage();
    // The new page goes in before the old one comes out. With pages A and B, replacing B by C
    // gives A, B, C and then A, C, with C current throughout; the other order would bring A up in
    // between.
    _addPage(page, name);
    if (old != nullptr) {
        _removePage(old);
    }
}

void Navigator::pushReplacement(QWidget* page) {
    QWidget* old = currentPage();
    _addPage(page, {});
    if (old != nullptr) {
        _removePage(old);
    }
}

void Navigator::push(QWidget* page, const QString& title, QWidget* actions) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QFrame(frame);
    bar->setObjectName(QStringLiteral("qmAppBar"));
    bar->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 8, 0);
    auto* back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("qmBackButton"));
    back->setIcon(Icons::icon(QStringLiteral("arrow_back"), AppTheme::current().colors.onSurface));
    back->setIconSize(QSize(22, 22));
    back->setFixedSize(40, 40);
    back->setToolTip(tr("返回"));
    back->setAccessibleName(tr("返回"));
    back->setCursor(Qt::PointingHandCursor);
    auto* label = new QLabel(title, bar);
    label->setProperty("title", true);
    label->setAlignment(Qt::AlignCenter);
    QWidget* end = actions;
    if (end == nullptr) {
        end = new QWidget(bar);
        // As wide as the back button, so the centred title stays in the middle of the bar.
        end->setFixedSize(40, 40);
    }
    barLayout->addWidget(back);
    barLayout->addWidget(label, 1);
    barLayout->addWidget(end);
    layout->addWidget(bar);
    layout->addWidget(page, 1);
    connect(back, &QToolButton::clicked, this, [this, frame] {
        // Pops only while this frame is on top, so a late click can't take off another page.
        if (currentPage() == frame) {
            pop();
        }
    });
    // The title doubles as the route name, so currentRouteName returns it for this page.
    pushPlain(frame, title);
}

void Navigator::pushPlain(QWidget* page, const QString& routeName) {
    _addPage(page, routeName);
}

void Navigator::pop() {
    if (depth() <= 1) {
        return;
    }
    QWidget* top = currentPage();
    _removePage(top);
    // The stack picks a new current page by itself on removal; this makes sure it is the top one.
    // From three pages, two remain and index 1 is shown.
    _stack->setCurrentIndex(_stack->count() - 1);
    emit currentChanged(currentRouteName());
}

void Navigator::closeDialogs() {
    QWidget* window = _stack->window();
    // Innermost dialogs first, so a dialog opened from another closes before its parent.
    QList<QDialog*> dialogs;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (dialog == nullptr || !dialog->isVisible()) {
            continue;
        }
        // Dialogs are separate top-level widgets, so belonging is decided by the parent chain. One
        // without a parent, or under another window, is left alone.
        for (QWidget* w = dialog->parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (w == window) {
                dialogs.append(dialog);
                break;
            }
        }
    }
    const auto depthOf = [](const QWidget* w) {
        int depth = 0;
        for (; w != nullptr; w = w->parentWidget()) {
            ++depth;
        }
        return depth;
    };
    // A dialog whose parent is the main window has depth 2, one opened from that dialog depth 3,
    // so the second is rejected first.
    stableSort(dialogs, [&](QDialog* a, QDialog* b) { return depthOf(a) > depthOf(b); });
    for (QDialog* dialog : dialogs) {
        dialog->reject();
    }
}

void Navigator::removeAllAndShowNamed(const QString& name) {
    // As in pushReplacementNamed, a throw for an unknown route comes before anything is closed or
    // removed.
    QWidget* page = _build(name);
    const QList<QWidget*> old = [this] {
        QList<QWidget*> pages;
        for (int i = 0; i < _stack->count(); ++i) {
            pages.append(_stack->widget(i));
        }
        return pages;
    }();
    for (QWidget* p : old) {
        // Must precede closeDialogs: rejecting a dialog can resume the coroutine awaiting it, and
        // its isMounted check has to fail by then.
        p->setProperty("qmRemoved", true);
    }
    closeDialogs();
    for (QWidget* p : old) {
        _removePage(p);
    }
    _addPage(page, name);
}

void Navigator::removeAllAndShow(QWidget* page) {
    QList<QWidget*> old;
    for (int i = 0; i < _stack->count(); ++i) {
        old.append(_stack->widget(i));
    }
    // The same order as in removeAllAndShowNamed, for a page the caller has already built.
    for (QWidget* p : old) {
        p->setProperty("qmRemoved", true);
    }
    closeDialogs();
    for (QWidget* p : old) {
        _removePage(p);
    }
    _addPage(page, {});
}

QWidget* Navigator::currentPage() const {
    return _stack->currentWidget();
}

QString Navigator::currentRouteName() const {
    QWidget* page = currentPage();
    return page != nullptr ? page->property(routeProperty).toString() : QString();
}

int Navigator::depth() const {
    return _stack->count();
}

Navigator* Navigator::of(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        // Only the stack carries this property; on other widgets the value is empty, the cast
        // gives nullptr and the walk goes on upwards.
        if (auto* nav = qobject_cast<Navigator*>(w->property(navigatorProperty).value<QObject*>())) {
            return nav;
        }
    }
    if (widget == nullptr) {
        return nullptr;
    }
    // Dialogs and overlays hang off the window rather than the stack.
    if (auto* stack = widget->window()->findChild<QStackedWidget*>(QStringLiteral("qmRouteStack"))) {
        return qobject_cast<Navigator*>(stack->property(navigatorProperty).value<QObject*>());
    }
    return nullptr;
}

}  // namespace qm
