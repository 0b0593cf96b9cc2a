/*
 * Exercises the list of TOTP entries through adding by hand, by link and by export, deleting and
 * loading. The notifier starts out loading and turns to data or an error once an operation has
 * run. Tests compare that published state with what the storage returns, so a list that looks
 * right but was never saved is noticed. Failures are brought about through the vault, by locking
 * it, failing its writes or closing its storage, and the log lines show which changes were
 * recorded as user operations.
 */
#include "state/totp/TotpEntriesNotifier.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUuid>
#include <functional>

#include "state/VaultTestSupport.h"
#include "support/MigrationLinks.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::logMessagesFrom;
using testing::TestVault;

// addFromUri without its answer: true or a raise.
QCoro::Task<> addLink(TotpEntriesNotifier& totp, QString link) {
    // Dropping the result gives this the same task type as addManual and deleteEntry, so all three
    // fit one table of changes. An exception still passes through co_await to the caller. The link
    // is taken by value so that it lives as long as the coroutine.
    QCoro::Task<bool> adding = totp.addFromUri(std::move(link));
    co_await adding;
}

struct TotpFixture : ::testing::Test {
    TestVault vault;
    Registry registry;
    std::shared_ptr<TotpEntriesNotifier> notifier;
    QObject page;  // watches the list, as the authenticator page does

    void SetUp() override {
        // The override has to come before the first read of the provider, or the notifier would
        // not be built on the test vault's storage.
        registry.overrideWithValue(storageServiceProvider, vault.storage);
        notifier = registry.read(totpEntriesProvider);
        notifier->listen(&page, [](const TotpEntriesState&) {});
        // Cleared last, so that the tests can count log lines exactly without any left over from
        // the setup.
        LogService::instance().clear();
    }
};

TEST_F(TotpFixture, ManualEntryGetsDefaultsAndIsStoredSealed) {
    // Nobody has loaded the list yet; addManual does so itself once the entry is written, which is
    // why the log below reports one loaded entry and not zero.
    EXPECT_TRUE(notifier->state().isLoading());
    awaitTask(notifier->addManual("GitHub", "GitHub Inc", "me", "jbswy3dp ehpk3pxp"));
    ASSERT_TRUE(notifier->state().hasData());
    ASSERT_EQ(notifier->state().data().size(), 1u);
    const TotpEntry& entry = notifier->state().data()[0];
    EXPECT_FALSE(QUuid::fromString(entry.id).isNull());
    EXPECT_EQ(QUuid::fromString(entry.id).version(), QUuid::Random);
    EXPECT_EQ(entry.secret, QStringLiteral("JBSWY3DP EHPK3PXP"));  // upper-cased, nothing removed
    EXPECT_EQ(entry.digits, 6);
    EXPECT_EQ(entry.period, 30);
    EXPECT_EQ(entry.algorithm, QStringLiteral("SHA1"));
    EXPECT_EQ(entry.groupId, QStringLiteral("default"));
    // Both times must come from one reading of the clock, since two readings could differ.
    EXPECT_EQ(entry.createdAt, entry.updatedAt);
    EXPECT_EQ(logMessagesFrom("UserOperation"), QStringList{"新增 TOTP: GitHub"});
    EXPECT_EQ(logMessagesFrom("TotpProvider"), QStringList{"Loaded 1 TOTP entries"});
}

TEST_F(TotpFixture, LinksAreParsedOrRefused) {
    // A link of another kind is answered with false; it neither raises nor triggers a load.
    EXPECT_FALSE(awaitTask(notifier->addFromUri("https://example.org")));
    EXPECT_TRUE(notifier->state().isLoading());  // nothing happened
    EXPECT_TRUE(
        awaitTask(notifier->addFromUri("otpauth://totp/Acme:me?secret=JBFHX9CSUMMI2IFV&issuer=Acme")));
    ASSERT_EQ(notifier->state().data().size(), 1u);
    EXPECT_EQ(notifier->state().data()[0].issuer, QStringLiteral("Acme"));

    // A parsed link that the locked vault refused is no success.
    vault.locked = true;
    // A vault that refuses must raise instead of answering false, because false already means that
    // the link was not understood.
    try {
        awaitTask(notifier->addFromUri("otpauth://totp/Other:me?secret=GEZDGNBV"));
        ADD_FAILURE() << "a refused entry was reported as added";
    } catch (const QmError& error) {
        EXPECT_EQ(error.displayText(),
                  QStringLiteral("Exception: Master key not available. User must be unlocked first."));
    }
    vault.locked = false;
    // Only the Acme entry is stored; the refused one left nothing behind.
    EXPECT_EQ(awaitTask(vault.storage->getTotpEntries()).size(), 1u);
}

// A full disk: adding by hand, by link and deleting all raise, and the list
// shows what is stored.
TEST_F(TotpFixture, FailedWritesRaiseAndTheListIsReloadedFromStorage) {
    // Written while the disk still works, so that the reload after each failure has a known entry
    // to show.
    awaitTask(notifier->addManual("Kept", "", "a", "GEZDGNBV"));
    const QString kept = notifier->state().data()[0].id;
    vault.files->failWrites();
    // A QCoro task starts running as soon as it is made, so the table holds functions and each
    // change begins only when its turn comes.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<>()>>> changes = {
        {"manual", [&] { return notifier->addManual("New", "", "b", "JBFHX9CSUMMI2IFV"); }},
        {"link", [&] { return addLink(*notifier, "otpauth://totp/Acme:me?secret=JBFHX9CSUMMI2IFV"); }},
        {"delete", [&] { return notifier->deleteEntry(kept); }},
    };
    for (const auto& [name, change] : changes) {
        try {
            awaitTask(change());
            ADD_FAILURE() << name << " reported success";
        } catch (const QmError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("No space left on device")) << name;
        }
        // A failed change must leave data and not an error state. For the two additions this means
        // the unsaved entry is gone from the list, and for the deletion that the kept entry is
        // still shown.
        ASSERT_TRUE(notifier->state().hasData()) << name;
        ASSERT_EQ(notifier->state().data().size(), 1u) << name;
        EXPECT_EQ(notifier->state().data()[0].id, kept) << name;
    }
    EXPECT_EQ(awaitTask(vault.storage->getTotpEntries()).size(), 1u);
}

