/*
 * Presents a PasswordListIndex to Qt views as a flat list, filtered and sorted by what the page
 * state holds. _rows keeps positions in the index, not entries, so a read goes from row through
 * _rows to _index. setIndex() and refresh() rebuild _rows, while selectionChanged() only announces
 * that one role changed.
 */
#include "ui/passwords/PasswordListModel.h"

#include "state/foundation/UnreadableRecords.h"
#include "state/passwords/PasswordsPageState.h"
#include "ui/widgets/CardText.h"

namespace qm {

PasswordListModel::PasswordListModel(const PasswordsPageState& page, QObject* parent)
    : QAbstractListModel(parent), _page(page) {}

// A null index becomes an empty one, so the other methods can use _index without a check.
void PasswordListModel::setIndex(std::shared_ptr<const PasswordListIndex> index) {
    _index = index ? std::move(index) : std::make_shared<const PasswordListIndex>();
    refresh();
}

void PasswordListModel::refresh() {
    beginResetModel();
    _rows = _index->visible(_page.searchText(), _page.sortOrder());
    endResetModel();
}

// The guard matters: with no rows the last index would be row -1.
void PasswordListModel::selectionChanged() {
    if (!_rows.empty()) {
        emit dataChanged(index(0), index(static_cast<int>(_rows.size()) - 1), {SelectedRole});
    }
}

int PasswordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

// The row is not checked and must be below rowCount(). The reference belongs to the current index,
// so copy the entry before anything that may call setIndex().
const PasswordEntry& PasswordListModel::entryAt(int row) const {
    return _index->entry(_rows[static_cast<size_t>(row)]);
}

std::vector<PasswordEntry> PasswordListModel::shownEntries() const {
    std::vector<PasswordEntry> shown;
    shown.reserve(_rows.size());
    for (int row : _rows) {
        shown.push_back(_index->entry(row));
    }
    return shown;
}

QVariant PasswordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const PasswordEntry& entry = entryAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return entry.title;
        case Qt::ToolTipRole:
            return cardToolTip(entry.title, entry.unreadable ? unreadableRecords::mark() : entry.username);
        case Qt::AccessibleDescriptionRole:
        case UsernameRole:
            return entry.unreadable ? unreadableRecords::mark() : entry.username;
        case UnreadableRole:
            return entry.unreadable;
        case TypeRole:
            return static_cast<int>(entry.type);
        case IdRole:
            return entry.id;
        case SelectedRole:
            return _page.isSelected(entry.id);
        default:
            return {};
    }
}

}  // namespace qm
