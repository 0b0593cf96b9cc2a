/*
 * Paints a named icon, centred on an optional rounded tile, in a widget of fixed square size. The
 * colours are functions called at each paint, so a repaint is enough to pick up a changed theme.
 */
#include "ui/widgets/IconLabel.h"

#include <QPainter>

#include "ui/foundation/Icons.h"

namespace qm {

IconLabel::IconLabel(QString name, int iconSize, ColorFn color, QWidget* parent)
    : QWidget(parent), _name(std::move(name)), _iconSize(iconSize), _color(std::move(color)) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

void IconLabel::setIconName(const QString& name) {
    _name = name;
    update();
}

void IconLabel::setTile(int size, int radius, ColorFn color) {
    _tileSize = size;
    _tileRadius = radius;
    _tileColor = std::move(color);
    setFixedSize(sizeHint());
    // Needed besides the resize: when only radius or colour changes, the size stays the same and
    // would cause no repaint.
    update();
}

QSize IconLabel::sizeHint() const {
    // An icon of 22 on a tile of 40 gives a side of 40, and the icon is drawn at (40 - 22) / 2 =
    // 9.
    const int side = std::max(_iconSize, _tileSize);
    return {side, side};
}

void IconLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Calling an empty std::function throws, so the tile needs its colour as well as a size. The
    // icon's colour function is called without such a test and has to be set.
    if (_tileSize > 0 && _tileColor) {
        const QRectF tile((width() - _tileSize) / 2.0, (height() - _tileSize) / 2.0, _tileSize, _tileSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_tileColor());
        painter.drawRoundedRect(tile, _tileRadius, _tileRadius);
    }
    const QPixmap pixmap = Icons::pixmap(_name, _color(), _iconSize, devicePixelRatioF());
    painter.drawPixmap((width() - _iconSize) / 2, (height() - _iconSize) / 2, pixmap);
}

}  // namespace qm
