#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

#include "core/logging/LogService.h"
#include "core/models/TotpEntry.h"
#include "core/storage/StorageService.h"
#include "core/totp/OtpMigrationLink.h"
#include "state/foundation/LoadState.h"
#include "state/foundation/StateHolder.h"
#include "state/foundation/StoredListNotifier.h"
#include "state/registry/Registry.h"
#include "state/registry/ServiceProviders.h"

namespace qm {

using TotpEntryList = std::vector<TotpEntry>;
using TotpEntriesState = LoadState<TotpEntryList>;

// The authenticator entries, in storage order (ascending id). Changes go
// through the storage service, are logged and end with a reload; a failed
// change raises to the caller after that reload, and only a failing load
// ends in the error state.
class TotpEntriesNotifier : public StoredListNotifier<TotpEntry> {
    Q_OBJECT
public:
    explicit TotpEntriesNotifier(std::shared_ptr<StorageService> storage,
                                 LogService& log = LogService::instance());

    QCoro::Task<> loadEntries();
    QCoro::Task<> addEntry(TotpEntry entry);
    // False when the link is not accepted (nothing stored); true once the
    // entry was stored. Raises when storing it failed.
    QCoro::Task<bool> addFromUri(QString uri);
    // A new entry with a random id, the secret upper-cased, 6 digits, 30 s,
    // SHA1. Raises a format error for a secret that is not acceptable, and
    // the storage's error when it could not be stored.
    QCoro::Task<> addManual(QString name, QString issuer, QString account, QString secret);
    // Adds every TOTP account of an authenticator-app export link that is not
    // present yet (same secret key and issuer), then reloads. Raises
    // DamagedMigrationPayload for an unreadable link (nothing is added) and
    // the storage error when a save fails (the entries saved before it stay).
    QCoro::Task<MigrationImportResult> importMigration(QString link);
    // Moves the entry to the recycle bin.
    QCoro::Task<> deleteEntry(QString id);
    // Deletes the entry for good, past the recycle bin.
    QCoro::Task<> deleteEntryForever(QString id);
    // Puts an entry deleted into the recycle bin back (the undo of a deletion).
    QCoro::Task<> restoreDeleted(QString id);

private:
    void _loaded(const TotpEntryList& entries) override;
    void _loadFailed(const std::exception& error) override;
    QCoro::Task<std::optional<TotpEntry>> _findStored(StorageService& storage, QString id) override;
};

inline const Provider<TotpEntriesNotifier> totpEntriesProvider(
    QStringLiteral("totpEntriesProvider"), [](Registry& registry) {
        return std::make_shared<TotpEntriesNotifier>(registry.read(storageServiceProvider));
    });

}  // namespace qm
