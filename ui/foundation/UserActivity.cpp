/*
 * Tells deliberate input from other events and reports it through a callback. The filter sits on
 * the application object, so it sees events before their receivers do and lets them all go on.
 */
#include "ui/foundation/UserActivity.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabletEvent>

namespace qm {

bool isUserActivity(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TabletPress:
            return true;
        case QEvent::MouseMove:
            // A move counts as a drag while a button is held. That state is in buttons(); button()
            // is always NoButton for a move.
            return static_cast<const QMouseEvent*>(event)->buttons() != Qt::NoButton;
        case QEvent::TabletMove:
            return static_cast<const QTabletEvent*>(event)->buttons() != Qt::NoButton;
        default:
            return false;
    }
}

UserActivityFilter::UserActivityFilter(std::function<void()> onActivity, QObject* parent)
    : QObject(parent), _onActivity(std::move(onActivity)) {
    QCoreApplication::instance()->installEventFilter(this);
}

UserActivityFilter::~UserActivityFilter() {
    // The application object may already be gone when the filter is destroyed, and instance() is
    // then null.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

bool UserActivityFilter::eventFilter(QObject* watched, QEvent* event) {
    // A widget's input also passes its window handle first: count it once.
    if (watched->isWidgetType() && isUserActivity(event)) {
        _onActivity();
    }
    return false;
}

}  // namespace qm
