#pragma once

#include <QComboBox>

#include "support/Pages.h"

namespace qm::testing {

// The choice of a format for a file that was not recognised (or for an export).
struct ForeignFormatPage {
    const QWidget* dialog;

    QComboBox* formatBox() const { return controlNamed<QComboBox>(dialog, QStringLiteral("文件格式")); }
    QPushButton* continueButton() const { return buttonNamed(dialog, QStringLiteral("继续")); }
};

}  // namespace qm::testing
