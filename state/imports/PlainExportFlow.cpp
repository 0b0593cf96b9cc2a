/*
 * Writes the vault's items in clear text to a new file in another application's format. The format
 * and the target path are checked before any item is read, then all items are opened in memory,
 * turned into bytes and written in one go. The clear copies of password secrets and hidden fields,
 * along with the bytes, are overwritten before the result of the write is examined.
 */
#include "state/imports/PlainExportFlow.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "common/QmError.h"
#include "common/ResolvedPath.h"
#include "common/WholeFile.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/import/PlainExport.h"
#include "core/storage/StorageService.h"
#include "state/passwords/GroupRules.h"

namespace qm {

namespace {

// Every item with its secret opened; one that does not open stops the export,
// so a file never leaves without an item silently.
PlainExport openedItems(const std::vector<PasswordEntry>& entries, const std::vector<PasswordGroup>& groups,
                        std::vector<TotpEntry> totpEntries, const SecureBytes& vaultKey) {
    PlainExport items;
    // Unreadable items are counted through the whole list, so the error can give their total
    // instead of stopping at the first.
    int unreadable = 0;
    for (const PasswordEntry& entry : entries) {
        ForeignPassword item;
        try {
            item.secret = EncryptionService::decrypt(entry.encryptedPassword, vaultKey);
            for (const auto& [name, value] : entry.customFields.value_or(PasswordEntry::CustomFields())) {
                // Sealing decides the kind: a sealed value is opened and exported as a hidden
                // field, a plain one as an ordinary field.
                if (sealedfield::isSealed(value)) {
                    item.hiddenFields.emplace_back(name, sealedfield::open(value, vaultKey));
                } else {
                    item.fields.emplace_back(name, value);
                }
            }
        } catch (const QmError&) {
            // The item is dropped here together with any fields already collected, since it joins
            // the list only at the end of the pass.
            ++unreadable;
            continue;
        }
        item.type = entry.type;
        item.title = entry.title;
        item.website = entry.website;
        item.username = entry.username;
        item.notes = entry.notes.value_or(QString());
        const auto group = groupRules::find(groups, entry.groupId);
        // The id is compared once more, so if the lookup yields a group other than the entry's
        // own, the item is exported without a group name.
        item.groupName = group && group->id == entry.groupId ? group->name : QString();
        item.createdAt = entry.createdAt;
        item.updatedAt = entry.updatedAt;
        items.passwords.push_back(std::move(item));
    }
    if (unreadable > 0) {
        throw QmError(
            QCoreApplication::translate("PlainExportFlow", "有 %1 个条目的密码无法用当前主密码解开，未导出")
                .arg(unreadable));
    }
    items.totpEntries = std::move(totpEntries);
    return items;
}

void wipe(PlainExport& items, QByteArray& bytes) {
    for (ForeignPassword& item : items.passwords) {
        item.secret.fill(QChar(0));
        for (auto& field : item.hiddenFields) {
            field.second.fill(QChar(0));
        }
    }
    wipeByteArray(bytes);
}

}  // namespace

QCoro::Task<QString> exportForOtherApp(StorageService& storage, SecureBytes vaultKey, QString path,
                                       ForeignFormat format) {
    if (!canWritePlainExport(format)) {
        throw QmError(QCoreApplication::translate("PlainExportFlow", "不能导出为 ") +
                      foreignFormat::name(format));
    }
    storage.ensureInitialized();
    // Refused before anything is read: never onto the vault's own files.
    if (resolvedpath::isInside(path, storage.dataDirectory())) {
        throw QmError(QCoreApplication::translate("PlainExportFlow", "不能把导出文件写入数据目录: ") + path);
    }
    const std::vector<PasswordEntry> entries = co_await storage.getPasswordEntries();
    const std::vector<PasswordGroup> groups = co_await storage.getGroups();
    std::vector<TotpEntry> totp = co_await storage.getTotpEntries();
    PlainExport items = openedItems(entries, groups, std::move(totp), vaultKey);
    QByteArray bytes = writePlainExport(items, format);
    const std::optional<QString> failure = wholefile::write(path, bytes, wholefile::Existing::refuse);
    // Comes before the failure check so that a failed write also leaves these clear copies
    // overwritten.
    wipe(items, bytes);
    if (failure) {
        const QFileInfo info(path);
        // The link test is needed because exists() follows links and is false for one whose target
        // is gone, although the link still occupies the path.
        if (info.exists() || info.isSymLink()) {
            throw QmError(QCoreApplication::translate("PlainExportFlow", "文件已存在，未覆盖: ") + path);
        }
        // Both values are filled in by one arg call, so a path such as "a%2.csv" keeps its "%2"
        // and does not receive the error text.
        throw QmError(
            QCoreApplication::translate("PlainExportFlow", "无法写入文件 \"%1\": %2").arg(path, *failure));
    }
    co_return QFileInfo(path).absoluteFilePath();
}

}  // namespace qm
