#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <vector>

namespace qm {

struct ForeignImportPlan;

// What an import will add, one row per item: kind, title, group ("—" for
// none), the same lines the command line's preview prints.
class ForeignImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kindColumn, titleColumn, groupColumn, columnCount_ };

    explicit ForeignImportPreviewModel(const ForeignImportPlan& plan, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<QStringList> _rows;
};

}  // namespace qm
