#pragma once

#include <QDialog>

#include "core/import/ForeignExport.h"

class QComboBox;
class QPushButton;

namespace qm {

// A choice among other apps' formats with a title and a message: "选择文件格式"
// when an import's file was not recognised, "导出到其他应用" (the message a
// warning, in red) for a plain export. The message is plain text. Accepted
// with a format by "继续", rejected by "取消" or Escape.
class ForeignFormatDialog : public QDialog {
    Q_OBJECT
public:
    ForeignFormatDialog(const QString& title, const QString& message,
                        const std::vector<ForeignFormat>& formats, bool warning, QWidget* parent = nullptr);

    ForeignFormat format() const;

private:
    QComboBox* _formats;
    QPushButton* _continue;
    QPushButton* _cancel;
};

}  // namespace qm
