/*
 * Turns a finished import plan into one JSON document, hands it to storage and reports what was
 * really stored. Passwords are encrypted with the vault key on the way, and authenticator entries
 * get new ids and times. New groups travel in the same document, because a password's group id may
 * name one of them. The counts of added items come from the storage result, those of skipped items
 * from the plan.
 */
#include "state/ForeignImport.h"

#include <QUuid>

#include "core/encryption/EncryptionService.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"

namespace qm {

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

QString ForeignImportOutcome::summary() const {
    return foreignImportSummary(passwords, totpEntries, duplicates, unsupported, failed, sameName);
}

// The plan and the key live in the coroutine by value, but storage is a reference and has to
// outlive the returned task.
QCoro::Task<ForeignImportOutcome> applyForeignImport(ForeignImportPlan plan, StorageService& storage,
                                                     SecureBytes vaultKey) {
    using Json = nlohmann::ordered_json;
    const Timestamp now = Timestamp::now();
    Json passwords = Json::array();
    for (auto& planned : plan.passwords) {
        PasswordEntry entry;
        entry.id = newId();
        entry.title = planned.item.title;
        entry.website = planned.item.website;
        entry.username = planned.item.username;
        entry.encryptedPassword = EncryptionService::encrypt(planned.item.secret, vaultKey);
        if (!planned.item.notes.isEmpty()) {
            entry.notes = planned.item.notes;
        }
        entry.groupId = planned.groupId;
        // An item with neither time gets the import's time for both; one with only a creation time
        // uses that as its update time too.
        entry.createdAt = planned.item.createdAt.value_or(now);
        entry.updatedAt = planned.item.updatedAt.value_or(entry.createdAt);
        entry.type = planned.item.type;
        passwords.push_back(entry.toJson());
        // Has to come after encrypt, which still needs the clear text.
        planned.item.secret.fill(QChar(0));
    }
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
    document["passwords"] = std::move(passwords);
    document["groups"] = std::move(groups);
    document["totpEntries"] = std::move(totp);

    const ImportResult stored = co_await storage.importData(std::move(document));
    ForeignImportOutcome outcome;
    outcome.passwords = stored.importedPasswords;
    outcome.totpEntries = stored.importedTotp;
    outcome.duplicates = plan.duplicates;
    outcome.sameName = plan.sameName;
    outcome.unsupported = int(plan.unsupported.size());
    // Items that failed before planning and items storage could not save are added up: 2 of the
    // first and 1 of the second give 3.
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
