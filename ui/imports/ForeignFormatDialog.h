#pragma once

#include <QDialog>

#include "core/import/ForeignExport.h"

class QComboBox;
class QPushButton;

namespace qm {

// "选择文件格式": asked when a file's format was not recognised, so the
// person can name the app that wrote it. Accepted with a format by "继续",
// rejected by "取消" or Escape.
class ForeignFormatDialog : public QDialog {
    Q_OBJECT
public:
    explicit ForeignFormatDialog(const QString& fileName, QWidget* parent = nullptr);

    ForeignFormat format() const;
    QComboBox* formatBox() const { return _formats; }
    QPushButton* continueButton() const { return _continue; }
    QPushButton* cancelButton() const { return _cancel; }

private:
    QComboBox* _formats;
    QPushButton* _continue;
    QPushButton* _cancel;
};

}  // namespace qm