TEST_F(TotpFixture, DeleteLooksTheEntryUpAndLogsItsName) {
    awaitTask(notifier->addManual("One", "", "a", "GEZDGNBV"));
    // Copied out, because the entry it belongs to leaves the list with the next call.
    const QString id = notifier->state().data()[0].id;
    awaitTask(notifier->deleteEntry(id));
    EXPECT_TRUE(notifier->state().data().empty());
    EXPECT_TRUE(awaitTask(vault.storage->getTotpEntries()).empty());
    // Looked up with contains because adding the entry has logged a user operation as well. The
    // line shows the name, which the caller never passed: deleteEntry gets only the id.
    EXPECT_TRUE(logMessagesFrom("UserOperation").contains(QStringLiteral("删除 TOTP: One")));

    // An unknown id raises, but the list stays usable and does not turn into an error state.
    EXPECT_THROW(awaitTask(notifier->deleteEntry(QStringLiteral("missing"))), QmError);
    EXPECT_TRUE(notifier->state().hasData());
}

TEST_F(TotpFixture, FailingLoadIsLoggedAndPublished) {
    awaitTask(vault.storage->close());
    // Unlike the changes, a failing load does not raise: the error goes into the state and the
    // log, so awaiting it returns normally.
    awaitTask(notifier->loadEntries());
    ASSERT_TRUE(notifier->state().hasError());
    const QStringList lines = logMessagesFrom("TotpProvider");
    ASSERT_EQ(lines.size(), 1);
    // Message and error share one log record, separated by a line break, which is why a single
    // line is counted above.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Error loading TOTP entries\n错误: Exception: ")));
}

TEST_F(TotpFixture, ManualSecretsOutsideBase32AreRefused) {
    // Base32 uses the letters A to Z and the digits 2 to 7, which rules out the exclamation marks
    // and the zeros. Hyphens are refused although a space is accepted in a manual entry. A lone A
    // carries 5 bits, too few for one byte.
    for (const char* secret : {"!!!", "JBSW-Y3DP-EHPK-3PXP", "A", "0000000000000000"}) {
        EXPECT_THROW(awaitTask(notifier->addManual("n", "", "me", secret)), QmError) << secret;
    }
    EXPECT_TRUE(awaitTask(vault.storage->getTotpEntries()).empty());
}

// An export with three TOTP accounts and one HOTP account, imported twice:
// the second time every account is already there.
TEST_F(TotpFixture, ExportLinksAddNewAccountsOnce) {
    // The accounts differ in how the issuer is given: in its own field, as a prefix of the account
    // name, or not at all. The HOTP account reuses the first key, so its kind is what sets it
    // apart.
    const QString link = test::MigrationLinkBuilder()
                             .add("12345678901234567890", "a@x", "GitHub")
                             .add("abcdefghij", "Google:b@y", "")
                             .add("0123456789", "c", "")
                             .add("12345678901234567890", "hotp", "Bank", test::MigrationLinkBuilder::hotp)
                             .link();
    const MigrationImportResult first = awaitTask(notifier->importMigration(link));
    EXPECT_EQ(first.imported, 3);
    EXPECT_EQ(first.skipped, 1);
    ASSERT_TRUE(notifier->state().hasData());
    const TotpEntryList entries = notifier->state().data();
    ASSERT_EQ(entries.size(), 3u);
    QSet<QString> ids;
    for (const TotpEntry& entry : entries) {
        EXPECT_EQ(QUuid::fromString(entry.id).version(), QUuid::Random) << entry.id.toStdString();
        ids.insert(entry.id);
    }
    EXPECT_EQ(ids.size(), 3);
    // One user operation is logged for each account added and none for the skipped one.
    EXPECT_EQ(logMessagesFrom("UserOperation").size(), 3);

    const MigrationImportResult second = awaitTask(notifier->importMigration(link));
    EXPECT_EQ(second.imported, 0);
    // Three accounts are already known and the HOTP account is refused again, which makes four
    // skipped.
    EXPECT_EQ(second.skipped, 4);
    EXPECT_EQ(awaitTask(vault.storage->getTotpEntries()).size(), 3u);

    // The same key under another issuer is another account.
    const QString other = test::MigrationLinkBuilder().add("12345678901234567890", "a@x", "GitLab").link();
    EXPECT_EQ(awaitTask(notifier->importMigration(other)).imported, 1);
}

TEST_F(TotpFixture, DamagedExportAddsNothing) {
    const QByteArray payload =
        test::MigrationLinkBuilder().add("12345678901234567890", "a", "B").payloadBytes();
    // Only the payload is cut in half and then wrapped in a new link, so the damage is found while
    // decoding the payload and not while reading the link.
    const QString damaged = test::MigrationLinkBuilder::linkFor(payload.left(payload.size() / 2));
    EXPECT_THROW(awaitTask(notifier->importMigration(damaged)), DamagedMigrationPayload);
    EXPECT_TRUE(awaitTask(vault.storage->getTotpEntries()).empty());
    // No addition may be logged either, since the import fails as a whole.
    EXPECT_TRUE(logMessagesFrom("UserOperation").isEmpty());
}

}  // namespace
}  // namespace qm
