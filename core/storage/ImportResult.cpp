#include "core/storage/ImportResult.h"

namespace qm {

QString ImportResult::displayText() const {
    const QString counts = QString::number(importedPasswords) + QStringLiteral(" 个密码、") +
                           QString::number(importedGroups) + QStringLiteral(" 个分组、") +
                           QString::number(importedTotp) + QStringLiteral(" 个 TOTP");
    if (success) {
        return QStringLiteral("导入成功: ") + counts;
    }
    return (importedAny() ? QStringLiteral("部分导入") : QStringLiteral("导入失败")) +
           QStringLiteral(": 已导入 ") + counts + QStringLiteral("；失败 ") + QString::number(failedTotal()) +
           QStringLiteral(" 项（密码 ") + QString::number(failedPasswords) + QStringLiteral("、分组 ") +
           QString::number(failedGroups) + QStringLiteral("、TOTP ") + QString::number(failedTotp) +
           QStringLiteral("）");
}

}  // namespace qm
