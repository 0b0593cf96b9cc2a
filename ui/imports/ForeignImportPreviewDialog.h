#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace qm {

struct ForeignImportPlan;
class ForeignImportPreviewModel;

// Shows what an import from another app would add before anything is
// stored: the numbers, the items (kind, title, group) and the entries that
// will not come in, each with its reason. "确认导入" accepts; it is off when nothing would be added.
class ForeignImportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ForeignImportPreviewDialog(const ForeignImportPlan& plan, const QString& fileName,
                               QWidget* parent = nullptr);

    // "将新增 A 个密码、B 个验证器，跳过 C 个重复、D 个不支持，失败 E 个"
    static QString summaryText(const ForeignImportPlan& plan);

private:
    ForeignImportPreviewModel* _model;
    QTableView* _table;
    QLabel* _summary;
    QPlainTextEdit* _failures = nullptr;
    QPushButton* _confirm;
    QPushButton* _cancel;
    QToolButton* _close;
};

}  // namespace qm
