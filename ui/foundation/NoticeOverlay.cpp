/*
 * Shows one short message at the bottom of a window, with or without a button, and takes it away
 * after a set time. The static entry points look up the window's overlay or create it, set or
 * clear its button and stored action, and then pass text, kind and duration to _display. That call
 * restyles the frame, places it, raises it and starts the timer. A press of the button or the end
 * of the timer hides the notice and drops the stored action.
 */
#include "ui/foundation/NoticeOverlay.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/foundation/PlainText.h"

namespace qm {

namespace {

// The kind as the style sheet selects it (assets/style/theme.qss, QFrame#qmNotice).
const char* kindName(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::success:
            return "success";
        case NoticeKind::failure:
            return "failure";
        case NoticeKind::hint:
            return "hint";
        case NoticeKind::info:
            break;
    }
    return "info";
}

QString iconName(NoticeKind kind) {
    switch (kind) {
        case NoticeKind::success:
            return QStringLiteral("check_circle");
        case NoticeKind::failure:
            return QStringLiteral("error");
        case NoticeKind::hint:
            return QStringLiteral("warning");
        case NoticeKind::info:
            break;
    }
    return QStringLiteral("info");
}

}  // namespace

// The window is both the parent, so Qt deletes the overlay with it, and the watched object whose
// resizes reach eventFilter. It must not be null.
NoticeOverlay::NoticeOverlay(QWidget* window) : QFrame(window) {
    setObjectName(QStringLiteral("qmNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 20, 12);
    layout->setSpacing(10);
    _icon = new QLabel(this);
    _icon->setFixedSize(20, 20);
    _label = new PlainLabel(this);
    _label->setWordWrap(true);
    layout->addWidget(_icon, 0, Qt::AlignVCenter);
    layout->addWidget(_label, 1);
    _action = new QPushButton(this);
    _action->setObjectName(QStringLiteral("qmNoticeAction"));
    _action->setCursor(Qt::PointingHandCursor);
    _action->hide();
    layout->addWidget(_action, 0, Qt::AlignVCenter);
    connect(_action, &QPushButton::clicked, this, [this] {
        // The action is taken out and the notice hidden before it runs. An action that shows a
        // notice of its own reuses this overlay, and a later hide() or reset would wipe that new
        // notice.
        const std::function<void()> action = std::move(_onAction);
        _onAction = {};
        hide();
        if (action) {
            action();
        }
    });
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        hide();
        // A revealed secret leaves the screen and the widget with the notice.
        _label->clear();
        _onAction = {};
    });
    window->installEventFilter(this);
    hide();
}

QList<NoticeOverlay::Record>& NoticeOverlay::history() {
    static QList<Record> records;
    return records;
}

NoticeOverlay* NoticeOverlay::forWindow(QWidget* window) {
    // The object name set in the constructor is the key here, so the two must stay equal. With
    // direct children only, an overlay deeper in the widget tree is not taken for this window's
    // own.
    if (auto* existing =
            window->findChild<NoticeOverlay*>(QStringLiteral("qmNotice"), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new NoticeOverlay(window);
}

void NoticeOverlay::show(const QWidget* context, const QString& text, NoticeKind kind, int durationMs) {
    // Recorded before the null check: a notice without a context widget is still in the history
    // though nothing appears.
    history().append({text, kind, durationMs});
    if (context == nullptr) {
        return;
    }
    NoticeOverlay* overlay = forWindow(context->window());
    // The overlay is reused, so a button and action left by the notice before must go, or they
    // would stand beside unrelated text.
    overlay->_onAction = {};
    overlay->_action->hide();
    overlay->_display(text, kind, durationMs);
}

void NoticeOverlay::showUndoable(const QWidget* context, const QString& text, std::function<void()> undo) {
    history().append({text, NoticeKind::success, defaultDurationMs});
    if (context == nullptr) {
        return;
    }
    NoticeOverlay* overlay = forWindow(context->window());
    // The button is set up before _display, because _place measures the frame with whatever is
    // visible in it.
    overlay->_onAction = std::move(undo);
    overlay->_action->setText(tr("撤销"));
    overlay->_action->setAccessibleName(tr("撤销"));
    overlay->_action->show();
    overlay->_display(text, NoticeKind::success, defaultDurationMs);
}

void NoticeOverlay::showWithAction(const QWidget* context, const QString& text, NoticeKind kind,
                                   int durationMs, const QString& actionText, std::function<void()> action) {
    if (context == nullptr) {
        return;
    }
    NoticeOverlay* overlay = forWindow(context->window());
    overlay->_onAction = std::move(action);
    overlay->_action->setText(actionText);
    overlay->_action->setAccessibleName(actionText);
    overlay->_action->show();
    overlay->_display(text, kind, durationMs);
}

QString NoticeOverlay::currentText() const {
    // The label keeps its text when the button hides the notice, so visibility decides and not the
    // label.
    return isVisible() ? _label->text() : QString();
}

void NoticeOverlay::_display(const QString& text, NoticeKind kind, int durationMs) {
    _kind = kind;
    _label->setText(text);
    _icon->setPixmap(Icons::pixmap(iconName(kind), Qt::white, 20));
    // The style sheet selects on this property, and Qt does not restyle a widget by itself when a
    // property changes, so the repolish has to follow.
    setProperty("kind", kindName(kind));
    AppTheme::repolish(this);
    _place();
    // Qualified because the static show() of this class hides the inherited one.
    QFrame::show();
    raise();
    // Starting a running timer restarts it, so a replacing notice gets its full duration.
    _timer.start(durationMs);
}

void NoticeOverlay::_place() {
    QWidget* window = parentWidget();
    // At most 560 wide, with 24 px free on both sides of a narrow window. A window 1000 wide gives
    // 560 at x = 220; one 500 wide gives 452 at x = 24.
    const int width = std::min(560, window->width() - 48);
    _label->setMaximumWidth(width - 60);
    setFixedWidth(width);
    // Settles the height for the wrapped text; move() needs it to leave 24 px below the notice.
    adjustSize();
    move((window->width() - width) / 2, window->height() - height() - 24);
}

bool NoticeOverlay::eventFilter(QObject* watched, QEvent* event) {
    // A hidden notice needs no move, since _display places it again before it shows.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        _place();
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace qm
