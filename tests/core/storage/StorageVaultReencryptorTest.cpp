/*
 * Runs the re-encryption of a stored vault from one key to another against a real storage service
 * in a temporary directory, and checks which key opens each secret afterwards. The first group of
 * tests drives the reencryptor directly, with a key held by the fixture, and also covers its
 * journal file. The second group goes through a master password change in AuthService, which then
 * supplies the storage key and calls the reencryptor itself. Failures are injected by write count
 * in the file system or by name in the credential store, and each such test then proves that the
 * old password still opens everything.
 */
#include "core/storage/StorageVaultReencryptor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/security/AuthService.h"
#include "core/storage/BoxJson.h"
#include "core/storage/StorageRecordCodec.h"
#include "core/storage/StorageService.h"
#include "crypto/SecureRandom.h"
#include "doubles/InMemoryCredentialStore.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "support/AwaitTask.h"
#include "support/FailingFileSystem.h"
#include "support/StorageTestAccess.h"

namespace qm {
namespace {

using testing::awaitTask;
using Json = nlohmann::ordered_json;

using testing::FailingFileSystem;

PasswordEntry makeEntry(const QString& id, const QString& secret, const SecureBytes& key) {
    PasswordEntry entry;
    entry.id = id;
    entry.title = QStringLiteral("Title ") + id;
    entry.username = QStringLiteral("user");
    // The password is encrypted here, not by the storage service, so the key passed in decides who
    // can open the entry. Tests use this to plant entries under a foreign key or under the new
    // one.
    entry.encryptedPassword = EncryptionService::encrypt(secret, key);
    entry.groupId = QStringLiteral("default");
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    return entry;
}

TotpEntry makeTotp(const QString& id, const QString& secret) {
    TotpEntry entry;
    entry.id = id;
    entry.name = id;
    entry.account = QStringLiteral("me");
    // The secret stays plain in this struct. saveTotpEntry seals it with the storage's current
    // key, while writing the struct's JSON straight into the box keeps it plain.
    entry.secret = secret;
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    return entry;
}

// Turns a failed decryption into an empty optional, so a wrong key can be asserted as a result
// instead of ending the test. Malformed data that makes decrypt throw looks the same.
std::optional<QString> tryDecrypt(const EncryptedData& data, const SecureBytes& key) {
    try {
        return EncryptionService::decrypt(data, key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct ReencryptFixture : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<FailingFileSystem> files = std::make_shared<FailingFileSystem>();
    std::optional<SecureBytes> key = SecureRandom::secureBytes(32);
    // The lambda reads the key member on every call, so assigning to key in a test changes what
    // storage uses from then on, and resetting it leaves storage without one. The member order
    // matters as well: storage is built from files, and reencryptor from storage.
    StorageService storage{[this]() -> std::optional<SecureBytes> {
                               return key ? std::optional<SecureBytes>(key->clone()) : std::nullopt;
                           },
                           files, QString()};
    StorageVaultReencryptor reencryptor{storage};

    void SetUp() override { awaitTask(storage.init(root.filePath(QStringLiteral("vault")))); }

    // Secrets of every stored password entry and sealed TOTP secret, opened with the key.
    QMap<QString, std::optional<QString>> openedWith(const SecureBytes& with) {
        // Both boxes share this one map under their record ids, so a password entry and a TOTP
        // entry need different ids or one would hide the other.
        QMap<QString, std::optional<QString>> opened;
        Box& passwords = StorageServiceTestAccess::box(storage, BoxVaultStore::passwordsBox);
        for (const BoxKey& k : passwords.keys()) {
            // The raw record is read from the box, bypassing the storage getters, so the result
            // depends only on the key passed in and not on the one storage currently holds.
            const Json json = recordcodec::toJson(*passwords.get(k));
            opened.insert(k.text(), tryDecrypt(EncryptedData::fromJson(json["encryptedPassword"]), with));
        }
        Box& totp = StorageServiceTestAccess::box(storage, BoxVaultStore::totpBox);
        for (const BoxKey& k : totp.keys()) {
            const Json json = recordcodec::toJson(*totp.get(k));
            // A sealed secret is a JSON object and a plain one is a string. Plain secrets are
            // skipped, so they are absent from the result and not listed as unreadable.
            if (json["secret"].is_object()) {
                opened.insert(k.text(), tryDecrypt(EncryptedData::fromJson(json["secret"]), with));
            }
        }
        return opened;
    }
};

TEST_F(ReencryptFixture, MovesEverySecretAndCanRunBackwards) {
    const SecureBytes oldKey = key->clone();
    const SecureBytes newKey = SecureRandom::secureBytes(32);
    const SecureBytes strangerKey = SecureRandom::secureBytes(32);
    awaitTask(storage.savePasswordEntry(makeEntry("p1", "one", oldKey)));
    awaitTask(storage.savePasswordEntry(makeEntry("p2", "two", oldKey)));
    // Neither the old nor the new key opens this entry, so the run has to pass over it without
    // failing and without altering it.
    awaitTask(storage.savePasswordEntry(makeEntry("stranger", "x", strangerKey)));
    awaitTask(storage.saveTotpEntry(makeTotp("t1", "JBFHX9CSUMMI2IFV")));
    // Written directly to the box because saveTotpEntry would seal the secret, and this case needs
    // one stored in plain form.
    StorageServiceTestAccess::box(storage, BoxVaultStore::totpBox)
        .put(QStringLiteral("plain"), boxjson::toBoxValue(makeTotp("plain", "GEZDGNBV").toJson()));

    awaitTask(reencryptor.reencryptAll(oldKey.clone(), newKey.clone()));
    const auto opened = openedWith(newKey);
    EXPECT_EQ(opened.value("p1"), QStringLiteral("one"));
    EXPECT_EQ(opened.value("p2"), QStringLiteral("two"));
    EXPECT_EQ(opened.value("t1"), QStringLiteral("JBFHX9CSUMMI2IFV"));
    EXPECT_FALSE(opened.value("stranger").has_value());  // left as it was
    // The check above would also pass if the entry had vanished, since a missing id yields an
    // empty optional. Opening it with its own key proves that it survived.
    EXPECT_EQ(openedWith(strangerKey).value("stranger"), QStringLiteral("x"));

    // Storage must now be given the new key, because getTotpEntries has to unseal t1 with it.
    key = newKey.clone();
    const auto totp = awaitTask(storage.getTotpEntries());
    ASSERT_EQ(totp.size(), 2u);
    // "plain" is expected ahead of "t1" although it was stored later, so the indexes here do not
    // follow the order of saving.
    EXPECT_EQ(totp[0].secret, QStringLiteral("GEZDGNBV"));  // plain legacy secret untouched
    EXPECT_EQ(totp[1].secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
    const auto entries = awaitTask(storage.getPasswordEntries());
    EXPECT_EQ(entries[0].title, QStringLiteral("Title p1"));  // other fields kept

    // Repeating is harmless; running backwards undoes it.
    awaitTask(reencryptor.reencryptAll(oldKey.clone(), newKey.clone()));
    // The preceding repeat finds p1 already under the new key, where the old key no longer opens
    // it, and must leave it alone. Otherwise this reverse run could not bring "one" back.
    awaitTask(reencryptor.reencryptAll(newKey.clone(), oldKey.clone()));
    EXPECT_EQ(openedWith(oldKey).value("p1"), QStringLiteral("one"));
    EXPECT_EQ(openedWith(oldKey).value("t1"), QStringLiteral("JBFHX9CSUMMI2IFV"));
}

// A stored item's custom fields, sealed ones opened with the key (nothing
// for a sealed value that does not open).
std::map<QString, std::optional<QString>> fieldsOpenedWith(StorageService& storage, const QString& id,
                                                           const SecureBytes& with) {
    // An id that is not stored and an entry without custom fields both give an empty map.
    std::map<QString, std::optional<QString>> opened;
    for (const PasswordEntry& entry : awaitTask(storage.getPasswordEntries())) {
        if (entry.id != id) {
            continue;
        }
        for (const auto& [name, value] : entry.customFields.value_or(PasswordEntry::CustomFields())) {
            try {
                // A plain value is returned whatever the key is, so only sealed fields say
                // anything about which key fits.
                opened[name] = sealedfield::isSealed(value) ? sealedfield::open(value, with) : value;
            } catch (const std::exception&) {
                opened[name] = std::nullopt;
            }
        }
    }
    return opened;
}

TEST_F(ReencryptFixture, SealedCustomFieldsMoveWithTheKey) {
    const SecureBytes oldKey = key->clone();
    const SecureBytes newKey = SecureRandom::secureBytes(32);
    PasswordEntry entry = makeEntry("p1", "one", oldKey);
    entry.customFields =
        PasswordEntry::CustomFields{{QStringLiteral("PIN"), sealedfield::seal("4711", oldKey)},
                                    {QStringLiteral("Branch"), QStringLiteral("North")}};
    awaitTask(storage.savePasswordEntry(entry));
    // An item whose secret already moved (a change resumed after a stop) still
    // gets its fields moved.
    PasswordEntry half = makeEntry("p2", "two", newKey);
    // The password is under the new key but the PIN is still under the old one. Each value
    // therefore has to be judged separately: skipping the whole entry because its password does
    // not open with the old key would strand the PIN.
    half.customFields =
        PasswordEntry::CustomFields{{QStringLiteral("PIN"), sealedfield::seal("0000", oldKey)}};
    awaitTask(storage.savePasswordEntry(half));

    awaitTask(reencryptor.reencryptAll(oldKey.clone(), newKey.clone()));
    using Opened = std::map<QString, std::optional<QString>>;
    EXPECT_EQ(fieldsOpenedWith(storage, "p1", newKey),
              (Opened{{"Branch", QStringLiteral("North")}, {"PIN", QStringLiteral("4711")}}));
    EXPECT_EQ(fieldsOpenedWith(storage, "p2", newKey), (Opened{{"PIN", QStringLiteral("0000")}}));
    // The new key opening the PIN is not enough; the old one must have stopped working. Using at()
    // also makes a lost field fail the test, as it throws for a missing name.
    EXPECT_EQ(fieldsOpenedWith(storage, "p1", oldKey).at("PIN"), std::nullopt);
}

TEST_F(ReencryptFixture, JournalIsWrittenWholeOwnerOnlyReadBackAndRemoved) {
    EXPECT_FALSE(awaitTask(reencryptor.readJournal()).has_value());
    awaitTask(reencryptor.writeJournal("first"));
    awaitTask(reencryptor.writeJournal("second, longer"));
    const QString path = reencryptor.journalPath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(storage.dataDirectory()).absolutePath());
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("master_password_change.journal"));
    // The second write replaces the first instead of being appended to it.
    EXPECT_EQ(awaitTask(reencryptor.readJournal()), QByteArray("second, longer"));
    // The comparison is exact, so any group or other permission bit fails it. Qt reports the
    // owner's rights and the current user's rights as separate flags, hence both pairs.
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);

    // A write that fails leaves the journal as it was, and no partial file.
    files->failAfter(0, false);
    // With a count of 0 the very next write fails, and false limits this to a single failure.
    EXPECT_THROW(awaitTask(reencryptor.writeJournal("third")), QmError);
    EXPECT_EQ(awaitTask(reencryptor.readJournal()), QByteArray("second, longer"));
    EXPECT_EQ(QDir(storage.dataDirectory()).entryList({QStringLiteral("*.new")}, QDir::Files).size(), 0);

    awaitTask(reencryptor.removeJournal());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(awaitTask(reencryptor.readJournal()).has_value());
    awaitTask(reencryptor.removeJournal());  // nothing left to remove
}

// The whole master password change through the real AuthService.
struct PasswordChangeFixture : ReencryptFixture {
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    AuthService auth{credentials, std::make_shared<UnavailableBiometricAuthenticator>()};

