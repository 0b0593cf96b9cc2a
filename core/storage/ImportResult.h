#pragma once

#include <QString>

namespace qm {

// Outcome of merging a vault document into the store: how many items of each
// kind were saved and how many were rejected.
struct ImportResult {
    bool success = true;  // no item failed
    int importedPasswords = 0;
    int importedGroups = 0;
    int importedTotp = 0;
    int failedPasswords = 0;
    int failedGroups = 0;
    int failedTotp = 0;

    int failedTotal() const { return failedPasswords + failedGroups + failedTotp; }
    bool importedAny() const { return importedPasswords + importedGroups + importedTotp > 0; }

    // "导入成功: 3 个密码、1 个分组、0 个 TOTP", or for a partial or failed
    // import "部分导入: 已导入 …；失败 1 项（密码 0、分组 1、TOTP 0）".
    QString displayText() const;
};

}  // namespace qm
