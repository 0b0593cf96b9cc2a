/*
 * Builds the one-line summary of an import; the success flag alone picks the short form, without a
 * look at the failure counts.
 */
#include "core/storage/ImportResult.h"

#include <QCoreApplication>

namespace qm {

QString ImportResult::displayText() const {
    const QString counts = QCoreApplication::translate("ImportResult", "%1 个密码、%2 个分组、%3 个 TOTP")
                               .arg(importedPasswords)
                               .arg(importedGroups)
                               .arg(importedTotp);
    if (success) {
        return QCoreApplication::translate("ImportResult", "导入成功: %1").arg(counts);
    }
    // With success false, one saved item is enough for the partial wording: 2 passwords saved and
    // 1 group rejected reads as partial, 0 saved and 1 rejected as failed.
    const QString text =
        importedAny() ? QCoreApplication::translate(
                            "ImportResult", "部分导入: 已导入 %1；失败 %2 项（密码 %3、分组 %4、TOTP %5）")
                      : QCoreApplication::translate(
                            "ImportResult", "导入失败: 已导入 %1；失败 %2 项（密码 %3、分组 %4、TOTP %5）");
    return text.arg(counts, QString::number(failedTotal()), QString::number(failedPasswords),
                    QString::number(failedGroups), QString::number(failedTotp));
}

}  // namespace qm
