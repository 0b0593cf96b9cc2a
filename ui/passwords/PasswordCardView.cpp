#include "ui/passwords/PasswordCardView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/passwords/PasswordCardDelegate.h"

namespace qm {

PasswordCardView::PasswordCardView(PasswordCardDelegate* delegate, QWidget* parent)
    : QListView(parent), _delegate(delegate) {
    setObjectName(QStringLiteral("qmPasswordCards"));
    setAccessibleName(tr("密码列表"));
    setItemDelegate(delegate);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    // Cards are placed a few hundred at a time, the rest in the next turns of
    // the event loop: a search or sort over a large vault shows its first
    // screen at once instead of placing every card first.
    setLayoutMode(QListView::Batched);
    setBatchSize(300);
    // Half the gap around every card: cards stand a full gap apart.
    setSpacing(PasswordCardDelegate::gap / 2);
    // The page owns the selection; the view mirrors it (setSelectedRows) so
    // screen readers hear which cards are selected, and never changes it itself.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_Hover);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    _longPress.setSingleShot(true);
    _longPress.setInterval(longPressMs);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        if (_pressed.isValid()) {
            _longPressFired = true;
            emit cardLongPressed(_pressed.row());
        }
    });
}

QRect PasswordCardView::cardRect(int row) const {
    return visualRect(model()->index(row, 0));
}

void PasswordCardView::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
    _longPressFired = false;
    _pressed = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        return;
    }
    _pressed = index;
    _pressPos = event->position().toPoint();
    // The card buttons act on release; only the card itself can be long-pressed.
    if (_delegate->buttonAt(visualRect(index), _pressPos) == PasswordCardDelegate::Button::none) {
        _longPress.start();
    }
}

void PasswordCardView::mouseMoveEvent(QMouseEvent* event) {
    if (_longPress.isActive() && (event->position().toPoint() - _pressPos).manhattanLength() > 8) {
        _longPress.stop();
    }
    QListView::mouseMoveEvent(event);
    viewport()->update();  // hover highlight of the card buttons
}

void PasswordCardView::mouseReleaseEvent(QMouseEvent* event) {
    _longPress.stop();
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !_pressed.isValid() || _longPressFired) {
        _pressed = QPersistentModelIndex();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    const QPersistentModelIndex pressed = _pressed;
    _pressed = QPersistentModelIndex();
    if (index != pressed) {
        return;
    }
    switch (_delegate->buttonAt(visualRect(index), event->position().toPoint())) {
        case PasswordCardDelegate::Button::reveal:
            emit revealRequested(index.row());
            break;
        case PasswordCardDelegate::Button::copy:
            emit copyRequested(index.row());
            break;
        case PasswordCardDelegate::Button::none:
            emit cardClicked(index.row());
            break;
    }
}

void PasswordCardView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second click is a click of its own (toggles again in selection mode).
    mousePressEvent(event);
}

void PasswordCardView::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex index = indexAt(event->pos());
        if (index.isValid()) {
            setCurrentIndex(index);
            emit contextMenuRequested(index.row(), event->globalPos());
        }
        return;
    }
    _openMenuForCurrent();
}

void PasswordCardView::_openMenuForCurrent() {
    const QModelIndex index = currentIndex();
    if (index.isValid()) {
        emit contextMenuRequested(index.row(), viewport()->mapToGlobal(visualRect(index).center()));
    }
}

QItemSelectionModel::SelectionFlags PasswordCardView::selectionCommand(const QModelIndex&,
                                                                       const QEvent*) const {
    return QItemSelectionModel::NoUpdate;
}

void PasswordCardView::setSelectedRows(const QList<int>& rows) {
    QItemSelection selection;
    for (int row : rows) {
        const QModelIndex index = model()->index(row, 0);
        selection.select(index, index);
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void PasswordCardView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // The card's password, never the view's own copy of its display text.
    if (event->matches(QKeySequence::Copy)) {
        if (current.isValid()) {
            emit copyRequested(current.row());
        }
        return;
    }
    // Selecting belongs to the page (its "全选"), not to the view's mirror.
    if (event->matches(QKeySequence::SelectAll)) {
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (current.isValid()) {
                emit cardClicked(current.row());
                return;
            }
            break;
        case Qt::Key_Space:
            if (current.isValid() && event->modifiers() == Qt::NoModifier) {
                emit cardClicked(current.row());
                return;
            }
            break;
        case Qt::Key_Delete:
            emit deleteRequested();
            return;
        case Qt::Key_F10:
            if (event->modifiers() == Qt::ShiftModifier) {
                _openMenuForCurrent();
                return;
            }
            break;
        case Qt::Key_Menu:
            _openMenuForCurrent();
            return;
        default:
            break;
    }
    QListView::keyPressEvent(event);
}

void PasswordCardView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model() != nullptr && model()->rowCount() > 0) {
        setCurrentIndex(model()->index(0, 0));
    }
}

}  // namespace qm
