#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

#include "core/logging/LogService.h"
#include "core/models/PasswordEntry.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/StorageService.h"
#include "state/foundation/LoadState.h"
#include "state/foundation/StateHolder.h"
#include "state/foundation/StoredListNotifier.h"
#include "state/registry/Registry.h"
#include "state/registry/ServiceProviders.h"

namespace qm {

using PasswordEntryList = std::vector<PasswordEntry>;
using PasswordEntriesState = LoadState<PasswordEntryList>;

// The password entries every password screen observes, in storage order
// (ascending id). Every change goes through the storage service, is logged as
// a user operation and ends with a reload. A failed change raises to the
// caller once the list was reloaded from storage; only a failing load ends in
// the error state.
class PasswordEntriesNotifier : public StoredListNotifier<PasswordEntry> {
    Q_OBJECT
public:
    explicit PasswordEntriesNotifier(std::shared_ptr<StorageService> storage,
                                     LogService& log = LogService::instance());

    QCoro::Task<> loadEntries();
    QCoro::Task<> addEntry(PasswordEntry entry);
    QCoro::Task<> updateEntry(PasswordEntry entry);
    // Moves the entry to the recycle bin. An id missing from a loaded list,
    // or a list that failed to load, fails before anything is deleted.
    QCoro::Task<> deleteEntry(QString id);
    // Deletes the entry and its history for good, past the recycle bin.
    QCoro::Task<> deleteEntryForever(QString id);
    // Puts an entry deleted into the recycle bin back (the undo of a deletion).
    QCoro::Task<> restoreDeleted(QString id);

    // The entry's earlier versions, newest first (read from storage; none
    // when the history cannot be read).
    std::vector<ItemHistory::Version> history(const QString& id);
    // Makes an earlier version current again, keeping the current one.
    QCoro::Task<> restoreVersion(QString id, int index);

private:
    QCoro::Task<> _save(PasswordEntry entry, QString logPrefix, bool keepHistory);
    void _loaded(const PasswordEntryList& entries) override;
    void _shown(std::size_t count) override;
    void _loadFailed(const std::exception& error) override;
    QCoro::Task<std::optional<PasswordEntry>> _findStored(StorageService& storage, QString id) override;
};

inline const Provider<PasswordEntriesNotifier> passwordEntriesProvider(
    QStringLiteral("passwordEntriesProvider"), [](Registry& registry) {
        return std::make_shared<PasswordEntriesNotifier>(registry.read(storageServiceProvider));
    });

// The entries of one group (an empty id: all entries), following
// passwordEntriesProvider.
using EntriesByGroupHolder = DerivedHolder<PasswordEntriesState>;

// The entries state narrowed to a group: loading and error pass through, data
// keeps the entries whose groupId equals the id exactly (all when it is empty).
PasswordEntriesState entriesOfGroup(const PasswordEntriesState& entries, const QString& groupId);

inline const ProviderFamily<EntriesByGroupHolder, QString> entriesByGroupProvider(
    QStringLiteral("entriesByGroupProvider"), [](Registry& registry, const QString& groupId) {
        std::shared_ptr<PasswordEntriesNotifier> entries = registry.read(passwordEntriesProvider);
        return std::make_shared<EntriesByGroupHolder>(
            [entries, groupId] { return entriesOfGroup(entries->state(), groupId); },
            QList<StateHolderBase*>{entries.get()});
    });

}  // namespace qm
