/*
 * Turns a plan of foreign items into vault documents and stores them through the vault's own
 * import. Each password item gets a new id and is sealed with the vault key, then goes into a
 * document of limited size; its old passwords are added as history once that document is stored.
 * Groups and authenticator entries travel in the first document only. The counts of all documents
 * are summed and joined with the plan's own counts into the outcome, which is also logged.
 */
#include "state/imports/ForeignImport.h"

#include <QUuid>

#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/logging/LogService.h"
#include "core/storage/BoxJson.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/StorageService.h"
#include "core/storage/VaultDocument.h"

namespace qm {

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The item as stored: its secret and its secret custom fields sealed with the vault key.
PasswordEntry storedEntry(ForeignPassword& item, const QString& groupId, const SecureBytes& vaultKey,
                          const Timestamp& now) {
    PasswordEntry entry;
    entry.id = newId();
    entry.title = item.title;
    entry.website = item.website;
    entry.username = item.username;
    entry.encryptedPassword = EncryptionService::encrypt(item.secret, vaultKey);
    if (!item.notes.isEmpty()) {
        entry.notes = item.notes;
    }
    if (!item.fields.empty() || !item.hiddenFields.empty()) {
        PasswordEntry::CustomFields fields = item.fields;
        for (auto& [name, value] : item.hiddenFields) {
            // Hidden fields are appended after the plain ones, and only their values are sealed;
            // the names stay readable. The plain value is overwritten right after sealing, which
            // is why the item is taken by non-const reference.
            fields.emplace_back(name, sealedfield::seal(value, vaultKey));
            value.fill(QChar(0));
        }
        entry.customFields = std::move(fields);
    }
    entry.groupId = groupId;
    entry.createdAt = item.createdAt.value_or(now);
    // Without an update time the creation time is used, and without either both become the import
    // time, so an item dated only by creation does not look freshly changed.
    entry.updatedAt = item.updatedAt.value_or(entry.createdAt);
    entry.type = item.type;
    item.secret.fill(QChar(0));
    return entry;
}

// The item's earlier passwords as versions of its stored form (each sealed
// with the vault key, dated when it was last used), newest first.
struct ImportedHistory {
    QString id;
    std::vector<std::pair<Timestamp, BoxValue>> versions;
};

// Each version is a copy of the stored entry with only the password and update time replaced, so
// title, fields and group are those of the current item. An old password without a last use is
// dated at the import time.
ImportedHistory historyOf(const PasswordEntry& stored, std::vector<ForeignPassword::OldPassword>& history,
                          const SecureBytes& vaultKey, const Timestamp& now) {
    ImportedHistory imported{stored.id, {}};
    for (ForeignPassword::OldPassword& old : history) {
        PasswordEntry version = stored;
        version.encryptedPassword = EncryptionService::encrypt(old.secret, vaultKey);
        version.updatedAt = old.lastUsed.value_or(now);
        old.secret.fill(QChar(0));
        imported.versions.emplace_back(version.updatedAt, boxjson::toBoxValue(version.toJson()));
    }
    return imported;
}

// Adds up the six counts only; the total's success flag is not updated, so the outcome has to be
// worked out from the counts.
void add(ImportResult& total, const ImportResult& part) {
    total.importedPasswords += part.importedPasswords;
    total.importedGroups += part.importedGroups;
    total.importedTotp += part.importedTotp;
    total.failedPasswords += part.failedPasswords;
    total.failedGroups += part.failedGroups;
    total.failedTotp += part.failedTotp;
}

// Items stored per document: a million-item import never holds more than
// this many as JSON at once.
constexpr std::size_t passwordsPerDocument = 5000;

}  // namespace

QString ForeignImportOutcome::summary() const {
    return foreignImportSummary(passwords, totpEntries, duplicates, unsupported, failed, sameName);
}

QCoro::Task<ForeignImportOutcome> applyForeignImport(ForeignImportPlan plan, StorageService& storage,
                                                     SecureBytes vaultKey) {
    using Json = nlohmann::ordered_json;
    // One time for the whole import, so undated records in different documents get the same date.
    const Timestamp now = Timestamp::now();
    Json groups = Json::array();
    for (const PasswordGroup& group : plan.newGroups) {
        groups.push_back(group.toJson());
    }
    Json totp = Json::array();
    for (TotpEntry& entry : plan.totpEntries) {
        // A fresh random id each: entries made in one millisecond never collide.
        entry.id = QStringLiteral("totp_") + newId();
        entry.groupId = QStringLiteral("default");
        entry.createdAt = entry.updatedAt = now;
        totp.push_back(entry.toJson());
    }
    Json document = Json::object();
    document["version"] = "1.0";
    document["passwords"] = Json::array();
    document["groups"] = std::move(groups);
    document["totpEntries"] = std::move(totp);

    ImportResult stored;
    std::size_t next = 0;
    // The body runs at least once, so a plan with only groups or authenticator entries is still
    // stored. With 12000 passwords it runs three times, for 5000, 5000 and 2000 items; with
    // exactly 5000 it runs once.
    do {
        // Fetched anew in each pass because the document is moved out below, which leaves the
        // earlier array gone.
        Json& passwords = document["passwords"];
        std::vector<ImportedHistory> histories;
        for (; next < plan.passwords.size() && passwords.size() < passwordsPerDocument; ++next) {
            auto& planned = plan.passwords[next];
            const PasswordEntry entry = storedEntry(planned.item, planned.groupId, vaultKey, now);
            if (!planned.item.history.empty()) {
                // Must follow storedEntry, since the versions are built from the sealed entry and
                // carry its new id.
                histories.push_back(historyOf(entry, planned.item.history, vaultKey, now));
            }
            passwords.push_back(entry.toJson());
            // Drops the source item as soon as it is converted, so the plan shrinks while the
            // document grows.
            planned.item = ForeignPassword();
        }
        // Leaves an empty object behind, so groups and authenticator entries are not imported a
        // second time by later passes.
        QCoro::Task<ImportResult> storing = vaultdocument::importData(storage, std::exchange(document, Json::object()));
        add(stored, co_await storing);
        for (ImportedHistory& history : histories) {
            if (storage.getPasswordEntry(history.id)) {  // only for items that were stored
                QCoro::Task<> keeping =
                    storage.itemHistory().addImported(history.id, std::move(history.versions));
                co_await keeping;
            }
        }
        // Prepares the next document with passwords alone; after the last pass it is simply
        // discarded.
        document["version"] = "1.0";
        document["passwords"] = Json::array();
    } while (next < plan.passwords.size());

    ForeignImportOutcome outcome;
    outcome.passwords = stored.importedPasswords;
    outcome.totpEntries = stored.importedTotp;
    outcome.duplicates = plan.duplicates;
    outcome.sameName = plan.sameName;
    outcome.unsupported = int(plan.unsupported.size());
    // Joins items that failed while planning with records the storage did not take: 2 reasons in
    // the plan and 3 failed records give 5.
    outcome.failed = int(plan.failures.size()) + stored.failedTotal();
    for (const QString& reason : plan.failures) {
        LogService::instance().w(QStringLiteral("导入失败：") + reason, QStringLiteral("ForeignImport"));
    }
    if (stored.failedTotal() > 0) {
        LogService::instance().e(QStringLiteral("导入时有 %1 条记录无法保存").arg(stored.failedTotal()),
                                 QStringLiteral("ForeignImport"));
    }
    LogService::instance().i(outcome.summary(), QStringLiteral("ForeignImport"));
    co_return outcome;
}

}  // namespace qm
