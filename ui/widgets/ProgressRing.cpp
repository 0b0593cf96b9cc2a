/*
 * Draws a three-quarter arc that a timer turns while the widget is shown; hiding the widget stops
 * the timer, so an unseen ring asks for no repaints.
 */
#include "ui/widgets/ProgressRing.h"

#include <QPainter>

#include "ui/foundation/AppTheme.h"

namespace qm {

ProgressRing::ProgressRing(int diameter, QWidget* parent) : QWidget(parent) {
    setFixedSize(diameter, diameter);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        // At 8 degrees per 16 ms tick, a full turn takes 45 ticks, about 0.72 s.
        _angle = (_angle + 8) % 360;
        update();
    });
}

void ProgressRing::setColor(const QColor& color) {
    _color = color;
    update();
}

void ProgressRing::showEvent(QShowEvent*) {
    _timer.start();
}
void ProgressRing::hideEvent(QHideEvent*) {
    _timer.stop();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::max(2.0, width() / 12.0);
    QPen pen(_color.isValid() ? _color : AppTheme::current().colors.primary, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // drawArc() takes sixteenths of a degree and counts counter-clockwise, so the minus sign makes
    // the ring turn clockwise.
    painter.drawArc(r, -_angle * 16, 270 * 16);
}

}  // namespace qm
