/*
 * Checks that deleting a password or TOTP item parks its stored record in the recycle bin, and
 * that the item can come back, expire or be purged from there. The tests go through BinFixture,
 * which keeps a vault in a temporary directory and can close and reopen it to imitate a new
 * process. Data enters through StorageService, is moved by RecycleBin, and is then compared either
 * as raw box values or as decoded entries. The fixture's key and its failing file system are
 * shared with the running service, so a test can change them while the vault is open.
 */
#include "core/storage/RecycleBin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/StorageRecordCodec.h"
#include "core/storage/StorageService.h"
#include "core/storage/VaultDocument.h"
#include "core/storage/StorageVaultReencryptor.h"
#include "crypto/SecureRandom.h"
#include "support/AwaitTask.h"
#include "support/FailingFileSystem.h"
#include "support/StorageTestAccess.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::FailingFileSystem;
using Kind = RecycleBin::Kind;

// Seals the secret under the key passed in, which need not be the one the vault uses. Both times
// are equal, as for an item that was never edited.
PasswordEntry makeEntry(const QString& id, const QString& secret, const SecureBytes& key,
                        const QString& groupId = QStringLiteral("default")) {
    PasswordEntry entry;
    entry.id = id;
    entry.title = QStringLiteral("Title ") + id;
    entry.username = QStringLiteral("user-") + id;
    entry.encryptedPassword = EncryptionService::encrypt(secret, key);
    entry.notes = QStringLiteral("notes");
    entry.groupId = groupId;
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    return entry;
}

// The secret is given in plain Base32; the storage service seals it when the entry is saved.
TotpEntry makeTotp(const QString& id) {
    TotpEntry entry;
    entry.id = id;
    entry.name = QStringLiteral("name-") + id;
    entry.issuer = QStringLiteral("Issuer");
    entry.account = QStringLiteral("me@example.org");
    entry.secret = QStringLiteral("JBFHX9CSUMMI2IFV");
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    return entry;
}

// Copies now and shifts its dateTime alone, so whatever else the Timestamp carries stays as it
// was.
Timestamp daysAgo(const Timestamp& now, int days) {
    Timestamp then = now;
    then.dateTime = now.dateTime.addSecs(-qint64(days) * 24 * 3600);  // whole days, whatever the clock change
    return then;
}

// Holds what must outlive a reopening: the directory, the file system and the key. The storage
// member is declared last and so destroyed first, while the directory and the key it refers to
// still exist.
struct BinFixture : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<FailingFileSystem> files = std::make_shared<FailingFileSystem>();
    SecureBytes key = SecureRandom::secureBytes(32);
    std::unique_ptr<StorageService> storage;

    void SetUp() override { reopen(); }

    // A new process on the same vault.
    void reopen() {
        // The first call comes from SetUp() and has nothing to close. Later the old service is
        // closed before a second one is built on the same directory, so two of them are never open
        // on it at once.
        if (storage) {
            awaitTask(storage->close());
        }
        // The provider clones the key member at each call, so assigning a new key to the fixture
        // takes effect without a reopening.
        storage = std::make_unique<StorageService>(
            [this]() -> std::optional<SecureBytes> { return key.clone(); }, files, QString());
        awaitTask(storage->init(root.filePath(QStringLiteral("vault"))));
    }
    // Asked from the current service on every call, because reopen() replaces it; a reference kept
    // from before would belong to the replaced service.
    RecycleBin& bin() { return storage->recycleBin(); }
    // Reads the box directly, past all decoding and unsealing, and gives nullopt when the id is
    // not in it.
    std::optional<BoxValue> stored(const char* box, const QString& id) {
        return StorageServiceTestAccess::box(*storage, box).get(BoxKey(id));
    }
};

