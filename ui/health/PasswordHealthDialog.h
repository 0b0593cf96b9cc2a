#pragma once

#include <QCoroTask>
#include <QDialog>
#include <optional>

#include "core/models/PasswordEntry.h"

class QLabel;
class QListView;
class QPushButton;
class QToolButton;

namespace qm {

class HealthListModel;
class HealthReport;
class Registry;

// "密码健康": the items whose password is weak, reused, old or breached, with
// what was found about each. The report is worked out when the dialog opens.
// "编辑" closes it with editResult and the chosen item (the passwords page
// opens its form); "忽略" leaves the item out from now on.
class PasswordHealthDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int editResult = 2;

    explicit PasswordHealthDialog(Registry& registry, QWidget* parent = nullptr);

    HealthReport& report() const { return *_report; }
    // The item "编辑" was pressed for.
    std::optional<PasswordEntry> chosenEntry() const { return _chosen; }

    void editCurrent();
    QCoro::Task<> ignoreCurrent();
    QCoro::Task<> pickBreachFile();

private:
    void _show();
    QString _currentId() const;

    HealthReport* _report;
    HealthListModel* _model;
    QListView* _list;
    QLabel* _status;
    QLabel* _breach;
    QPushButton* _pickBreach;
    QPushButton* _edit;
    QPushButton* _ignore;
    QPushButton* _closeButton;
    QToolButton* _close;
    std::optional<PasswordEntry> _chosen;
};

}  // namespace qm
