#pragma once

#include <QAbstractTableModel>

#include "state/recyclebin/RecycleBinNotifier.h"

namespace qm {

// The records of the recycle bin as table rows: kind, name, account, time of
// deletion. Names and accounts are shown as plain text.
class RecycleBinModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kindColumn, nameColumn, detailColumn, deletedAtColumn, columnCount_ };

    explicit RecycleBinModel(QObject* parent = nullptr);

    void setItems(RecycleBinItems items);
    const RecycleBin::Item* itemAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RecycleBinItems _items;
};

}  // namespace qm
