#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/import/ForeignExport.h"
#include "core/models/PasswordEntry.h"
#include "core/models/PasswordGroup.h"
#include "core/models/TotpEntry.h"

namespace qm {

// What an import from another app will add to this vault, worked out before
// anything is stored: duplicates dropped, groups matched or created within
// the group limit. Secrets are still clear text here.
struct ForeignImportPlan {
    struct Password {
        ForeignPassword item;
        // An existing group's id, a new group's id, or "default" for none.
        QString groupId;
    };
    std::vector<Password> passwords;
    std::vector<PasswordGroup> newGroups;
    std::vector<TotpEntry> totpEntries;
    int duplicates = 0;
    int unsupported = 0;
    QStringList failures;

    // One line per item to be added: kind, title, group ("—" for none).
    QStringList previewLines() const;
    // The name of the group an item goes to ("" for none).
    QString groupName(const QString& groupId) const;

    std::vector<PasswordGroup> existingGroups;
};

// Works out the plan. Duplicates: a password item with the same title, user
// name and address as a stored one or an earlier one in the file; an
// authenticator entry with the same secret and issuer. Groups: matched by
// name; new ones are made while fewer than the group limit exist, the rest
// go to no group with "原分组：<name>" added to their notes.
ForeignImportPlan planForeignImport(ForeignExport source, const std::vector<PasswordEntry>& entries,
                                    const std::vector<PasswordGroup>& groups,
                                    const std::vector<TotpEntry>& totpEntries);

// "导入完成：新增 A 个密码、B 个验证器，跳过 C 个重复、D 个不支持，失败 E 个"
QString foreignImportSummary(int passwords, int totpEntries, int duplicates, int unsupported, int failed);

}  // namespace qm
