/*
 * Tests the history of earlier versions kept for a password entry. An edit saved through
 * ItemHistory first stores the record it replaces, then the new one, and versions() lists the kept
 * records newest first with the fields that changed. The tests follow one entry, "p1", through
 * edits, restores, a failed write, a change of key and an import. Secrets stay sealed in the
 * history, so each check of one decrypts it.
 */
#include "core/storage/ItemHistory.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/storage/BoxJson.h"
#include "core/storage/StorageService.h"
#include "core/storage/StorageVaultReencryptor.h"
#include "crypto/SecureRandom.h"
#include "support/AwaitTask.h"
#include "support/FailingFileSystem.h"
#include "support/StorageTestAccess.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::FailingFileSystem;

// Member order matters: storage is built from `files` and `key`, and it is destroyed before the
// temporary folder is removed.
struct HistoryFixture : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<FailingFileSystem> files = std::make_shared<FailingFileSystem>();
    SecureBytes key = SecureRandom::secureBytes(32);
    // The key is read through the fixture at each request, so a test that assigns a new `key`
    // switches the storage to it.
    StorageService storage{[this]() -> std::optional<SecureBytes> { return key.clone(); }, files, QString()};

    void SetUp() override { awaitTask(storage.init(root.filePath(QStringLiteral("vault")))); }
    ItemHistory& history() { return storage.itemHistory(); }

    // Every call seals the secret again, so two entries with the same secret still hold different
    // encrypted texts. The id is fixed, so saving another entry edits the same item.
    PasswordEntry entry(const QString& secret, const QString& title = QStringLiteral("Mail")) {
        PasswordEntry made;
        made.id = QStringLiteral("p1");
        made.title = title;
        made.username = QStringLiteral("me");
        made.encryptedPassword = EncryptionService::encrypt(secret, key);
        made.groupId = QStringLiteral("default");
        made.createdAt = Timestamp::now();
        made.updatedAt = made.createdAt;
        return made;
    }
    QString secretOf(const PasswordEntry& made) {
        return EncryptionService::decrypt(made.encryptedPassword, key);
    }
    // Dereferences the lookup directly, so "p1" must have been saved before.
    BoxValue storedRecord() {
        return *StorageServiceTestAccess::box(storage, BoxVaultStore::passwordsBox).get(BoxKey("p1"));
    }
};

TEST_F(HistoryFixture, AnEditKeepsTheVersionItReplacesWithWhatChanged) {
    awaitTask(storage.savePasswordEntry(entry("first")));
    const BoxValue firstStored = storedRecord();
    awaitTask(history().saveEdited(entry("second")));
    awaitTask(history().saveEdited(entry("second", QStringLiteral("Mail (work)"))));
    // Sealed again but the same secret and fields: no version.
    awaitTask(history().saveEdited(entry("second", QStringLiteral("Mail (work)"))));

    const std::vector<ItemHistory::Version> versions = history().versions("p1");
    ASSERT_EQ(versions.size(), 2u);
    // Names what the following edit changed, not what this version had changed itself: the entry
    // titled "Mail" was replaced when the title became "Mail (work)".
    EXPECT_EQ(versions[0].changedFields, QStringList{QStringLiteral("title")});
    EXPECT_EQ(versions[0].entry.title, QStringLiteral("Mail"));
    EXPECT_EQ(secretOf(versions[0].entry), QStringLiteral("second"));
    EXPECT_EQ(versions[1].changedFields, QStringList{QStringLiteral("password")});
    EXPECT_EQ(secretOf(versions[1].entry), QStringLiteral("first"));
    // The kept version is the stored record as it was, secret sealed.
    const BoxValue kept = *StorageServiceTestAccess::box(storage, ItemHistory::boxName).get(BoxKey("p1"));
    // The stored list is newest first as well, so index 1 is the record of the first save.
    // Comparing whole values shows that it was neither sealed again nor rebuilt.
    EXPECT_EQ(*kept.find(QStringLiteral("versions"))->toList()[1].find(QStringLiteral("record")),
              firstStored);
    EXPECT_EQ(secretOf(*storage.getPasswordEntry("p1")), QStringLiteral("second"));
}

TEST_F(HistoryFixture, KeepsTheLastTenVersions) {
    awaitTask(storage.savePasswordEntry(entry("v0")));
    // Thirteen edits replace v0 to v12. Only the ten newest of these stay, so the list runs from
    // v12 down to v3 and v0 to v2 are gone.
    for (int i = 1; i <= 13; ++i) {
        awaitTask(history().saveEdited(entry(QStringLiteral("v%1").arg(i))));
    }
    const std::vector<ItemHistory::Version> versions = history().versions("p1");
    ASSERT_EQ(versions.size(), std::size_t(ItemHistory::maxVersions));
    EXPECT_EQ(secretOf(versions.front().entry), QStringLiteral("v12"));
    EXPECT_EQ(secretOf(versions.back().entry), QStringLiteral("v3"));
}

