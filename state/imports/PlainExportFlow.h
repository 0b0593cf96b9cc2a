#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QString>

#include "core/import/ForeignExport.h"
#include "crypto/SecureBytes.h"

namespace qm {

class StorageService;

inline QString plainExportWarning() {
    return QCoreApplication::translate(
        "PlainExportFlow",
        "导出的文件未加密：任何拿到它的人都能读到全部密码和验证器密钥，导入其他应用后请立即删除");
}

// Writes the vault unencrypted for another password manager (keepassxcCsv or
// bitwardenJson): every item opened with the vault key, into a new
// owner-only (0600) file outside the data directory; an existing file or
// link is never replaced. Raises, writing nothing, when an item's secret does
// not open, the place is refused or the file cannot be written. Returns the
// written path. The caller has verified the master password.
QCoro::Task<QString> exportForOtherApp(StorageService& storage, SecureBytes vaultKey, QString path,
                                       ForeignFormat format);

}  // namespace qm
