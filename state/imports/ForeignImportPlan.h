#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "core/import/ForeignExport.h"
#include "core/models/PasswordEntry.h"
#include "core/models/PasswordGroup.h"
#include "core/models/TotpEntry.h"
#include "crypto/SecureBytes.h"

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
    // Items named like a stored or earlier one (title, user name, address)
    // whose secret, group or other fields differ: added as items of their own.
    int sameName = 0;
    // What cannot come in, each "<item>：<reason>"; never a secret.
    QStringList unsupported;
    QStringList failures;

    // One line per item to be added: kind, title, group ("—" for none).
    QStringList previewLines() const;
    // One line per item that will not come in, with its reason:
    // "失败：<item>：<reason>" or "不支持：<item>：<reason>".
    QStringList problemLines() const;
    // "将新增 A 个密码、B 个验证器，跳过 C 个重复、D 个不支持，失败 E 个", followed by
    // the same-name part when there is one.
    QString previewSummary() const;
    // The name of the group an item goes to ("" for none).
    QString groupName(const QString& groupId) const;

    std::vector<PasswordGroup> existingGroups;
};

// Works out the plan. A duplicate is an item that would be stored exactly as
// a stored one or an earlier one in the file: for a password item title, user
// name, address, secret (stored ones opened with the vault key), notes, group
// and kind; for an authenticator entry secret, issuer, account, digits,
// period and algorithm. A distinct secret is never dropped. Groups: matched
// by name; new ones are made while fewer than the group limit exist, the rest
// go to no group with "原分组：<name>" added to their notes.
ForeignImportPlan planForeignImport(ForeignExport source, const std::vector<PasswordEntry>& entries,
                                    const std::vector<PasswordGroup>& groups,
                                    const std::vector<TotpEntry>& totpEntries, const SecureBytes& vaultKey);

// "导入完成：新增 A 个密码、B 个验证器，跳过 C 个重复、D 个不支持，失败 E 个", followed by
// "；另有 N 个同名条目（密码不同）已作为新条目导入" when items named like others came in.
QString foreignImportSummary(int passwords, int totpEntries, int duplicates, int unsupported, int failed,
                             int sameName = 0);
// The second part alone; empty when sameName is 0.
QString sameNameText(int sameName);

}  // namespace qm
