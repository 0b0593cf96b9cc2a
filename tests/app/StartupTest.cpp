/*
 * Runs the startup sequence on temporary data directories with in-memory credential stores and
 * checks how it ends: with an app, or with an error window and its cause. A test builds a Registry
 * and a platform, waits for Startup::run and then looks at the result, the registry, the files on
 * disk or the log. The log is one object for the whole process, so the tests that search it clear
 * it before they start.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "core/logging/LogService.h"
#include "core/models/PasswordGroup.h"
#include "core/storage/StorageService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "platform/StandardFolders.h"
#include "state/registry/Registry.h"
#include "state/registry/SecurityProviders.h"
#include "ui/foundation/Navigator.h"
#include "ui/shell/AppWindow.h"
#include "ui/shell/QuillmereApp.h"
#include "ui/shell/Startup.h"

namespace qm::test {
namespace {

// Compares only the beginning of the message, so details appended to it do not matter; the level
// has to match exactly.
bool logHolds(const QString& message, LogLevel level) {
    for (const LogEntry& entry : LogService::instance().logs()) {
        if (entry.message().startsWith(message) && entry.level() == level) {
            return true;
        }
    }
    return false;
}

class StartupTest : public ::testing::Test {
protected:
    // A null directory leaves the store without a data_directory entry, as on a first start. Each
    // call makes a new store and appends it to stores, so stores.last() is the one behind the
    // latest platform and a test can still change it after the platform was built.
    Startup::Platform platformWith(const QString& dataDirectory) {
        auto store = std::make_shared<InMemoryCredentialStore>();
        if (!dataDirectory.isNull()) {
            store->values().insert(QStringLiteral("data_directory"), dataDirectory);
        }
        stores.append(store);
        return {store,
                std::make_shared<ScriptedBiometricAuthenticator>(),
                std::make_shared<StandardFolders>(),
                {}};
    }

    // A fixture member outlives the locals of the test body, so the directory is removed after the
    // registry and the result are gone.
    QTemporaryDir temp;
    QList<std::shared_ptr<InMemoryCredentialStore>> stores;
};

TEST_F(StartupTest, StartsOnTheStoredDirectoryAndOpensTheUnlockRoute) {
    LogService::instance().clear();
    Registry registry;
    const QString dir = temp.filePath(QStringLiteral("vault"));
    Startup::Result result = QCoro::waitFor(Startup::run(registry, platformWith(dir), false));
    ASSERT_NE(result.app, nullptr) << result.cause.toStdString();
    EXPECT_EQ(result.app->window()->navigator().currentRouteName(), QStringLiteral("/auth"));
    EXPECT_TRUE(QFile::exists(dir));
    EXPECT_TRUE(logHolds(QStringLiteral("应用程序启动"), LogLevel::info));
    EXPECT_TRUE(logHolds(QStringLiteral("配置服务初始化完成"), LogLevel::info));
    // Compares the pointers: code that reads the provider must get the very storage that startup
    // opened, not a second one.
    EXPECT_EQ(registry.read(storageServiceProvider).get(), result.services.storage.get());
}

// The data directory keeps its own proof of the master password, so it opens
// on a machine whose credential store never saw it (and teaches that store).
TEST_F(StartupTest, TheVaultFolderOpensWithItsPasswordOverANewCredentialStore) {
    const QString dir = temp.filePath(QStringLiteral("vault"));
    {
        // The block ends the first run completely, with its storage closed, so the second start
        // below can learn the password only from the directory.
        Registry registry;
        Startup::Result result = QCoro::waitFor(Startup::run(registry, platformWith(dir), false));
        ASSERT_NE(result.app, nullptr) << result.cause.toStdString();
        QCoro::waitFor(result.services.auth->setupMasterPassword(QStringLiteral("window password")));
        QCoro::waitFor(result.services.storage->close());
    }
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("vault_credentials.json"))));

    Registry registry;
    Startup::Result result = QCoro::waitFor(Startup::run(registry, platformWith(dir), false));
    ASSERT_NE(result.app, nullptr) << result.cause.toStdString();
    // The new store was given nothing but the directory, so the password reported on the next line
    // must come from the file in the vault folder.
    EXPECT_FALSE(stores.last()->values().contains(QStringLiteral("master_salt")));
    EXPECT_TRUE(QCoro::waitFor(result.services.auth->hasMasterPassword()));
    // Asked before the right password, while the store has no salt yet, so the refusal also rests
    // on the folder's own proof.
    EXPECT_FALSE(
        QCoro::waitFor(result.services.auth->verifyMasterPassword(QStringLiteral("wrong password"))));
    EXPECT_TRUE(
        QCoro::waitFor(result.services.auth->verifyMasterPassword(QStringLiteral("window password"))));
    EXPECT_TRUE(stores.last()->values().contains(QStringLiteral("master_salt")));
}

// The vault is locked only while a change is written, so a second program on
// the same directory (the command line beside the window) starts too and
// reads what the first one writes. One window per user is SingleWindow's task.
TEST_F(StartupTest, SecondProgramOnTheSameDirectoryStartsAndSeesTheFirstOnesWrites) {
    const QString dir = temp.filePath(QStringLiteral("shared"));
    Registry first;
    Startup::Result running = QCoro::waitFor(Startup::run(first, platformWith(dir), false));
    ASSERT_NE(running.app, nullptr);

    // Registry and credential store are separate from the first start's, so the group written
    // below can reach this side only through the shared directory.
    Registry second;
    Startup::Result beside = QCoro::waitFor(Startup::run(second, platformWith(dir), false));
    ASSERT_NE(beside.app, nullptr) << beside.cause.toStdString();
    EXPECT_EQ(beside.errorWindow, nullptr);

    PasswordGroup group;
    group.id = QStringLiteral("g1");
    group.name = QStringLiteral("Written by the first");
    group.createdAt = Timestamp::now();
    group.updatedAt = group.createdAt;
    QCoro::waitFor(running.services.storage->saveGroup(group));
    // Read without any explicit refresh: getGroups itself has to pick up what the other side
    // wrote.
    const std::vector<PasswordGroup> seen = QCoro::waitFor(beside.services.storage->getGroups());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front().name, group.name);
}

TEST_F(StartupTest, UnwritableDirectoryEndsInTheErrorWindow) {
    // A path below a regular file can be neither created nor written, even as root.
    QFile blocker(temp.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LogService::instance().clear();
    Registry registry;
    Startup::Result result = QCoro::waitFor(
        Startup::run(registry, platformWith(temp.filePath(QStringLiteral("file/data"))), false));
    EXPECT_EQ(result.app, nullptr);
    ASSERT_NE(result.errorWindow, nullptr);
    EXPECT_TRUE(result.cause.contains(QStringLiteral("无法创建或写入")));
    bool storageError = false;
    // Searches by level and source rather than by text, so rewording the log message does not
    // break the test.
    for (const LogEntry& entry : LogService::instance().logs()) {
        storageError = storageError || (entry.level() == LogLevel::error &&
                                        entry.source() == QStringLiteral("StorageService"));
    }
    EXPECT_TRUE(storageError);
}

TEST_F(StartupTest, CredentialStoreFailureIsNamedInTheErrorWindow) {
    Registry registry;
    Startup::Platform platform = platformWith(QString());
    // Set on the store that the platform already holds; both share one object. The read of this
    // key then fails, which is different from finding no entry, and the cause has to name the
    // credential store.
    stores.last()->failReadOf(QStringLiteral("data_directory"),
                              QStringLiteral("The name org.freedesktop.secrets was not provided"));
    Startup::Result result = QCoro::waitFor(Startup::run(registry, platform, false));
    EXPECT_EQ(result.app, nullptr);
    ASSERT_NE(result.errorWindow, nullptr);
    EXPECT_TRUE(result.cause.contains(QStringLiteral("凭据存储")));
}

}  // namespace
}  // namespace qm::test
