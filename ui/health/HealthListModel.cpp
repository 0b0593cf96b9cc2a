/*
 * Presents the findings of a report as list rows without keeping a copy. Calls read the report
 * directly, so it must outlive the model, and refresh() has to follow its changes for views to
 * notice.
 */
#include "ui/health/HealthListModel.h"

#include "state/health/HealthReport.h"
#include "ui/foundation/PlainText.h"

namespace qm {

HealthListModel::HealthListModel(const HealthReport& report, QObject* parent)
    : QAbstractListModel(parent), _report(report) {}

int HealthListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_report.findings().size());
}

QVariant HealthListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const HealthFinding& finding = _report.findings()[std::size_t(index.row())];
    const QString findings = finding.descriptions().join(tr("；"));
    switch (role) {
        // HealthRowDelegate cuts the title off at the first line break, so title and findings must
        // stay in this order.
        case Qt::DisplayRole:
            return isolated(finding.title) + QLatin1Char('\n') + findings;
        case Qt::AccessibleTextRole:
            return isolated(finding.title) + tr("：") + findings;
        case Qt::ToolTipRole:
            return plainToolTip(findings);
        case FindingsRole:
            return findings;
        case IdRole:
            return finding.id;
        default:
            return {};
    }
}

QString HealthListModel::idAt(int row) const {
    // Row -1, which an invalid index gives, yields an empty id; the dialog reads that as nothing
    // chosen.
    return row >= 0 && row < rowCount() ? _report.findings()[std::size_t(row)].id : QString();
}

void HealthListModel::refresh() {
    // A full reset makes views forget their current row, so the caller has to restore it.
    beginResetModel();
    endResetModel();
}

}  // namespace qm
