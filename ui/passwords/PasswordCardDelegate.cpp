/*
 * Draws a password card and answers which of its buttons lies under a point. buttonRect() is the
 * one source of button geometry: paint() draws from it, buttonAt() hit-tests with it, and
 * helpEvent() picks tooltips through buttonAt(), so a change there moves all of them together.
 * Both paint() and buttonAt() ask the page state for selection mode, in which the buttons neither
 * show nor react. Rendered icons are shared between cards through _icons.
 */
#include "ui/passwords/PasswordCardDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "core/models/PasswordEntryType.h"
#include "state/passwords/PasswordsPageState.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Icons.h"
#include "ui/passwords/PasswordListModel.h"
#include "ui/widgets/CardText.h"

namespace qm {

namespace {

constexpr int buttonSize = 30;
constexpr int tileSize = 40;
constexpr int padding = 12;

}  // namespace

// The page state is kept by reference and read on each paint and hit test, so it must outlive the
// delegate.
PasswordCardDelegate::PasswordCardDelegate(const PasswordsPageState& page, QObject* parent)
    : QStyledItemDelegate(parent), _page(page) {}

// The same size for each card, which the view's uniform item sizes rely on.
QSize PasswordCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {cardWidth, cardHeight};
}

// Placed from the right edge, centred vertically. QRect::right() is left + width - 1, so a 250 x
// 70 card at 0,0 gives copyLeft 249 - 8 - 30 = 211 and top 20, and the reveal button starts at 211
// - 2 - 30 = 179. Button::none gets an empty rectangle, which contains no point.
QRect PasswordCardDelegate::buttonRect(const QRect& card, Button button) {
    const int top = card.top() + (card.height() - buttonSize) / 2;
    const int copyLeft = card.right() - 8 - buttonSize;
    if (button == Button::copy) {
        return {copyLeft, top, buttonSize, buttonSize};
    }
    if (button == Button::reveal) {
        return {copyLeft - 2 - buttonSize, top, buttonSize, buttonSize};
    }
    return {};
}

QString PasswordCardDelegate::buttonText(Button button) {
    switch (button) {
        case Button::reveal:
            return tr("显示密码");
        case Button::copy:
            return tr("复制密码");
        case Button::none:
            break;
    }
    return {};
}

// The 2 pixels between the buttons belong to neither, so a point there counts as the card itself.
PasswordCardDelegate::Button PasswordCardDelegate::buttonAt(const QRect& card, const QPoint& point) const {
    if (_page.selectionMode()) {
        return Button::none;
    }
    for (Button button : {Button::reveal, Button::copy}) {
        if (buttonRect(card, button).contains(point)) {
            return button;
        }
    }
    return Button::none;
}

void PasswordCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const ThemeColors& colors = AppTheme::current().colors;
    const bool selected = index.data(PasswordListModel::SelectedRole).toBool();
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool focused = option.state & QStyle::State_HasFocus;
    const QRect card = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal borderWidth = selected ? 2.0 : 1.0;
    // A stroke is centred on its path, so the frame moves in by half the pen width (1.0 when
    // selected, 0.5 otherwise) to keep the border inside the card.
    const QRectF frame =
        QRectF(card).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(frame, 12, 12);
    painter->fillPath(path, hovered ? colors.surfaceContainer : colors.surface);
    painter->setPen(QPen(selected ? colors.primary : colors.outlineVariant, borderWidth));
    painter->drawPath(path);
    if (focused) {
        painter->setPen(QPen(colors.primary, 1.5, Qt::DashLine));
        painter->drawRoundedRect(QRectF(card).adjusted(3, 3, -3, -3), 10, 10);
    }

    const auto type = static_cast<PasswordEntryType>(index.data(PasswordListModel::TypeRole).toInt());
    const QRect tile(card.left() + padding, card.top() + (card.height() - tileSize) / 2, tileSize, tileSize);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 10, 10);
    painter->fillPath(tilePath, colors.primaryContainer);
    const qreal dpr = painter->device()->devicePixelRatioF();
    // The reference points into the _icons hash. Draw with it before the next _icon() call,
    // because an insert may move the entries.
    const QPixmap& icon = _icon(passwordEntryType::iconName(type), colors.primary, 22, dpr);
    painter->drawPixmap(tile.left() + (tileSize - 22) / 2, tile.top() + (tileSize - 22) / 2, icon);

    const bool showButtons = !_page.selectionMode();
    const int textLeft = tile.right() + 12;
    // For a 250 wide card at 0 the tile ends at 51 and the text starts at 63. With buttons it
    // stops at 179 - 6 = 173, leaving 110 pixels; in selection mode it runs to 249 - 12 = 237,
    // leaving 174.
    const int textRight = showButtons ? buttonRect(card, Button::reveal).left() - 6 : card.right() - padding;
    const int textWidth = std::max(0, textRight - textLeft);

    QFont titleFont = option.font;
    // pointSizeF() is -1 for a font sized in pixels; the title then falls back to 11 points.
    titleFont.setPointSizeF(option.font.pointSizeF() > 0 ? option.font.pointSizeF() + 0.5 : 11);
    titleFont.setWeight(QFont::DemiBold);
    const QFontMetrics titleMetrics(titleFont);
    QFont userFont = option.font;
    const QFontMetrics userMetrics(userFont);
    const int blockHeight = titleMetrics.height() + 2 + userMetrics.height();
    // Both lines are centred as one block: heights 18 and 16 make 36 with the gap, so on a 70 high
    // card the title starts at 17 and the user name at 37.
    const int top = card.top() + (card.height() - blockHeight) / 2;

    painter->setFont(titleFont);
    painter->setPen(colors.onSurface);
    painter->drawText(QRect(textLeft, top, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      cardTitle(titleMetrics, index.data(Qt::DisplayRole).toString(), textWidth));
    painter->setFont(userFont);
    painter->setPen(index.data(PasswordListModel::UnreadableRole).toBool() ? colors.error
                                                                           : colors.onSurfaceVariant);
    painter->drawText(QRect(textLeft, top + titleMetrics.height() + 2, textWidth, userMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      userMetrics.elidedText(index.data(PasswordListModel::UsernameRole).toString(),
                                             Qt::ElideRight, textWidth));

    if (showButtons) {
        // The option tells only that the card is hovered, not where, so the pointer is read here.
        // PasswordCardView repaints on mouse moves to keep this highlight current. Without a
        // widget, -1,-1 matches no button.
        const QPoint cursor = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
        for (Button button : {Button::reveal, Button::copy}) {
            const QRect area = buttonRect(card, button);
            if (hovered && area.contains(cursor)) {
                QPainterPath circle;
                circle.addEllipse(area);
                painter->fillPath(circle, colors.surfaceContainerHigh);
            }
            const QPixmap& glyph =
                _icon(button == Button::reveal ? QStringLiteral("eye") : QStringLiteral("copy"),
                      colors.onSurfaceVariant, 18, dpr);
            painter->drawPixmap(area.left() + (buttonSize - 18) / 2, area.top() + (buttonSize - 18) / 2,
                                glyph);
        }
    }
    painter->restore();
}

// Paint is const, hence the mutable cache; a pixmap is rendered only when its key is missing.
const QPixmap& PasswordCardDelegate::_icon(const QString& name, const QColor& color, int size,
                                           qreal dpr) const {
    // Each input that changes the pixels must be in the key, as in "eye|#ff202020|18|2". The
    // colour includes alpha, and the ratio keeps screens of different density apart.
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(dpr);
    auto it = _icons.find(key);
    if (it == _icons.end()) {
        it = _icons.insert(key, Icons::pixmap(name, color, size, dpr));
    }
    return *it;
}

bool PasswordCardDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        const Button button = buttonAt(option.rect, event->pos());
        if (button != Button::none) {
            QToolTip::showText(event->globalPos(), buttonText(button), view);
            return true;
        }
    }
    // Points outside the buttons get the default item tooltip handling.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

}  // namespace qm
