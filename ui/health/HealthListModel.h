#pragma once

#include <QAbstractListModel>

namespace qm {

class HealthReport;

// The items of the health report, one row each: the item's title and, below
// it, what needs attention ("强度约 31 位；与 2 个项目共用此密码").
class HealthListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, FindingsRole };

    explicit HealthListModel(const HealthReport& report, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QString idAt(int row) const;

    // Takes the report's current findings.
    void refresh();

private:
    const HealthReport& _report;
};

}  // namespace qm
