/*
 * Paints one side bar entry by hand on top of QAbstractButton, which supplies the click and
 * keyboard handling. A single number between 0 and 1, _selection, sets the strength of the fill,
 * border, icon colour, tile and dot, so a change of selection is a fade: setSelected starts the
 * animation, each tick stores the value and asks for a repaint, and paintEvent only reads state.
 * Hover and collapse changes skip the animation and just repaint.
 */
#include "ui/home/NavigationMenu.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"

namespace qm {

namespace {
const QColor accent(0xFF004878);
const QColor idle(0xFF8E949E);

// Blends channel by channel in a straight line: t = 0 gives a, t = 1 gives b. t must stay within
// 0..1, or fromRgbF gets channels out of range.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t,
                            a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}
}  // namespace

NavigationMenu::NavigationMenu(std::function<void()> onTap, QString icon, QString label, bool selected,
                               bool collapsed, QWidget* parent)
    : QAbstractButton(parent),
      _icon(std::move(icon)),
      _label(std::move(label)),
      _selected(selected),
      _collapsed(collapsed),
      _selection(selected ? 1.0 : 0.0) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(_label);
    setAccessibleName(_label);
    // Tab can focus the item but a mouse click does not, so clicking leaves no focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setFixedHeight(48);
    _animation.setDuration(200);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _selection = value.toReal();
        update();
    });
    // Calling an empty std::function throws, so the click is only connected when there is
    // something to run.
    if (onTap) {
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    }
}

void NavigationMenu::setSelected(bool selected) {
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    _animation.stop();
    // Starts from the strength reached so far: an item deselected at 0.4 fades from 0.4 to 0
    // instead of jumping to 1 first.
    _animation.setStartValue(_selection);
    _animation.setEndValue(selected ? 1.0 : 0.0);
    _animation.start();
}

void NavigationMenu::setCollapsed(bool collapsed) {
    _collapsed = collapsed;
    update();
}

QSize NavigationMenu::sizeHint() const {
    // Both widths are 16 less than the side bar's own 72 and 170 in HomeScreen.
    return {_collapsed ? 56 : 154, 48};
}

void NavigationMenu::enterEvent(QEnterEvent*) {
    _hovered = true;
    update();
}

void NavigationMenu::leaveEvent(QEvent*) {
    _hovered = false;
    update();
}

void NavigationMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the strokes: the 2 px focus ring reaches 1 px outside the box and
    // would be clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 2.5, -1.5, -2.5);
    QColor fill = accent;
    // Selection and hover add up: a selected item under the mouse gets 0.08 + 0.04 = 0.12.
    fill.setAlphaF(0.08 * _selection + (_hovered ? 0.04 : 0.0));
    QColor border = accent;
    border.setAlphaF(0.45 * _selection);
    p.setPen(_selection > 0.01 ? QPen(border, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, 12, 12);
    if (hasFocus()) {
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 12, 12);
    }

    const QColor fg = mix(idle, accent, _selection);
    const int iconSize = 22;
    if (_collapsed) {
        p.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2,
                     Icons::pixmap(_icon, fg, iconSize, devicePixelRatioF()));
        return;
    }
    const QRectF tile(box.left() + 8, (height() - 32) / 2.0, 32, 32);
    QColor tileColor = accent;
    tileColor.setAlphaF(0.12 * _selection);
    p.setPen(Qt::NoPen);
    p.setBrush(tileColor);
    p.drawRoundedRect(tile, 9, 9);
    p.drawPixmap(QPointF(tile.center().x() - iconSize / 2.0, tile.center().y() - iconSize / 2.0),
                 Icons::pixmap(_icon, fg, iconSize, devicePixelRatioF()));

    QFont f = font();
    f.setPixelSize(14);
    // Weight and text colour follow _selected and switch at once, unlike the parts that fade with
    // _selection.
    f.setWeight(_selected ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(_selected ? accent : mix(idle, QColor(0xFF5B616D), 0.6));
    const qreal textLeft = tile.right() + 12;
    // The 18 px at the right are kept free for the dot, whether or not it is drawn, so the label
    // is not elided differently on selection. At width 154 the text runs from 53.5 to 134.5 and
    // the dot from 139.5.
    const qreal textRight = box.right() - 18;
    const QString text = QFontMetrics(f).elidedText(_label, Qt::ElideRight, int(textRight - textLeft));
    p.drawText(QRectF(textLeft, 0, textRight - textLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    if (_selection > 0.01) {
        QColor dot = accent;
        dot.setAlphaF(_selection);
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        p.drawEllipse(QPointF(box.right() - 10, box.center().y()), 3, 3);
    }
}

}  // namespace qm
