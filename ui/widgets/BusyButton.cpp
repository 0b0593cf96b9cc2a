/*
 * Swaps a button's text for a centred progress ring while work is running, and puts the text back
 * afterwards.
 */
#include "ui/widgets/BusyButton.h"

#include "ui/widgets/ProgressRing.h"

namespace qm {

BusyButton::BusyButton(const QString& text, QWidget* parent) : QPushButton(text, parent), _text(text) {
    setCursor(Qt::PointingHandCursor);
    _ring = new ProgressRing(18, this);
    _ring->hide();
}

void BusyButton::setBusy(bool busy) {
    _busy = busy;
    setEnabled(!busy);
    if (busy) {
        // Taken from the button now, not from construction, so a text changed in between is the
        // one that returns.
        _text = text();
        setText(QString());
        _ring->setColor(property("variant").toString() == QLatin1String("filled") ? QColor(Qt::white)
                                                                                  : QColor());
        _ring->show();
    } else {
        _ring->hide();
        setText(_text);
    }
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // No layout manages the ring, so it is centred again at each resize.
    _ring->move((width() - _ring->width()) / 2, (height() - _ring->height()) / 2);
}

}  // namespace qm
