/*
 * Turns the vault into one JSON document and merges such a document back in. Export reads all
 * records first, refuses if one is unreadable, and only then builds the JSON. Import checks the
 * version and the shape of the sections before writing, then passes items, groups and
 * authenticator entries, in that order, through the same section routine with a converter for each
 * kind. One time slice is shared by all sections of a run, so the window gets its turns across
 * section borders, and the store is checked again after each pause.
 */
#include "core/storage/VaultDocument.h"

#include <QCoreApplication>
#include <algorithm>
#include <functional>

#include "common/QmError.h"
#include "common/TimeText.h"
#include "core/async/EventLoopSlice.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/storage/StorageService.h"

namespace qm::vaultdocument {

namespace {

// Gives the event loop a turn once the slice is used up; the store may have
// closed meanwhile, which raises.
QCoro::Task<> turnWhenDue(EventLoopSlice& slice, const StorageService& storage) {
    if (slice.used()) {
        QCoro::Task<> pausing = slice.nextTurn();
        co_await pausing;
        storage.ensureInitialized();
    }
}

// Converts every element of one document section with toRecord, which throws
// for an element that cannot be imported (counted as failed), giving the
// event loop its turns in between; then stores the good records with one
// write: one flush for the whole section instead of one per record. When
// that write fails, none of its records is stored and all of them count as
// failed. Each element is released once converted, so the document is freed
// along the way rather than in one go at the end.
template <class Record, class ToRecord>
QCoro::Task<> importSection(StorageService& storage, Json& section, int& imported, int& failed,
                            EventLoopSlice& slice, ToRecord toRecord) {
    std::vector<Record> records;
    for (Json& element : section) {
        // Awaited outside the try below, so a store that closed during the pause ends the import
        // instead of counting as one bad record.
        QCoro::Task<> turn = turnWhenDue(slice, storage);
        co_await turn;
        try {
            if (!element.is_object()) {
                throw QmError::type(QStringLiteral("A record of the document is not a map"));
            }
            records.push_back(toRecord(element));
        } catch (const std::exception&) {
            ++failed;
        }
        element = nullptr;
    }
    if (records.empty()) {
        co_return;
    }
    try {
        // Example: of 10 elements 2 do not convert, so 8 records reach saveAll; if it refuses 1,
        // imported grows by 7 and failed by 3 in total. If saveAll raises instead, imported stays
        // as it was and failed grows by 10.
        const int refused = storage.saveAll(records);
        imported += int(records.size()) - refused;
        failed += refused;
    } catch (const std::exception&) {
        storage.ensureInitialized();  // a closed store ends the import
        failed += int(records.size());
    }
    QCoro::Task<> turn = turnWhenDue(slice, storage);  // the write took its time too
    co_await turn;
}

}  // namespace

QCoro::Task<Json> exportData(StorageService& storage) {
    storage.ensureInitialized();
    const std::vector<PasswordEntry> entries = co_await storage.getPasswordEntries();
    const std::vector<PasswordGroup> groups = co_await storage.getGroups();
    const std::vector<TotpEntry> totpEntries = co_await storage.getTotpEntries();
    // Groups are not tested, as only items and authenticator entries are checked for secrets that
    // did not open.
    const auto unreadable = [](const auto& record) { return record.unreadable; };
    const auto unreadableItems = std::count_if(entries.begin(), entries.end(), unreadable);
    const auto unreadableTotp = std::count_if(totpEntries.begin(), totpEntries.end(), unreadable);
    // Checked before any JSON is built, so no partial document comes out. While the vault is
    // locked, a sealed authenticator secret reads as unreadable, so a vault that holds one cannot
    // be exported then.
    if (unreadableItems + unreadableTotp > 0) {
        throw QmError(QCoreApplication::translate("VaultDocument",
                                                  "%1 个密码条目和 %2 个验证器无法用当前主密码解密，无法导出")
                          .arg(unreadableItems)
                          .arg(unreadableTotp),
                      QmError::Kind::general, QM_TRACE_HERE);
    }

    Json document = Json::object();
    document["version"] = version;
    document["exportedAt"] = toTimeText(Timestamp::now()).toStdString();
    EventLoopSlice slice;
    Json passwords = Json::array();
    for (const PasswordEntry& entry : entries) {
        QCoro::Task<> turn = turnWhenDue(slice, storage);
        co_await turn;
        passwords.push_back(entry.toJson());
    }
    Json groupList = Json::array();
    for (const PasswordGroup& group : groups) {
        groupList.push_back(group.toJson());
    }
    Json totpList = Json::array();
    for (const TotpEntry& entry : totpEntries) {
        QCoro::Task<> turn = turnWhenDue(slice, storage);
        co_await turn;
        totpList.push_back(entry.toJson());
    }
    // The ordered JSON type keeps insertion order, so the lists follow version and exportedAt in
    // the text.
    document["passwords"] = std::move(passwords);
    document["groups"] = std::move(groupList);
    document["totpEntries"] = std::move(totpList);
    co_return document;
}

QCoro::Task<ImportResult> importData(StorageService& storage, Json document,
                                     std::optional<SecureBytes> backupKey,
                                     std::optional<SecureBytes> newKey) {
    // Raises before the document is even looked at if the vault was moved away or the write check
    // refuses changes.
    storage.ensureWritable();
    // The order of the tests matters: find is used on an object only, and is_string comes before
    // get, which would raise a JSON type error for a number. A numeric 1.0 is therefore refused as
    // an unsupported version, like a missing one.
    const auto found = document.is_object() ? document.find("version") : document.end();
    if (!document.is_object() || found == document.end() || !found->is_string() ||
        found->get<std::string>() != version) {
        throw QmError(QCoreApplication::translate("VaultDocument", "不支持的备份数据版本"),
                      QmError::Kind::format, QM_TRACE_HERE);
    }
    // A missing section is accepted and imports nothing, but one that is present as null is
    // refused, because null is not an array.
    for (const char* section : {"passwords", "groups", "totpEntries"}) {
        if (auto list = document.find(section); list != document.end() && !list->is_array()) {
            throw QmError(QCoreApplication::translate("VaultDocument", "备份中的 %1 必须是列表")
                              .arg(QLatin1String(section)),
                          QmError::Kind::format, QM_TRACE_HERE);
        }
    }
    // Stands in for a missing section. It must outlive the section imports, since sectionOf hands
    // out references and importSection works on the list in place.
    Json noRecords = Json::array();
    const auto sectionOf = [&document, &noRecords](const char* section) -> Json& {
        const auto list = document.find(section);
        return list == document.end() ? noRecords : *list;
    };

    ImportResult result;
    EventLoopSlice slice;
    // Whatever this raises is caught by importSection and fails that one entry. An empty id is
    // refused because records are stored under their id.
    const auto passwordRecord = [&backupKey, &newKey](const Json& element) {
        PasswordEntry entry = PasswordEntry::fromJson(element);
        if (entry.id.isEmpty()) {
            throw QmError(QCoreApplication::translate("VaultDocument", "密码条目缺少 ID"));
        }
        if (backupKey) {
            // A backupKey without a newKey does not stop the import: each item fails here, while
            // groups and authenticator entries still go in.
            if (!newKey) {
                throw QmError::state(QStringLiteral("No key to seal imported passwords with"));
            }
            // Raises when the password does not open with the backup key, so the entry counts as
            // failed and is not stored under a key that cannot read it. Without a backupKey the
            // sealed text is kept as it came.
            const QString secret = EncryptionService::decrypt(entry.encryptedPassword, *backupKey);
            entry.encryptedPassword = EncryptionService::encrypt(secret, *newKey);
            if (entry.customFields) {
                sealedfield::resealAll(*entry.customFields, *backupKey, *newKey);
            }
        }
        return entry;
    };
    // Each section is stored by its own write, so a later section that fails leaves the earlier
    // ones in place.
    QCoro::Task<> importingPasswords =
        importSection<PasswordEntry>(storage, sectionOf("passwords"), result.importedPasswords,
                                     result.failedPasswords, slice, passwordRecord);
    co_await importingPasswords;

    const auto groupRecord = [](const Json& element) {
        PasswordGroup group = PasswordGroup::fromJson(element);
        if (group.id.isEmpty()) {
            throw QmError(QCoreApplication::translate("VaultDocument", "分组缺少 ID"));
        }
        return group;
    };
    QCoro::Task<> importingGroups = importSection<PasswordGroup>(
        storage, sectionOf("groups"), result.importedGroups, result.failedGroups, slice, groupRecord);
    co_await importingGroups;

    // No keys are needed here, unlike for items: the document carries these secrets as Base32
    // text, and the storage service seals them under the vault key.
    const auto totpRecord = [](const Json& element) {
        TotpEntry entry = TotpEntry::fromJson(element);
        if (entry.id.isEmpty()) {
            throw QmError(QCoreApplication::translate("VaultDocument", "TOTP 条目缺少 ID"));
        }
        return entry;
    };
    QCoro::Task<> importingTotp = importSection<TotpEntry>(
        storage, sectionOf("totpEntries"), result.importedTotp, result.failedTotp, slice, totpRecord);
    co_await importingTotp;
    // Success means that nothing failed, not that something was imported: a valid document without
    // sections succeeds too. After a partial failure the good records stay stored.
    result.success = result.failedTotal() == 0;
    co_return result;
}

}  // namespace qm::vaultdocument
