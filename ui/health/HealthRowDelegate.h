#pragma once

#include <QStyledItemDelegate>

namespace qm {

// Paints one row of the health report: the item's title in bold and, below
// it, what was found in the warning colour.
class HealthRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace qm
