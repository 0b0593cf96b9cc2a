/*
 * Draws each card straight from option.rect and the roles of TotpListModel. paint() works back to
 * front: the rounded background, the letter tile at the left, then title and account in the space
 * that remains, both given the same width limit. sizeHint() returns a fixed size whatever the
 * entry holds, so long text is shortened instead of widening the card.
 */
#include "ui/totp/TotpCardDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/AppTheme.h"
#include "ui/totp/TotpListModel.h"
#include "ui/widgets/CardText.h"

namespace qm {

void TotpCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::current().colors;
    // This comes from the model, not from the view's selection state. It wins over hover for the
    // fill, while focus alone changes just the outline.
    const bool highlighted = index.data(TotpListModel::HighlightedRole).toBool();
    const bool focused = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The view goes on using this painter for other items, so pen, brush, font and render hint
    // must be put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // Half a pixel inwards puts a one-pixel outline on pixel centres, which keeps it sharp and
    // inside the item.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor background = highlighted ? c.primaryContainer : QColor(Qt::white);
    if (hovered && !highlighted) {
        background = c.surfaceContainer;
    }
    painter->setPen(
        QPen(highlighted || focused ? c.primary : c.outlineVariant, highlighted || focused ? 1.5 : 1));
    painter->setBrush(background);
    painter->drawRoundedRect(card, 12, 12);

    const int tile = 40;
    // In a 70-pixel row starting at 0, center().y() is 34, so the tile starts at 34 - 20 + 1 = 15
    // and leaves 15 pixels above and below.
    const QRect tileRect(option.rect.left() + 14, option.rect.center().y() - tile / 2 + 1, tile, tile);
    painter->setPen(Qt::NoPen);
    painter->setBrush(highlighted ? QColor(Qt::white) : c.primaryContainer);
    painter->drawRoundedRect(tileRect, 10, 10);
    QFont tileFont = option.font;
    tileFont.setPixelSize(18);
    tileFont.setWeight(QFont::Bold);
    painter->setFont(tileFont);
    painter->setPen(c.primary);
    painter->drawText(tileRect, Qt::AlignCenter, index.data(TotpListModel::TileRole).toString());

    // For a 250-pixel card at x 0 the tile ends at 53, the text starts at 65 and gets 249 - 14 -
    // 65 = 170 pixels.
    const int textLeft = tileRect.right() + 12;
    const int textWidth = option.rect.right() - 14 - textLeft;
    QFont titleFont = option.font;
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::Bold);
    QFont accountFont = option.font;
    accountFont.setPixelSize(13);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics accountMetrics(accountFont);
    const int textTop =
        option.rect.center().y() - (titleMetrics.height() + accountMetrics.height() + 2) / 2 + 1;
    painter->setFont(titleFont);
    painter->setPen(c.onSurface);
    painter->drawText(QRect(textLeft, textTop, textWidth, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      cardTitle(titleMetrics, index.data(Qt::DisplayRole).toString(), textWidth));
    painter->setFont(accountFont);
    painter->setPen(index.data(TotpListModel::UnreadableRole).toBool() ? c.error : c.onSurfaceVariant);
    painter->drawText(
        QRect(textLeft, textTop + titleMetrics.height() + 2, textWidth, accountMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        accountMetrics.elidedText(index.data(TotpListModel::AccountRole).toString(), Qt::ElideRight,
                                  textWidth));
    painter->restore();
}

QSize TotpCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {cardWidth, cardHeight};
}

}  // namespace qm
