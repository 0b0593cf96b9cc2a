/*
 * Reloads password entries, groups and authenticator entries in turn, each load finishing before
 * the next begins.
 */
#include "state/VaultLists.h"

#include "state/Providers.h"

namespace qm {

QCoro::Task<> reloadVaultLists(Registry& registry) {
    co_await registry.read(passwordEntriesProvider)->loadEntries();
    co_await registry.read(passwordGroupsProvider)->loadGroups();
    co_await registry.read(totpEntriesProvider)->loadEntries();
}

}  // namespace qm
