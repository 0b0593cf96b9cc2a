/*
 * Replaces a check box's painting, size and hit area but leaves its checked state and signals to
 * the base class. Every repaint works out the picture from the checked, enabled and focus state
 * and the current theme.
 */
#include "ui/widgets/ToggleSwitch.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/foundation/AppTheme.h"

namespace qm {

ToggleSwitch::ToggleSwitch(const QString& accessibleName, QWidget* parent) : QCheckBox(parent) {
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize ToggleSwitch::sizeHint() const {
    return {52, 32};
}

bool ToggleSwitch::hitButton(const QPoint& pos) const {
    // The whole widget takes clicks, since the style's own check box area need not match the drawn
    // track.
    return rect().contains(pos);
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() takes the same path as the mouse, including the clicked signal that SettingsRow
        // listens to.
        click();
        return;
    }
    QCheckBox::keyPressEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const ThemeColors& c = AppTheme::current().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.setPen(on ? Qt::NoPen : QPen(c.outline, 2));
    painter.setBrush(on ? c.primary : c.surfaceContainerHigh);
    // When off, the track shrinks by half the 2-pixel pen, so the outline stays within the same
    // bounds as the filled track.
    painter.drawRoundedRect(on ? track : track.adjusted(1, 1, -1, -1), radius, radius);
    // At the fixed size of 52 by 32 the track is 48 by 28 with radius 14: the thumb is 20 wide and
    // centred at x 36 when on, 14 wide and centred at x 16 when off.
    const qreal thumb = on ? track.height() - 8 : track.height() - 14;
    const qreal cx = on ? track.right() - radius : track.left() + radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? c.onPrimary : c.outline);
    painter.drawEllipse(QPointF(cx, track.center().y()), thumb / 2, thumb / 2);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(c.primary, 1.5, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius + 2, radius + 2);
    }
}

}  // namespace qm
