/*
 * Turns the plan's tab-separated preview lines into a read-only table of three columns. The lines
 * are split once in the constructor and the rows stay fixed from then on, so no change signals are
 * needed and data() only looks up stored cells.
 */
#include "ui/imports/ForeignImportPreviewModel.h"

#include "state/imports/ForeignImportPlan.h"

namespace qm {

ForeignImportPreviewModel::ForeignImportPreviewModel(const ForeignImportPlan& plan, QObject* parent)
    : QAbstractTableModel(parent) {
    for (const QString& line : plan.previewLines()) {
        // With K, A, B and G separated by tabs, the kind is K, the group G and the title A and B
        // with their tab put back. A line needs at least one tab, because takeLast must not run on
        // an empty list.
        QStringList parts = line.split(QLatin1Char('\t'));
        // A title may hold tabs of its own: the kind is first, the group last.
        const QString kind = parts.takeFirst();
        const QString group = parts.takeLast();
        _rows.push_back({kind, parts.join(QLatin1Char('\t')), group});
    }
}

int ForeignImportPreviewModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

int ForeignImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columnCount_;
}

QVariant ForeignImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount_) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // Works because the constructor stores the cells in the order of the Column enum.
        return _rows[std::size_t(index.row())][index.column()];
    }
    return {};
}

QVariant ForeignImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case kindColumn:
            return tr("类型");
        case titleColumn:
            return tr("名称");
        case groupColumn:
            return tr("分组");
        default:
            return {};
    }
}

}  // namespace qm