    void SetUp() override {
        ReencryptFixture::SetUp();
        // Drops the random key of the base fixture, so that from here on the only key comes from
        // auth.
        key.reset();
        // The source asks auth each time, so storage follows a password change without being told.
        // It has to be in place before the saves below, since saveTotpEntry seals with it.
        storage.setMasterKeySource([this] { return auth.masterKeyCopy(); });
        auth.setVaultReencryptor(&reencryptor);
        // This creates the master key, which the loop below dereferences, so it must come before
        // any entry is made.
        awaitTask(auth.setupMasterPassword(QStringLiteral("old password")));
        for (int i = 0; i < 4; ++i) {
            awaitTask(storage.savePasswordEntry(makeEntry(
                QStringLiteral("p%1").arg(i), QStringLiteral("secret %1").arg(i), *auth.masterKey())));
        }
        awaitTask(storage.saveTotpEntry(makeTotp("t1", "JBFHX9CSUMMI2IFV")));
    }

    // Every item opens with the key of one of the two passwords.
    void expectEverythingOpensWith(const SecureBytes& with) {
        const auto opened = openedWith(with);
        // Four passwords from the loop plus one TOTP secret. The count catches lost items, which
        // the loop over the map could not notice.
        EXPECT_EQ(opened.size(), 5);
        for (auto it = opened.begin(); it != opened.end(); ++it) {
            EXPECT_TRUE(it.value().has_value()) << it.key().toStdString();
        }
    }
};

TEST_F(PasswordChangeFixture, ChangeKeepsEverySecretReadable) {
    ASSERT_TRUE(awaitTask(auth.changeMasterPassword("old password", "new password")));
    expectEverythingOpensWith(*auth.masterKey());
    EXPECT_EQ(awaitTask(storage.getPasswordEntries()).size(), 4u);
    EXPECT_EQ(awaitTask(storage.getTotpEntries())[0].secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
    EXPECT_FALSE(QFile::exists(reencryptor.journalPath()));
    EXPECT_FALSE(awaitTask(auth.verifyMasterPassword("old password")));
    EXPECT_TRUE(awaitTask(auth.verifyMasterPassword("new password")));
    // Checked again after both verifications: neither the refused nor the accepted password may
    // leave auth holding a key that does not fit the vault.
    expectEverythingOpensWith(*auth.masterKey());
}

TEST_F(PasswordChangeFixture, ChangeReSealsHiddenCustomFields) {
    PasswordEntry entry = makeEntry("pin", "secret", *auth.masterKey());
    entry.customFields =
        PasswordEntry::CustomFields{{QStringLiteral("PIN"), sealedfield::seal("4711", *auth.masterKey())}};
    awaitTask(storage.savePasswordEntry(entry));
    ASSERT_TRUE(awaitTask(auth.changeMasterPassword("old password", "new password")));
    EXPECT_EQ(fieldsOpenedWith(storage, "pin", *auth.masterKey()).at("PIN"), QStringLiteral("4711"));
}

TEST_F(PasswordChangeFixture, FailureMidwayIsUndone) {
    // Cloned before the change, so the vault can be tested against the old key whatever auth holds
    // afterwards.
    const SecureBytes oldKey = auth.masterKey()->clone();
    // The journal and the passwords box are written, then the authenticator box cannot be.
    files->failAfter(2, false);
    // The third write fails once, when the passwords are already under the new key and t1 is not.
    // Later writes succeed, so the undo can finish before the exception reaches the caller.
    EXPECT_THROW(awaitTask(auth.changeMasterPassword("old password", "new password")), QmError);
    expectEverythingOpensWith(oldKey);
    EXPECT_TRUE(awaitTask(auth.verifyMasterPassword("old password")));
    EXPECT_FALSE(QFile::exists(reencryptor.journalPath()));
}

TEST_F(PasswordChangeFixture, FailureThatCannotBeUndoneIsFinishedByTheNextUnlock) {
    const SecureBytes oldKey = auth.masterKey()->clone();
    files->failAfter(2, true);  // the disk stays full, so the undo fails too
    EXPECT_THROW(awaitTask(auth.changeMasterPassword("old password", "new password")), QmError);
    // The journal has to outlive the failed undo, because the next unlock needs it to complete the
    // work.
    ASSERT_TRUE(QFile::exists(reencryptor.journalPath()));
    files->failAfter(-1, false);  // space again
    auth.lock();
    // Unlocking with the old password also completes the pending undo: the journal is gone
    // afterwards and every item opens with the old key again.
    EXPECT_TRUE(awaitTask(auth.verifyMasterPassword("old password")));
    EXPECT_FALSE(QFile::exists(reencryptor.journalPath()));
    expectEverythingOpensWith(oldKey);
    // The interrupted change was rolled back and not carried through, so the new password must be
    // refused.
    EXPECT_FALSE(awaitTask(auth.verifyMasterPassword("new password")));
}

TEST_F(PasswordChangeFixture, FailedSaltWriteLeavesTheOldPasswordWorking) {
    const SecureBytes oldKey = auth.masterKey()->clone();
    // Here the file system works and the credential store refuses one named entry, so the vault
    // files and the stored credentials must still end up agreeing on the old password.
    credentials->failWriteOf(QStringLiteral("master_salt"), QStringLiteral("keyring locked"));
    EXPECT_THROW(awaitTask(auth.changeMasterPassword("old password", "new password")), std::exception);
    expectEverythingOpensWith(oldKey);
    EXPECT_TRUE(awaitTask(auth.verifyMasterPassword("old password")));
}

TEST_F(PasswordChangeFixture, FailedVerifierWriteLeavesTheOldPasswordWorking) {
    const SecureBytes oldKey = auth.masterKey()->clone();
    credentials->failWriteOf(QStringLiteral("password_verifier"), QStringLiteral("keyring locked"));
    EXPECT_THROW(awaitTask(auth.changeMasterPassword("old password", "new password")), std::exception);
    expectEverythingOpensWith(oldKey);
    EXPECT_TRUE(awaitTask(auth.verifyMasterPassword("old password")));
    // A failed change must not leave two working passwords, so the new one is tried as well.
    EXPECT_FALSE(awaitTask(auth.verifyMasterPassword("new password")));
}

}  // namespace
}  // namespace qm