TEST_F(BinFixture, DeleteThenRestoreGivesBackTheStoredRecordByteForByte) {
    PasswordEntry entry = makeEntry("p1", "s3cret", key);
    entry.customFields = PasswordEntry::CustomFields{{QStringLiteral("PIN"), QStringLiteral("1234")}};
    awaitTask(storage->savePasswordEntry(entry));
    awaitTask(storage->saveTotpEntry(makeTotp("t1")));
    // Raw copies taken before the move, since the move empties both boxes of these ids. They are
    // what the restored records are measured against.
    const BoxValue passwordBefore = *stored(BoxVaultStore::passwordsBox, "p1");
    const BoxValue totpBefore = *stored(BoxVaultStore::totpBox, "t1");

    // The order of the two moves fixes the listing below: t1 is deleted last and so comes at index
    // 0, p1 at index 1.
    awaitTask(bin().moveToBin(Kind::password, "p1"));
    awaitTask(bin().moveToBin(Kind::totp, "t1"));
    EXPECT_FALSE(stored(BoxVaultStore::passwordsBox, "p1").has_value());
    EXPECT_FALSE(stored(BoxVaultStore::totpBox, "t1").has_value());
    EXPECT_TRUE(awaitTask(storage->getPasswordEntries()).empty());
    const std::vector<RecycleBin::Item> items = bin().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].id, QStringLiteral("p1"));  // newest deletion first
    EXPECT_EQ(items[1].name, QStringLiteral("Title p1"));
    EXPECT_EQ(items[1].detail, QStringLiteral("user-p1"));
    // For a TOTP item the bin shows the issuer as the name, not the entry's own name, which here
    // is "name-t1".
    EXPECT_EQ(items[0].name, QStringLiteral("Issuer"));
    // The bin keeps the record as it was stored: the secret stays sealed.
    EXPECT_EQ(items[1].record, passwordBefore);

    // Kept across processes.
    reopen();
    awaitTask(bin().restore(Kind::password, "p1"));
    awaitTask(bin().restore(Kind::totp, "t1"));
    // Comparing whole box values covers the custom fields and the sealed secrets as well; a
    // restore that decoded the record and dropped a field would fail here.
    EXPECT_EQ(*stored(BoxVaultStore::passwordsBox, "p1"), passwordBefore);
    EXPECT_EQ(*stored(BoxVaultStore::totpBox, "t1"), totpBefore);
    EXPECT_TRUE(bin().items().empty());
    EXPECT_EQ(awaitTask(storage->getTotpEntries()).at(0).secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
}

TEST_F(BinFixture, RestoreIntoAVanishedGroupGoesToNoGroup) {
    PasswordGroup group;
    group.id = QStringLiteral("g1");
    group.name = QStringLiteral("Work");
    group.createdAt = group.updatedAt = Timestamp::now();
    awaitTask(storage->saveGroup(group));
    awaitTask(storage->savePasswordEntry(makeEntry("kept", "a", key, "g1")));
    awaitTask(storage->savePasswordEntry(makeEntry("gone", "b", key, "g1")));
    awaitTask(bin().moveToBin(Kind::password, "kept"));
    awaitTask(bin().restore(Kind::password, "kept"));
    // The counterpart to the case below: while g1 still exists, a restored entry returns to it.
    EXPECT_EQ(storage->getPasswordEntry("kept")->groupId, QStringLiteral("g1"));

    // The group is deleted while the entry lies in the bin, so the binned record still names g1
    // when it is restored.
    awaitTask(bin().moveToBin(Kind::password, "gone"));
    awaitTask(storage->deleteGroup("g1"));
    awaitTask(bin().restore(Kind::password, "gone"));
    const PasswordEntry restored = *storage->getPasswordEntry("gone");
    // Falling back to "default" keeps the entry from pointing at a group that does not exist. The
    // title and the sealed secret come through unchanged.
    EXPECT_EQ(restored.groupId, QStringLiteral("default"));
    EXPECT_EQ(restored.title, QStringLiteral("Title gone"));
    EXPECT_EQ(EncryptionService::decrypt(restored.encryptedPassword, key), QStringLiteral("b"));
}

TEST_F(BinFixture, RestoreNeverOverwritesAndUnknownIdsFail) {
    awaitTask(storage->savePasswordEntry(makeEntry("p1", "old", key)));
    awaitTask(bin().moveToBin(Kind::password, "p1"));
    // Stored again meanwhile (a backup import): the bin's copy does not replace it.
    awaitTask(storage->savePasswordEntry(makeEntry("p1", "new", key)));
    // A restore onto an id that is in use throws and leaves the bin's copy in place, so neither
    // version is lost.
    EXPECT_THROW(awaitTask(bin().restore(Kind::password, "p1")), QmError);
    EXPECT_EQ(EncryptionService::decrypt(storage->getPasswordEntry("p1")->encryptedPassword, key),
              QStringLiteral("new"));
    EXPECT_EQ(bin().items().size(), 1u);
    // An item is found by kind and id together: p1 lies in the bin as a password, so asking for it
    // as a TOTP item fails like an unknown id.
    EXPECT_THROW(awaitTask(bin().restore(Kind::totp, "p1")), QmError);
    EXPECT_THROW(awaitTask(bin().restore(Kind::password, "nothing")), QmError);
    // Moving an id that is not stored changes nothing.
    awaitTask(bin().moveToBin(Kind::totp, "nothing"));
    EXPECT_EQ(bin().items().size(), 1u);
}

