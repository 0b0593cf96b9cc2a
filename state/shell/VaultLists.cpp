/*
 * Takes the list notifiers from the registry and awaits their loads one after another, so the
 * caller resumes after the last.
 */
#include "state/shell/VaultLists.h"

#include "state/registry/Providers.h"

namespace qm {

QCoro::Task<> reloadVaultLists(Registry& registry) {
    // Shared pointers keep the notifiers alive across the awaits below.
    std::shared_ptr<PasswordEntriesNotifier> entries = registry.read(passwordEntriesProvider);
    std::shared_ptr<PasswordGroupsNotifier> groups = registry.read(passwordGroupsProvider);
    std::shared_ptr<TotpEntriesNotifier> totp = registry.read(totpEntriesProvider);
    co_await entries->loadEntries();
    co_await groups->loadGroups();
    co_await totp->loadEntries();
    std::shared_ptr<RecycleBinNotifier> bin = registry.read(recycleBinProvider);
    co_await bin->loadItems();
}

}  // namespace qm
