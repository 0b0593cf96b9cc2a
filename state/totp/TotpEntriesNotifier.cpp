/*
 * Changes the stored one-time code entries and keeps the published list in step with them. Single
 * changes hand a storage operation and a log text to the base class through _change or _delete,
 * and entries from a link or typed by hand both go through addEntry. The migration import works
 * differently: it saves entry by entry directly in storage, skips those already present and
 * reloads the list once at the end.
 */
#include "state/totp/TotpEntriesNotifier.h"

#include "core/storage/RecycleBin.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <algorithm>

#include "core/totp/TotpEntryOtpAuth.h"
#include "core/totp/TotpService.h"

namespace qm {

namespace {
const QString providerSource = QStringLiteral("TotpProvider");
}  // namespace

TotpEntriesNotifier::TotpEntriesNotifier(std::shared_ptr<StorageService> storage, LogService& log)
    : StoredListNotifier(std::move(storage), log, &StorageService::getTotpEntries) {}

QCoro::Task<> TotpEntriesNotifier::loadEntries() {
    return _load();
}

void TotpEntriesNotifier::_loaded(const TotpEntryList& entries) {
    _log.i(QStringLiteral("Loaded ") + QString::number(entries.size()) + QStringLiteral(" TOTP entries"),
           providerSource);
}

QCoro::Task<std::optional<TotpEntry>> TotpEntriesNotifier::_findStored(StorageService& storage, QString id) {
    co_return storage.getTotpEntry(id);
}

void TotpEntriesNotifier::_loadFailed(const std::exception& error) {
    _log.e(QStringLiteral("Error loading TOTP entries"), providerSource, error);
}

QCoro::Task<> TotpEntriesNotifier::addEntry(TotpEntry entry) {
    // Built first, because entry is moved into the lambda below. The lambda owns the entry, so the
    // operation does not depend on this function's parameter.
    const QString logLine = QStringLiteral("新增 TOTP: ") + entry.name;
    return _change(
        [entry = std::move(entry)](StorageService& storage) { return storage.saveTotpEntry(entry); },
        logLine);
}

QCoro::Task<bool> TotpEntriesNotifier::addFromUri(QString uri) {
    std::optional<TotpEntry> entry = parseOtpAuthUri(uri);
    // A link that cannot be parsed gives false, while an error during saving is raised, so callers
    // can tell the two apart.
    if (!entry) {
        co_return false;
    }
    QCoro::Task<> adding = addEntry(std::move(*entry));
    co_await adding;
    co_return true;
}

QCoro::Task<> TotpEntriesNotifier::addManual(QString name, QString issuer, QString account, QString secret) {
    if (!TotpService::isAcceptableSecret(secret)) {
        throw QmError::format(QStringLiteral("Not a Base32 secret"));
    }
    TotpEntry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    entry.name = std::move(name);
    entry.issuer = std::move(issuer);
    entry.account = std::move(account);
    // Stored in capitals, as the Base32 alphabet is written: "gezd" becomes "GEZD".
    entry.secret = secret.toUpper();
    // Six digits, 30 seconds and SHA1 are the customary TOTP values; this function takes no
    // parameters for them.
    entry.digits = 6;
    entry.period = 30;
    entry.algorithm = QStringLiteral("SHA1");
    entry.groupId = QStringLiteral("default");
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    QCoro::Task<> adding = addEntry(std::move(entry));
    co_await adding;
}

QCoro::Task<MigrationImportResult> TotpEntriesNotifier::importMigration(QString link) {
    // The guard turns null if the notifier is destroyed during an await. Storage is held
    // separately, so the remaining entries can still be saved then.
    QPointer<TotpEntriesNotifier> guard(this);
    const std::shared_ptr<StorageService> storage = _storage;
    const OtpMigrationBatch batch = OtpMigrationLink::decode(link);
    MigrationImportResult result;
    result.skipped = batch.skipped;
    // Same key bytes and issuer: the account is already here (or twice in the batch).
    const auto identity = [](const TotpEntry& entry) {
        // Compares decoded key bytes, not the secret's spelling. Secret GEZDGNBV with issuer Mail
        // gives "3132333435|Mail". Name and account are left out, so entries differing only in
        // those count as the same.
        return TotpService::decodeBase32(entry.secret).toHex() + '|' + entry.issuer.toUtf8();
    };
    QSet<QByteArray> present;
    const TotpEntryList existing = co_await storage->getTotpEntries();
    for (const TotpEntry& entry : existing) {
        present.insert(identity(entry));
    }
    std::optional<QmError> failure;
    for (const TotpEntry& entry : batch.entries) {
        const QByteArray key = identity(entry);
        if (present.contains(key)) {
            ++result.skipped;
            continue;
        }
        try {
            co_await storage->saveTotpEntry(entry);
        } catch (const std::exception& error) {
            // The error is kept and raised after the reload, so the list already shows what was
            // saved before it. A QmError is copied whole; other exceptions keep only their text.
            const auto* qmError = dynamic_cast<const QmError*>(&error);
            failure = qmError ? *qmError : QmError(QString::fromUtf8(error.what()));
            break;
        }
        // Added only after a successful save, so a repeat later in the batch is skipped. For a
        // batch A, B, A with B already stored, this loop imports one and skips two.
        present.insert(key);
        ++result.imported;
        if (guard) {
            _log.i(QStringLiteral("新增 TOTP: ") + entry.name, userSource());
        }
    }
    // With the notifier gone there is no list to reload and no member may be used, so the counts
    // are returned at once.
    if (!guard) {
        co_return result;
    }
    co_await loadEntries();
    if (failure) {
        throw *failure;
    }
    co_return result;
}

// The entry goes to the recycle bin, where restoreDeleted() can find it by the same id.
QCoro::Task<> TotpEntriesNotifier::deleteEntry(QString id) {
    return _delete(
        id,
        [id](StorageService& storage) { return storage.recycleBin().moveToBin(RecycleBin::Kind::totp, id); },
        [](const TotpEntry& entry) { return QStringLiteral("删除 TOTP: ") + entry.name; });
}

// Deletes in storage without placing the entry in the recycle bin.
QCoro::Task<> TotpEntriesNotifier::deleteEntryForever(QString id) {
    return _delete(
        id, [id](StorageService& storage) { return storage.deleteTotpEntry(id); },
        [](const TotpEntry& entry) { return QStringLiteral("永久删除 TOTP: ") + entry.name; });
}

// Logs the id because no entry, and so no name, is at hand here.
QCoro::Task<> TotpEntriesNotifier::restoreDeleted(QString id) {
    return _change(
        [id](StorageService& storage) { return storage.recycleBin().restore(RecycleBin::Kind::totp, id); },
        QStringLiteral("恢复 TOTP: ") + id);
}

}  // namespace qm
