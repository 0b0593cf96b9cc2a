/*
 * Draws a report row as a rounded card with two lines of text, each cut with an ellipsis when too
 * long. sizeHint and paint share the same fonts and spacing constants; a change to one must be
 * made in the other, or the lines no longer fit the row.
 */
#include "ui/health/HealthRowDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/AppTheme.h"
#include "ui/health/HealthListModel.h"

namespace qm {

namespace {

constexpr int padX = 14;
constexpr int padY = 10;
constexpr int lineGap = 4;

QFont titleFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont findingsFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(13);
    return font;
}

}  // namespace

QSize HealthRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // One line of each font, the gap and the padding above and below. Line heights of 20 and 17
    // give 20 + 17 + 4 + 20 = 61.
    const int height = QFontMetrics(titleFont(option.font)).height() +
                       QFontMetrics(findingsFont(option.font)).height() + lineGap + 2 * padY;
    // As wide as the view gives: the title and findings are elided to fit.
    return {1, height};
}

void HealthRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const ThemeColors& c = AppTheme::current().colors;
    const QString text = index.data(Qt::DisplayRole).toString();
    // The display text is title, line break, findings. The title is taken from it with any isolate
    // marks it was given, while the findings have a role of their own.
    const QString title = text.section(QLatin1Char('\n'), 0, 0);
    const QString findings = index.data(HealthListModel::FindingsRole).toString();
    // The view paints its rows with the same painter, so pen, font and render hint must not carry
    // over to the next one.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The inset leaves a gap between cards and keeps the 1.5 px focus outline inside the row.
    const QRectF card = QRectF(option.rect).adjusted(2, 2, -2, -2);
    QPainterPath path;
    path.addRoundedRect(card, 10, 10);
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillPath(path, selected ? c.primaryContainer : QColor(Qt::white));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(c.primary, 1.5));
        painter->drawPath(path);
    }
    // Measured from the row and not from the card, so that it matches the padding counted in
    // sizeHint.
    const QRect inner = option.rect.adjusted(padX, padY, -padX, -padY);
    const QFont top = titleFont(option.font);
    const QFont bottom = findingsFont(option.font);
    const int titleHeight = QFontMetrics(top).height();
    painter->setFont(top);
    painter->setPen(selected ? c.onPrimaryContainer : c.onSurface);
    painter->drawText(QRect(inner.left(), inner.top(), inner.width(), titleHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(top).elidedText(title, Qt::ElideRight, inner.width()));
    painter->setFont(bottom);
    QColor findingsColor = c.warning.darker(135);
    painter->setPen(findingsColor);
    // With the row at y = 100 and a title 20 high, the title starts at 110 and the findings at 110
    // + 20 + 4 = 134.
    const int findingsTop = inner.top() + titleHeight + lineGap;
    painter->drawText(QRect(inner.left(), findingsTop, inner.width(), QFontMetrics(bottom).height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(bottom).elidedText(findings, Qt::ElideRight, inner.width()));
    painter->restore();
}

}  // namespace qm
