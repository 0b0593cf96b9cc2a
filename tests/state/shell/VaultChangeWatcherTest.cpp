#include "state/shell/VaultChangeWatcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/QmError.h"
#include "core/security/AuthService.h"
#include "core/storage/VaultReencryptor.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "platform/StandardFolders.h"
#include "state/VaultTestSupport.h"
#include "state/passwords/PasswordEntriesNotifier.h"
#include "state/passwords/PasswordGroupsNotifier.h"
#include "state/registry/Providers.h"
#include "state/registry/SecurityProviders.h"
#include "state/shell/AppStartup.h"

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

// One program on the vault in the folder, started as the window starts it.
AppStartup::Services startedOn(const QString& directory) {
    AppStartup::Platform platform{std::make_shared<InMemoryCredentialStore>(),
                                  std::make_shared<ScriptedBiometricAuthenticator>(),
                                  std::make_shared<StandardFolders>()};
    AppStartup::Options options;
    options.dataDirectory = directory;
    return awaitTask(AppStartup::run(platform, options));
}

// The window (its services, a watcher and a session lock counting its locks)
// and another program, both unlocked with "first password".
struct TwoPrograms {
    QTemporaryDir root;
    QString directory = root.filePath(QStringLiteral("vault"));
    AppStartup::Services window = startedOn(directory);
    AppStartup::Services other = startedOn(directory);
    Registry registry;
    int locks = 0;
    VaultChangeWatcher watcher{registry, std::chrono::hours(1)};

    TwoPrograms() {
        awaitTask(window.auth->setupMasterPassword(QStringLiteral("first password")));
        EXPECT_TRUE(awaitTask(other.auth->verifyMasterPassword(QStringLiteral("first password"))));
        registry.overrideWithValue(storageServiceProvider, window.storage);
        registry.overrideWithValue(authServiceProvider, window.auth);
        registry.read(autoLockServiceProvider)->enableAutoLock(std::chrono::hours(1), [this] { ++locks; });
    }
};

// The window's key must go when another program changes the master password
// (or is changing it): secrets it sealed afterwards would not open under the
// new one. Its own change and others' ordinary writes keep it unlocked.
TEST(VaultChangeWatcherTest, PasswordChangedElsewhereLocksTheSession) {
    TwoPrograms programs;
    const QString& directory = programs.directory;
    const AppStartup::Services& window = programs.window;
    const AppStartup::Services& other = programs.other;
    int& locks = programs.locks;
    VaultChangeWatcher& watcher = programs.watcher;

    awaitTask(other.storage->saveGroup(TestVault::group(QStringLiteral("g1"), QStringLiteral("Work"))));
    EXPECT_TRUE(awaitTask(watcher.checkNow()));
    ASSERT_TRUE(awaitTask(window.auth->changeMasterPassword(QStringLiteral("first password"),
                                                            QStringLiteral("second password"))));
    EXPECT_FALSE(awaitTask(watcher.checkNow()));
    EXPECT_TRUE(window.auth->masterKey().has_value());
    EXPECT_EQ(locks, 0);

    // The other program's next write is refused and its key forgotten.
    try {
        awaitTask(other.storage->saveGroup(TestVault::group(QStringLiteral("g2"), QStringLiteral("Home"))));
        ADD_FAILURE() << "a write with the replaced key went through";
    } catch (const QmError& error) {
        EXPECT_EQ(error.reason(), QmError::Reason::vaultKeyChanged);
    }
    EXPECT_FALSE(other.auth->masterKey().has_value());

    ASSERT_TRUE(awaitTask(other.auth->verifyMasterPassword(QStringLiteral("second password"))));
    ASSERT_TRUE(awaitTask(other.auth->changeMasterPassword(QStringLiteral("second password"),
                                                           QStringLiteral("third password"))));
    EXPECT_TRUE(awaitTask(watcher.checkNow()));
    EXPECT_FALSE(window.auth->masterKey().has_value());
    EXPECT_EQ(locks, 1);

    // A change still running elsewhere (its journal is there) locks as well.
    ASSERT_TRUE(awaitTask(window.auth->verifyMasterPassword(QStringLiteral("third password"))));
    EXPECT_FALSE(awaitTask(watcher.checkNow()));
    QFile journal(QDir(directory).filePath(QLatin1String(VaultReencryptor::journalFileName)));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.close();
    EXPECT_TRUE(awaitTask(watcher.checkNow()));
    EXPECT_FALSE(window.auth->masterKey().has_value());
    EXPECT_EQ(locks, 2);
}

// Another program moved the vault away: the window stops writing into the old
// directory (nobody reads it any more), says where the vault went and locks.
// A move that failed changes nothing, and a program opening the old copy
// later may use it.
TEST(VaultChangeWatcherTest, VaultMovedElsewhereStopsWritesHereAndLocks) {
    TwoPrograms programs;
    QTemporaryDir& root = programs.root;
    const QString& directory = programs.directory;
    const QString moved = root.filePath(QStringLiteral("moved"));
    const AppStartup::Services& window = programs.window;
    const AppStartup::Services& other = programs.other;
    int& locks = programs.locks;
    VaultChangeWatcher& watcher = programs.watcher;

    QFile notADirectory(root.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(notADirectory.open(QIODevice::WriteOnly));
    notADirectory.close();
    EXPECT_ANY_THROW(awaitTask(other.storage->changeDataDirectory(notADirectory.fileName())));
    awaitTask(window.storage->saveGroup(TestVault::group(QStringLiteral("g1"), QStringLiteral("Work"))));
    EXPECT_FALSE(awaitTask(watcher.checkNow()));
    EXPECT_EQ(locks, 0);

    awaitTask(other.storage->changeDataDirectory(moved));
    try {
        awaitTask(window.storage->saveGroup(TestVault::group(QStringLiteral("g2"), QStringLiteral("Home"))));
        ADD_FAILURE() << "a write went into the directory the vault left";
    } catch (const QmError& error) {
        EXPECT_EQ(error.reason(), QmError::Reason::vaultMoved);
        EXPECT_TRUE(error.message().contains(QDir::cleanPath(moved))) << error.message().toStdString();
    }
    EXPECT_TRUE(awaitTask(watcher.checkNow()));
    EXPECT_FALSE(window.auth->masterKey().has_value());
    EXPECT_EQ(locks, 1);

    QStringList movedGroups;
    for (const PasswordGroup& group : awaitTask(other.storage->getGroups())) {
        movedGroups << group.id;
    }
    EXPECT_TRUE(movedGroups.contains(QStringLiteral("g1")));
    EXPECT_FALSE(movedGroups.contains(QStringLiteral("g2")));
    const AppStartup::Services later = startedOn(directory);
    EXPECT_FALSE(later.storage->movedTo().has_value());
    awaitTask(later.storage->saveGroup(TestVault::group(QStringLiteral("g3"), QStringLiteral("Old copy"))));
}

}  // namespace
}  // namespace qm
