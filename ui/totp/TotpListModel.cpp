/*
 * Serves the authenticator entries to a Qt view, one row per entry, working out each role's value
 * on request from the stored entry. Replacing the list resets the whole model, while moving the
 * highlight signals just the affected rows. The highlight is kept as an id, not a row, so it still
 * fits after a reset.
 */
#include "ui/totp/TotpListModel.h"

#include "state/foundation/UnreadableRecords.h"
#include "ui/foundation/PlainText.h"
#include "ui/totp/TotpDisplay.h"
#include "ui/widgets/CardText.h"

namespace qm {

TotpListModel::TotpListModel(QObject* parent) : QAbstractListModel(parent) {}

void TotpListModel::setEntries(TotpEntryList entries) {
    beginResetModel();
    _entries = std::move(entries);
    endResetModel();
}

const TotpEntry* TotpListModel::entryAt(int row) const {
    // The pointer leads into _entries, so it must not be kept across setEntries.
    return row >= 0 && row < int(_entries.size()) ? &_entries[size_t(row)] : nullptr;
}

int TotpListModel::_rowOf(const QString& id) const {
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].id == id) {
            return int(i);
        }
    }
    return -1;
}

void TotpListModel::setHighlightedId(const QString& id) {
    if (id == _highlighted) {
        return;
    }
    // Looked up before the id changes; an id no entry has gives -1 and is skipped below.
    const int before = _rowOf(_highlighted);
    _highlighted = id;
    for (const int row : {before, _rowOf(id)}) {
        if (row >= 0) {
            emit dataChanged(index(row), index(row), {HighlightedRole});
        }
    }
}

int TotpListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant TotpListModel::data(const QModelIndex& index, int role) const {
    const TotpEntry* entry = entryAt(index.row());
    if (!index.isValid() || entry == nullptr) {
        return {};
    }
    const QString second = entry->unreadable ? unreadableRecords::mark() : entry->account;
    switch (role) {
        case Qt::DisplayRole:
            return TotpDisplay::title(*entry);
        case Qt::AccessibleTextRole:
            return isolated(TotpDisplay::title(*entry)) + QStringLiteral(", ") + isolated(second);
        case Qt::ToolTipRole:
            return cardToolTip(TotpDisplay::title(*entry), second);
        case AccountRole:
            return second;
        case UnreadableRole:
            return entry->unreadable;
        case TileRole:
            return TotpDisplay::tileText(*entry);
        case IdRole:
            return entry->id;
        case HighlightedRole:
            // The empty check keeps an entry with an empty id from lighting up while nothing is
            // highlighted.
            return !_highlighted.isEmpty() && entry->id == _highlighted;
        default:
            return {};
    }
}

}  // namespace qm
