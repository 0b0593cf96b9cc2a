#include "state/VaultChangeWatcher.h"

#include <gtest/gtest.h>

#include "state/PasswordEntriesNotifier.h"
#include "state/PasswordGroupsNotifier.h"
#include "state/Providers.h"
#include "state/VaultTestSupport.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::TestVault;

QStringList titlesOf(const std::vector<PasswordEntry>& entries) {
    QStringList titles;
    for (const PasswordEntry& entry : entries) {
        titles << entry.title;
    }
    return titles;
}

// Another process on the same vault (box locks belong to the open file, so a
// second storage in this process meets the first as another process would):
// what it writes reaches the lists; what the window writes itself reloads
// nothing.
TEST(VaultChangeWatcherTest, ListsFollowWhatAnotherProcessWrites) {
    TestVault vault;
    Registry registry;
    registry.overrideWithValue(storageServiceProvider, vault.storage);
    auto entries = registry.read(passwordEntriesProvider);
    auto groups = registry.read(passwordGroupsProvider);
    awaitTask(entries->loadEntries());
    awaitTask(groups->loadGroups());
    VaultChangeWatcher watcher(registry, std::chrono::hours(1));
    EXPECT_FALSE(awaitTask(watcher.checkNow()));

    StorageService other([&vault] { return std::optional<SecureBytes>(vault.key.clone()); });
    awaitTask(other.init(vault.storage->dataDirectory()));
    awaitTask(other.savePasswordEntry(vault.entry(QStringLiteral("e1"), QStringLiteral("From the CLI"))));
    awaitTask(other.saveGroup(TestVault::group(QStringLiteral("g1"), QStringLiteral("Work"))));
    EXPECT_TRUE(awaitTask(watcher.checkNow()));
    EXPECT_EQ(titlesOf(entries->state().data()), QStringList{QStringLiteral("From the CLI")});
    bool hasWork = false;
    for (const PasswordGroup& group : groups->state().data()) {
        hasWork = hasWork || group.name == QLatin1String("Work");
    }
    EXPECT_TRUE(hasWork);

    awaitTask(entries->addEntry(vault.entry(QStringLiteral("e2"), QStringLiteral("From the window"))));
    EXPECT_FALSE(awaitTask(watcher.checkNow()));
    awaitTask(other.deletePasswordEntry(QStringLiteral("e1")));
    EXPECT_TRUE(awaitTask(watcher.checkNow()));
    EXPECT_EQ(titlesOf(entries->state().data()), QStringList{QStringLiteral("From the window")});
}

}  // namespace
}  // namespace qm
