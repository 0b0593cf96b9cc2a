#pragma once

#include <QCoroTask>
#include <QDialog>
#include <functional>
#include <optional>

#include "core/backup/BackupInfo.h"

class QLabel;
class QPushButton;
class QToolButton;
class QStackedLayout;

namespace qm {

// Summary of a chosen backup file before anything changes: version,
// encryption, export time and size. "确认导入" only once the file was read.
class ImportConfirmDialog : public QDialog {
    Q_OBJECT
public:
    // Reads the summary of a file; nothing when it is not a backup.
    using InfoLoader = std::function<QCoro::Task<std::optional<BackupInfo>>(QString)>;

    ImportConfirmDialog(QString filePath, InfoLoader loader, QWidget* parent = nullptr);

    bool isLoading() const { return _loading; }
    const std::optional<BackupInfo>& info() const { return _info; }
    // "版本: 1.0" ... in display order; empty while loading or unreadable.
    QStringList rowTexts() const;
    QString errorText() const;

private:
    QCoro::Task<> _load(QString filePath, InfoLoader loader);
    void _show(const std::optional<BackupInfo>& info);

    bool _loading = true;
    std::optional<BackupInfo> _info;
    QStackedLayout* _body;
    QWidget* _rows;
    QLabel* _error;
    QList<QLabel*> _rowLabels;
    QPushButton* _confirm;
    QPushButton* _cancel;
    QToolButton* _close;
};

}  // namespace qm
