#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include "core/logging/LogService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "platform/StandardFolders.h"
#include "state/Registry.h"
#include "state/SecurityProviders.h"
#include "ui/foundation/Navigator.h"
#include "ui/shell/QuillmereApp.h"
#include "ui/shell/Startup.h"

namespace qm::test {
namespace {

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

    QTemporaryDir temp;
    QList<std::shared_ptr<InMemoryCredentialStore>> stores;
};

TEST_F(StartupTest, StartsOnTheStoredDirectoryAndOpensTheUnlockRoute) {
    LogService::instance().clear();
    Registry registry;
    const QString dir = temp.filePath(QStringLiteral("vault"));
    Startup::Result result = QCoro::waitFor(Startup::run(registry, platformWith(dir), false));
    ASSERT_NE(result.app, nullptr) << result.cause.toStdString();
    EXPECT_EQ(result.app->navigator().currentRouteName(), QStringLiteral("/auth"));
    EXPECT_TRUE(QFile::exists(dir));
    EXPECT_TRUE(logHolds(QStringLiteral("应用程序启动"), LogLevel::info));
    EXPECT_TRUE(logHolds(QStringLiteral("配置服务初始化完成"), LogLevel::info));
    EXPECT_EQ(registry.read(storageServiceProvider).get(), result.services.storage.get());
}

// The data directory keeps its own proof of the master password, so it opens
// on a machine whose credential store never saw it (and teaches that store).
TEST_F(StartupTest, TheVaultFolderOpensWithItsPasswordOverANewCredentialStore) {
    const QString dir = temp.filePath(QStringLiteral("vault"));
    {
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
    EXPECT_FALSE(stores.last()->values().contains(QStringLiteral("master_salt")));
    EXPECT_TRUE(QCoro::waitFor(result.services.auth->hasMasterPassword()));
    EXPECT_FALSE(
        QCoro::waitFor(result.services.auth->verifyMasterPassword(QStringLiteral("wrong password"))));
    EXPECT_TRUE(
        QCoro::waitFor(result.services.auth->verifyMasterPassword(QStringLiteral("window password"))));
    EXPECT_TRUE(stores.last()->values().contains(QStringLiteral("master_salt")));
}

TEST_F(StartupTest, SecondInstanceOnTheSameDirectoryEndsInTheErrorWindow) {
    const QString dir = temp.filePath(QStringLiteral("shared"));
    Registry first;
    Startup::Result running = QCoro::waitFor(Startup::run(first, platformWith(dir), false));
    ASSERT_NE(running.app, nullptr);

    LogService::instance().clear();
    Registry second;
    Startup::Result refused = QCoro::waitFor(Startup::run(second, platformWith(dir), false));
    EXPECT_EQ(refused.app, nullptr);
    ASSERT_NE(refused.errorWindow, nullptr);
    EXPECT_TRUE(refused.cause.contains(QStringLiteral("另一个正在运行的 Quillmere")));
    auto* cause = refused.errorWindow->findChild<QLabel*>(QStringLiteral("qmStartupCause"));
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->text(), refused.cause);
    EXPECT_TRUE(logHolds(QStringLiteral("StorageService: 初始化失败!"), LogLevel::error));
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
    for (const LogEntry& entry : LogService::instance().logs()) {
        storageError = storageError || (entry.level() == LogLevel::error &&
                                        entry.source() == QStringLiteral("StorageService"));
    }
    EXPECT_TRUE(storageError);
}

TEST_F(StartupTest, CredentialStoreFailureIsNamedInTheErrorWindow) {
    Registry registry;
    Startup::Platform platform = platformWith(QString());
    stores.last()->failReadOf(QStringLiteral("data_directory"),
                              QStringLiteral("The name org.freedesktop.secrets was not provided"));
    Startup::Result result = QCoro::waitFor(Startup::run(registry, platform, false));
    EXPECT_EQ(result.app, nullptr);
    ASSERT_NE(result.errorWindow, nullptr);
    EXPECT_TRUE(result.cause.contains(QStringLiteral("凭据存储")));
}

}  // namespace
}  // namespace qm::test