TEST_F(HistoryFixture, RestoringAVersionKeepsTheCurrentOne) {
    awaitTask(storage.savePasswordEntry(entry("old", QStringLiteral("Old title"))));
    awaitTask(history().saveEdited(entry("new", QStringLiteral("New title"))));
    // Index 0 is the newest kept version, here the only one. Restoring counts as an edit, so the
    // current entry moves into the history and the restored version stays there too.
    awaitTask(history().restoreVersion("p1", 0));

    const PasswordEntry current = *storage.getPasswordEntry("p1");
    EXPECT_EQ(current.title, QStringLiteral("Old title"));
    EXPECT_EQ(secretOf(current), QStringLiteral("old"));
    const std::vector<ItemHistory::Version> versions = history().versions("p1");
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0].entry.title, QStringLiteral("New title"));
    EXPECT_EQ(secretOf(versions[0].entry), QStringLiteral("new"));
    EXPECT_EQ(versions[0].changedFields, (QStringList{QStringLiteral("title"), QStringLiteral("password")}));

    // An index past the end and an unknown item both raise.
    EXPECT_THROW(awaitTask(history().restoreVersion("p1", 5)), QmError);
    EXPECT_THROW(awaitTask(history().restoreVersion("missing", 0)), QmError);
}

TEST_F(HistoryFixture, RestoringTheOldestOfAFullHistoryStaysAtTheLimit) {
    awaitTask(storage.savePasswordEntry(entry("v0")));
    for (int i = 1; i <= 10; ++i) {
        awaitTask(history().saveEdited(entry(QStringLiteral("v%1").arg(i))));
    }
    // Ten edits leave v9 to v0, so the last index is v0. Restoring it adds v10 in front and pushes
    // v0 out of the list, so its content must be taken before the list is cut.
    awaitTask(history().restoreVersion("p1", ItemHistory::maxVersions - 1));
    EXPECT_EQ(secretOf(*storage.getPasswordEntry("p1")), QStringLiteral("v0"));
    const std::vector<ItemHistory::Version> versions = history().versions("p1");
    ASSERT_EQ(versions.size(), std::size_t(ItemHistory::maxVersions));
    EXPECT_EQ(secretOf(versions.front().entry), QStringLiteral("v10"));
}

TEST_F(HistoryFixture, AFailedSaveLeavesItemAndHistoryAsTheyWere) {
    awaitTask(storage.savePasswordEntry(entry("first")));
    const BoxValue before = storedRecord();
    files->failAfter(1, false);  // the version is written, the item is not
    EXPECT_THROW(awaitTask(history().saveEdited(entry("second"))), QmError);
    EXPECT_EQ(storedRecord(), before);
    // The history write had already succeeded, yet no version may show, because the item was never
    // replaced.
    EXPECT_TRUE(history().versions("p1").empty());
}

TEST_F(HistoryFixture, APasswordChangeResealsEveryKeptSecret) {
    // Taken before `key` changes, since the reencryptor needs both the old and the new key.
    const SecureBytes oldKey = key.clone();
    PasswordEntry first = entry("first");
    first.customFields =
        PasswordEntry::CustomFields{{QStringLiteral("PIN"), sealedfield::seal("4711", oldKey)}};
    awaitTask(storage.savePasswordEntry(first));
    awaitTask(history().saveEdited(entry("second")));

    const SecureBytes newKey = SecureRandom::secureBytes(32);
    StorageVaultReencryptor reencryptor(storage);
    awaitTask(reencryptor.reencryptAll(oldKey.clone(), newKey.clone()));
    // Switches only after everything is sealed with the new key; from here on the storage and
    // secretOf() use it.
    key = newKey.clone();
    const std::vector<ItemHistory::Version> versions = history().versions("p1");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_FALSE(versions[0].entry.unreadable);
    EXPECT_EQ(secretOf(versions[0].entry), QStringLiteral("first"));
    EXPECT_EQ(sealedfield::open(versions[0].entry.customFields->at(0).second, newKey),
              QStringLiteral("4711"));
}

TEST_F(HistoryFixture, ImportedVersionsComeFirstNewestFirst) {
    awaitTask(storage.savePasswordEntry(entry("now")));
    PasswordEntry older = entry("older");
    // The records are passed newest first and must come back in that order.
    awaitTask(history().addImported("p1", {{Timestamp::now(), boxjson::toBoxValue(entry("recent").toJson())},
                                           {Timestamp::now(), boxjson::toBoxValue(older.toJson())}}));
    const std::vector<ItemHistory::Version> versions = history().versions("p1");
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(secretOf(versions[0].entry), QStringLiteral("recent"));
    // The older record differs from the more recent one in its secret only, so the changed fields
    // are worked out for imported versions as well.
    EXPECT_EQ(versions[1].changedFields, QStringList{QStringLiteral("password")});
}

}  // namespace
}  // namespace qm
