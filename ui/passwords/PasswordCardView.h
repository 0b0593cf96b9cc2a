#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QTimer>

namespace qm {

class PasswordCardDelegate;

// The card flow: a wrapping, vertically scrolling list that lays out and
// paints only what its model and viewport need. Turns pointer and keyboard
// input into card gestures.
class PasswordCardView : public QListView {
    Q_OBJECT
public:
    static constexpr int longPressMs = 500;

    PasswordCardView(PasswordCardDelegate* delegate, QWidget* parent = nullptr);

    // The card's rectangle in viewport coordinates.
    QRect cardRect(int row) const;
    // Marks exactly these rows selected (what the page has selected).
    void setSelectedRows(const QList<int>& rows);

signals:
    void cardClicked(int row);
    void cardLongPressed(int row);
    void revealRequested(int row);
    void copyRequested(int row);
    // At a global position: where the pointer was, or the card's centre.
    void contextMenuRequested(int row, const QPoint& globalPos);
    void deleteRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    // Tabbing into the list lands on its first card.
    void focusInEvent(QFocusEvent* event) override;

private:
    void _openMenuForCurrent();

    PasswordCardDelegate* _delegate;
    QTimer _longPress;
    QPersistentModelIndex _pressed;
    QPoint _pressPos;
    bool _longPressFired = false;
};

}  // namespace qm
