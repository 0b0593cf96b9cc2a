/*
 * Installs an event filter on a page that moves the keyboard focus to a chosen widget at each
 * show, provided that widget is enabled.
 */
#include "ui/foundation/InitialFocus.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace qm {

namespace {

class FocusOnShow : public QObject {
public:
    FocusOnShow(QWidget* page, QWidget* target) : QObject(page), _target(target) {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show && _target && _target->isEnabled()) {
            _target->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }

private:
    // Becomes null if the target is deleted before the page.
    QPointer<QWidget> _target;
};

}  // namespace

void focusWhenShown(QWidget* page, QWidget* target) {
    new FocusOnShow(page, target);
}

}  // namespace qm
