/*
 * Tests the keychain credential store against the Secret Service on the session bus, and against a
 * bus address that leads nowhere. The fixture skips its tests where no Secret Service can be
 * reached, hands out keys unique to the run and removes them afterwards. For the dead bus, this
 * same test program is started as a child with a changed environment; the child prints one RESULT
 * line per operation and the parent checks those lines. The last test needs no bus and compares
 * the text made from each error code.
 */
#include "platform/KeychainCredentialStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>
#include <QUuid>
#include <iostream>

#include <qt6keychain/keychain.h>

#include "common/QmError.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using qm::testing::awaitTask;

const QString secretsService = QStringLiteral("org.freedesktop.secrets");
// Set in the child process that runs against a bus nobody listens on.
const char* deadBusChildFlag = "QM_KEYCHAIN_DEAD_BUS_CHILD";

// Without the address variable the answer is no before sessionBus() is called at all.
bool secretServiceReachable() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return false;
    }
    // A registered name has a running owner. The list of activatable names below covers a service
    // that the bus would start on the first call to it.
    if (bus.interface()->isServiceRegistered(secretsService)) {
        return true;
    }
    const QDBusReply<QStringList> activatable = bus.interface()->call(QStringLiteral("ListActivatableNames"));
    // A failed call gives an invalid reply, which counts as not reachable.
    return activatable.isValid() && activatable.value().contains(secretsService);
}

// Keys unique to this run, so parallel or earlier runs never interfere.
QString uniqueKey(const char* name) {
    // For the name "a" this gives qm_test_, a random UUID without braces, and _a. The UUID is new
    // on each call, so asking twice for the same name gives two different keys.
    return QStringLiteral("qm_test_%1_%2")
        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces), QString::fromUtf8(name));
}

// Holds one store and the list of keys handed out for it. Tests must get their keys from key(),
// because TearDown() removes only those.
class KeychainCredentialStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp() leaves out the test body. TearDown() still runs, but finds no keys to
        // remove.
        if (!secretServiceReachable()) {
            GTEST_SKIP() << "no Secret Service on the session bus (run through scripts/test.sh)";
        }
    }
    void TearDown() override {
        for (const QString& key : std::as_const(_used)) {
            // Caught key by key, so that one failed removal does not keep the remaining keys in
            // the keyring.
            try {
                awaitTask(store.remove(key));
            } catch (const std::exception&) {
                // Cleaning up only.
            }
        }
    }
    QString key(const char* name) {
        // Recorded before the test can use the key, so an entry is cleaned up even when the test
        // ends early.
        _used.append(uniqueKey(name));
        return _used.last();
    }

    KeychainCredentialStore store;

private:
    QStringList _used;
};

TEST_F(KeychainCredentialStoreTest, UsesTheProductServiceName) {
    // Entries are kept apart by service name, as ServicesDoNotSeeEachOthersKeys expects, so a
    // different name would hide what was stored under this one.
    EXPECT_EQ(store.service(), QStringLiteral("Quillmere"));
}

TEST_F(KeychainCredentialStoreTest, WriteReadOverwriteDeleteAgainstTheRealKeyring) {
    const QString a = key("a");
    const QString b = key("b");
    enum class Op { write, remove };
    struct Step {
        const char* name;
        Op op;
        QString key;
        QString value;
        // The state of both keys after the step, with nullopt for absent. Checking both each time
        // shows that a step on one key leaves the other alone.
        std::optional<QString> expectA;
        std::optional<QString> expectB;
    };
    // Non-ASCII characters, quotes, a line break and a tab must all come back unchanged.
    const QString unicode = QStringLiteral("密码 ✓ \"quoted\"\nsecond line\t{\"json\":1}");
    const std::vector<Step> steps = {
        {"write a", Op::write, a, QStringLiteral("first"), QStringLiteral("first"), std::nullopt},
        {"overwrite a", Op::write, a, QStringLiteral("second"), QStringLiteral("second"), std::nullopt},
        {"write b with any characters", Op::write, b, unicode, QStringLiteral("second"), unicode},
        {"write a long value", Op::write, a, QString(4096, QLatin1Char('x')), QString(4096, QLatin1Char('x')),
         unicode},
        {"delete a", Op::remove, a, {}, std::nullopt, unicode},
        {"delete a again", Op::remove, a, {}, std::nullopt, unicode},
        {"an empty value is a value", Op::write, b, QString(), std::nullopt, QString()},
        {"delete b", Op::remove, b, {}, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(awaitTask(store.read(a)), std::nullopt);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.op == Op::write) {
            awaitTask(store.write(step.key, step.value));
        } else {
            awaitTask(store.remove(step.key));
        }
        EXPECT_EQ(awaitTask(store.read(a)), step.expectA);
        EXPECT_EQ(awaitTask(store.read(b)), step.expectB);
    }
}