TEST_F(BinFixture, ExpiryRemovesWhatWasDeletedThirtyDaysAgoOrEarlier) {
    for (const char* id : {"fresh", "old", "older"}) {
        awaitTask(storage->savePasswordEntry(makeEntry(id, "x", key)));
        awaitTask(bin().moveToBin(Kind::password, id));
    }
    awaitTask(storage->saveTotpEntry(makeTotp("t1")));
    awaitTask(bin().moveToBin(Kind::totp, "t1"));
    // The same moment dates the records and is passed to expire(), so the time the test itself
    // takes cannot shift an item across the limit.
    const Timestamp now = Timestamp::now();
    // Dates the deletions back by rewriting their bin records.
    Box& box = StorageServiceTestAccess::box(*storage, RecycleBin::boxName);
    // Replaces the one field in the bin's record and keeps the rest, using the key that RecycleBin
    // itself derives from kind and id.
    const auto deletedAt = [&](Kind kind, const QString& id, const Timestamp& when) {
        const BoxKey binKey = RecycleBin::keyOf(kind, id);
        box.put(binKey, recordcodec::withField(*box.get(binKey), "deletedAt", BoxValue(toTimeText(when))));
    };
    // The limit is inclusive: 29 days stays, exactly 30 goes, and so do 31 and 400. That makes
    // three removals, over both kinds, and leaves "fresh".
    deletedAt(Kind::password, "fresh", daysAgo(now, 29));
    deletedAt(Kind::password, "old", daysAgo(now, 30));
    deletedAt(Kind::password, "older", daysAgo(now, 400));
    deletedAt(Kind::totp, "t1", daysAgo(now, 31));

    EXPECT_EQ(bin().expire(now), 3);
    const std::vector<RecycleBin::Item> left = bin().items();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, QStringLiteral("fresh"));
    // A second run at the same moment finds nothing more to remove, so expiry can be repeated
    // without effect.
    EXPECT_EQ(bin().expire(now), 0);
}

TEST_F(BinFixture, PurgeDeletesForGoodWithTheItemsHistory) {
    awaitTask(storage->savePasswordEntry(makeEntry("p1", "one", key)));
    // Editing a stored entry is what creates history: after this one edit p1 has one earlier
    // version.
    awaitTask(storage->itemHistory().saveEdited(makeEntry("p1", "two", key)));
    awaitTask(storage->savePasswordEntry(makeEntry("p2", "x", key)));
    awaitTask(storage->saveTotpEntry(makeTotp("t1")));
    for (const char* id : {"p1", "p2"}) {
        awaitTask(bin().moveToBin(Kind::password, id));
    }
    awaitTask(bin().moveToBin(Kind::totp, "t1"));
    // In the bin, an item keeps its history for a restore.
    EXPECT_EQ(storage->itemHistory().versions("p1").size(), 1u);

    // A purge must take the history along, or earlier secrets of an item deleted for good would
    // remain in the vault.
    awaitTask(bin().purge(Kind::password, "p1"));
    EXPECT_TRUE(storage->itemHistory().versions("p1").empty());
    // Purging p1 leaves the other two items, p2 and t1, in the bin.
    EXPECT_EQ(bin().items().size(), 2u);
    awaitTask(bin().purge(Kind::password, "p1"));  // gone already: no effect
    awaitTask(bin().purgeAll());
    EXPECT_TRUE(bin().items().empty());
    EXPECT_THROW(awaitTask(bin().restore(Kind::password, "p2")), QmError);
}

// A delete stopped between its two writes (the second refused, as a kill
// after the first would leave it) loses nothing: the item is in both places,
// and the next open keeps it where it was.
TEST_F(BinFixture, AStopBetweenTheTwoWritesOfAMoveLosesNothing) {
    awaitTask(storage->savePasswordEntry(makeEntry("p1", "s3cret", key)));
    const BoxValue before = *stored(BoxVaultStore::passwordsBox, "p1");

    // The first argument is how many writes still go through: 0 refuses the bin record itself, 1
    // further down lets it pass and refuses the removal.
    files->failAfter(0, false);  // the bin write itself fails: nothing changes
    EXPECT_THROW(awaitTask(bin().moveToBin(Kind::password, "p1")), QmError);
    EXPECT_EQ(*stored(BoxVaultStore::passwordsBox, "p1"), before);
    EXPECT_TRUE(bin().items().empty());

    // The move writes the bin first and removes the stored record second. In the opposite order, a
    // stop between the two would leave the item nowhere.
    files->failAfter(1, false);  // bin written, the removal fails
    EXPECT_THROW(awaitTask(bin().moveToBin(Kind::password, "p1")), QmError);
    EXPECT_EQ(*stored(BoxVaultStore::passwordsBox, "p1"), before);
    EXPECT_EQ(bin().items().size(), 1u);

    // Opening the vault settles the duplicate: the stored record wins and the bin's copy is
    // dropped.
    reopen();
    EXPECT_EQ(*stored(BoxVaultStore::passwordsBox, "p1"), before);
    EXPECT_TRUE(bin().items().empty());

    // The same for a restore: written back, the bin's removal fails.
    awaitTask(bin().moveToBin(Kind::password, "p1"));
    // A restore also writes the new place first and clears the old one second, so here too the
    // item is briefly in both and the stored record wins at the next open.
    files->failAfter(1, false);
    EXPECT_THROW(awaitTask(bin().restore(Kind::password, "p1")), QmError);
    reopen();
    EXPECT_EQ(*stored(BoxVaultStore::passwordsBox, "p1"), before);
    EXPECT_TRUE(bin().items().empty());
}

