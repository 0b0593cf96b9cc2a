/*
 * Presents a list of deleted records to a view as a flat, read-only table. The list is only
 * replaced whole, and cell lookups as well as outside callers reach a record through one
 * bounds-checked accessor. Column numbers come from the enum in the header, whose last entry
 * serves as the column count.
 */
#include "ui/recyclebin/RecycleBinModel.h"

namespace qm {

RecycleBinModel::RecycleBinModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecycleBinModel::setItems(RecycleBinItems items) {
    // The reset makes attached views drop their current row, and pointers that itemAt handed out
    // earlier must not be used afterwards.
    beginResetModel();
    _items = std::move(items);
    endResetModel();
}

// An invalid index has row -1, so callers may pass currentIndex().row() unchecked and get null.
const RecycleBin::Item* RecycleBinModel::itemAt(int row) const {
    return row >= 0 && row < int(_items.size()) ? &_items[std::size_t(row)] : nullptr;
}

int RecycleBinModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows have no children here.
    return parent.isValid() ? 0 : int(_items.size());
}

int RecycleBinModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant RecycleBinModel::data(const QModelIndex& index, int role) const {
    const RecycleBin::Item* item = itemAt(index.row());
    if (!item || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) {
        return {};
    }
    switch (index.column()) {
        case kindColumn:
            return item->kind == RecycleBin::Kind::password ? tr("密码") : tr("验证器");
        case nameColumn:
            return item->name;
        case detailColumn:
            return item->detail;
        case deletedAtColumn:
            return item->deletedAt.dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        default:
            return {};
    }
}

QVariant RecycleBinModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case kindColumn:
            return tr("类型");
        case nameColumn:
            return tr("名称");
        case detailColumn:
            return tr("账户");
        case deletedAtColumn:
            return tr("删除时间");
        default:
            return {};
    }
}

}  // namespace qm