TEST_F(KeychainCredentialStoreTest, ServicesDoNotSeeEachOthersKeys) {
    const QString shared = key("shared");
    // This store only reads. Anything written through it would stay in the keyring, since
    // TearDown() removes keys through the fixture's store.
    KeychainCredentialStore other(QStringLiteral("QuillmereTestOther"));
    awaitTask(store.write(shared, QStringLiteral("mine")));
    EXPECT_EQ(awaitTask(other.read(shared)), std::nullopt);
    EXPECT_EQ(awaitTask(store.read(shared)), QStringLiteral("mine"));
}

// Runs in a child process whose session bus address leads nowhere: every
// operation must raise with the platform's description, none may hang, crash
// or answer "absent".
TEST(KeychainCredentialStoreDeadBusChild, EveryOperationRaises) {
    // The parent test sets the flag. In an ordinary run with a working keyring the operations
    // would succeed, and each success counts as a failure here.
    if (qEnvironmentVariableIsEmpty(deadBusChildFlag)) {
        GTEST_SKIP() << "runs only as the child of FailsWithThePlatformDescriptionWithoutSecretService";
    }
    // The fixture is not used, because its SetUp() would skip the test on a bus that cannot be
    // reached.
    KeychainCredentialStore store;
    const QString key = uniqueKey("dead");
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"read", [&] { awaitTask(store.read(key)); }},
        {"write", [&] { awaitTask(store.write(key, QStringLiteral("value"))); }},
        {"remove", [&] { awaitTask(store.remove(key)); }},
    };
    for (const auto& [name, operation] : operations) {
        try {
            operation();
            ADD_FAILURE() << name << " did not raise";
        } catch (const QmError& error) {
            // The parent searches for exactly this form, such as "RESULT read: Exception: ", so
            // both places must change together.
            std::cout << "RESULT " << name << ": " << error.displayText().toStdString() << std::endl;
        }
    }
}

// Qt shares one session bus connection within a process, and this process may already have opened
// it. A child with its own environment is sure to start with the dead address.
TEST(KeychainCredentialStoreFailureTest, FailsWithThePlatformDescriptionWithoutSecretService) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/quillmere-no-bus/socket"));
    env.insert(QString::fromLatin1(deadBusChildFlag), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Puts standard error into the same output, so the messages below show all that the child
    // printed.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=KeychainCredentialStoreDeadBusChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // More than 90 s counts as a hang. The child is killed and then waited for, so that it does
    // not outlive the test.
    if (!child.waitForFinished(90000)) {
        child.kill();
        child.waitForFinished();
        FAIL() << "credential store hung without a Secret Service";
    }
    const QString output = QString::fromUtf8(child.readAll());
    // The first check catches a crash, the second a failed child test. A child that skipped its
    // test would also exit with 0; the missing RESULT lines give that away below.
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    for (const char* name : {"read", "write", "remove"}) {
        SCOPED_TRACE(name);
        const QString prefix = QStringLiteral("RESULT %1: Exception: ").arg(QString::fromLatin1(name));
        const qsizetype at = output.indexOf(prefix);
        ASSERT_GE(at, 0) << output.toStdString();
        // Takes the text after the prefix up to the end of that line, so later output of the child
        // is not part of the description.
        const QString description = output.mid(at + prefix.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
        // Words about the keyring, not the library's or the bus's internals.
        EXPECT_TRUE(description.startsWith(QStringLiteral("没有可用的系统密钥环服务")) ||
                    description.startsWith(QStringLiteral("系统密钥环出错")))
            << description.toStdString();
        EXPECT_FALSE(description.contains(QStringLiteral("org.freedesktop"))) << description.toStdString();
    }
}

// For OtherError the detail follows after a colon, unless it is empty or just "Unknown error",
// with or without spaces around it. The other codes have a fixed text in which the detail does not
// appear.
TEST(KeychainCredentialStoreFailureTest, EachFailureReadsAsASentence) {
    const struct {
        QKeychain::Error code;
        const char* detail;
        const char* expected;
    } cases[] = {
        {QKeychain::AccessDeniedByUser, "Unknown error", "系统密钥环拒绝了访问：解锁请求被取消"},
        {QKeychain::AccessDenied, "", "系统密钥环拒绝了访问：密钥环可能已锁定"},
        {QKeychain::NoBackendAvailable, "No keychain service available",
         "没有可用的系统密钥环服务（如 GNOME Keyring 或 KWallet 未运行）"},
        {QKeychain::CouldNotDeleteEntry, "Could not delete", "无法从系统密钥环删除条目"},
        {QKeychain::NotImplemented, "", "此系统的密钥环不支持该操作"},
        {QKeychain::OtherError, "Cannot create an item in a locked collection",
         "系统密钥环出错：Cannot create an item in a locked collection"},
        {QKeychain::OtherError, " Unknown error ", "系统密钥环出错"},
        {QKeychain::OtherError, "", "系统密钥环出错"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(KeychainCredentialStore::failureText(c.code, QString::fromUtf8(c.detail)),
                  QString::fromUtf8(c.expected));
    }
}

}  // namespace
}  // namespace qm
