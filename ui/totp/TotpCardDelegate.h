#pragma once

#include <QStyledItemDelegate>

namespace qm {

// Paints one authenticator card: letter tile, bold title and account, both
// cut with an ellipsis; the card of the entry in the panel is tinted and
// outlined in the primary colour.
class TotpCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int cardWidth = 250;
    static constexpr int cardHeight = 70;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace qm
