#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace qm {

// Where the backup went: the full path, selectable for copying.
class ExportSuccessDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExportSuccessDialog(const QString& filePath, QWidget* parent = nullptr);

private:
    QLabel* _path;
    QPushButton* _ok;
};

}  // namespace qm
