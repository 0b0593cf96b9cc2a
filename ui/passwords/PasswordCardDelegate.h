#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace qm {

class PasswordsPageState;

// Paints one password card: type tile, title and user name (elided), and
// outside selection mode the reveal and copy buttons.
class PasswordCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int cardWidth = 250;
    static constexpr int cardHeight = 70;
    static constexpr int gap = 10;

    enum class Button { none, reveal, copy };

    explicit PasswordCardDelegate(const PasswordsPageState& page, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Which card button lies under the point (card coordinates as in option.rect).
    Button buttonAt(const QRect& card, const QPoint& point) const;
    static QRect buttonRect(const QRect& card, Button button);
    static QString buttonText(Button button);

private:
    // Icons are rendered from SVG once per name, colour and pixel ratio, not per card.
    const QPixmap& _icon(const QString& name, const QColor& color, int size, qreal dpr) const;

    const PasswordsPageState& _page;
    mutable QHash<QString, QPixmap> _icons;
};

}  // namespace qm