TEST_F(BinFixture, APasswordChangeResealsTheBin) {
    const SecureBytes oldKey = key.clone();
    const SecureBytes newKey = SecureRandom::secureBytes(32);
    awaitTask(storage->savePasswordEntry(makeEntry("p1", "s3cret", oldKey)));
    awaitTask(storage->saveTotpEntry(makeTotp("t1")));
    awaitTask(bin().moveToBin(Kind::password, "p1"));
    awaitTask(bin().moveToBin(Kind::totp, "t1"));

    StorageVaultReencryptor reencryptor(*storage);
    awaitTask(reencryptor.reencryptAll(oldKey.clone(), newKey.clone()));
    // The provider still hands out the old key until this line. From here on the service reads
    // with the new one, under which the bin's records must already be sealed.
    key = newKey.clone();
    awaitTask(bin().restore(Kind::password, "p1"));
    awaitTask(bin().restore(Kind::totp, "t1"));
    // Opening with the new key shows that the bin's copy was sealed again too; left under the old
    // key, the item would come back with a secret nobody could open.
    EXPECT_EQ(EncryptionService::decrypt(storage->getPasswordEntry("p1")->encryptedPassword, newKey),
              QStringLiteral("s3cret"));
    const std::optional<TotpEntry> totp = storage->getTotpEntry("t1");
    ASSERT_TRUE(totp.has_value());
    EXPECT_FALSE(totp->unreadable);
    EXPECT_EQ(totp->secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
}

TEST_F(BinFixture, BinAndHistoryAreOwnerOnlyBoxesThatStayOutOfExports) {
    awaitTask(storage->savePasswordEntry(makeEntry("p1", "one", key)));
    awaitTask(storage->itemHistory().saveEdited(makeEntry("p1", "two", key)));
    awaitTask(storage->savePasswordEntry(makeEntry("p2", "x", key)));
    awaitTask(bin().moveToBin(Kind::password, "p2"));
    const QDir dir(storage->dataDirectory());
    for (const char* name : {"recycle_bin.qmbox", "item_history.qmbox"}) {
        ASSERT_TRUE(dir.exists(QLatin1String(name))) << name;
        // Qt gives each class of user one hex digit of its permission flags; 0x0077 selects those
        // of the group and of others, so neither may have any right on the file.
        EXPECT_EQ(QFile::permissions(dir.filePath(QLatin1String(name))).toInt() & 0x0077, 0) << name;
    }
    const vaultdocument::Json document = awaitTask(vaultdocument::exportData(*storage));
    // Two passwords were saved, but p2 lies in the bin, so the export lists p1 alone, and in its
    // current version.
    EXPECT_EQ(document["passwords"].size(), 1u);
    EXPECT_EQ(document.size(), 5u);  // version, exportedAt and the three lists only

    // An import leaves both alone.
    awaitTask(vaultdocument::importData(*storage, document));
    // The import stores p1 over itself. That neither adds a version to its history nor touches the
    // binned p2.
    EXPECT_EQ(bin().items().size(), 1u);
    EXPECT_EQ(storage->itemHistory().versions("p1").size(), 1u);
}

TEST_F(BinFixture, AMoveToAnotherDirectoryCarriesBinAndHistory) {
    awaitTask(storage->savePasswordEntry(makeEntry("p1", "one", key)));
    awaitTask(storage->itemHistory().saveEdited(makeEntry("p1", "two", key)));
    awaitTask(storage->savePasswordEntry(makeEntry("p2", "x", key)));
    awaitTask(bin().moveToBin(Kind::password, "p2"));
    awaitTask(storage->changeDataDirectory(root.filePath(QStringLiteral("moved"))));
    // The directory is reported in its cleaned form, so the expected path is cleaned as well. The
    // checks below use the same service, without a reopening.
    EXPECT_EQ(storage->dataDirectory(), QDir::cleanPath(root.filePath(QStringLiteral("moved"))));
    EXPECT_EQ(bin().items().size(), 1u);
    EXPECT_EQ(storage->itemHistory().versions("p1").size(), 1u);
}

}  // namespace
}  // namespace qm
