/*
 * Exercises a password service against in-memory doubles: a credential store, a vault whose steps
 * can be made to fail, and a scripted biometric prompt. The fixture wires them into one live
 * service, and helpers start a second service over the same state to see what a later start would
 * accept. Tests first set a password, which yields the key that seals the sample secrets, then
 * tamper with state or inject a failure, and last check both what is stored and which password
 * still opens it. The vault's journal links a stopped password change to its recovery. Some tests
 * add a folder holding a second copy of the salt and verifier.
 */
#include "core/security/AuthService.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/logging/LogService.h"
#include "core/models/EncryptedData.h"
#include "core/security/VaultCredentialsFile.h"
#include "core/storage/VaultReencryptor.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using testing::awaitTask;

// Tests read, seed and damage the store directly under these two names, so they have to match the
// names the service writes.
const QString saltKey = QStringLiteral("master_salt");
const QString verifierKey = QStringLiteral("password_verifier");

// A credential store whose Nth write of a key fails (counting from 1).
class CountingStore : public InMemoryCredentialStore {
public:
    QCoro::Task<> write(QString key, QString value) override {
        // The attempt is counted before the check, so a refused write uses up its number too. A
        // key without an entry in failAt gives 0, which can't match because n starts at 1.
        const int n = ++writes[key];
        if (failAt.value(key) == n) {
            // Thrown before the base class is reached, so the previous value of the key stays in
            // place, as with a store that refuses a write outright.
            throw QmError(QStringLiteral("store refused write of ") + key);
        }
        co_await InMemoryCredentialStore::write(key, value);
    }
    QMap<QString, int> writes;
    QMap<QString, int> failAt;
};

// The vault side of a password change: a few sealed secrets and the journal,
// with failures that can be injected at each step. Copyable, so a test can
// keep the state a stop left and try both passwords on it.
class FakeVault : public VaultReencryptor {
public:
    // The failure comes before the assignment, so a refused write leaves the earlier journal, or
    // none, exactly as it was.
    QCoro::Task<> writeJournal(QByteArray text) override {
        if (failJournalWrite) {
            throw QmError(QStringLiteral("disk full"));
        }
        journal = text;
        co_return;
    }

    QCoro::Task<std::optional<QByteArray>> readJournal() override {
        std::optional<QByteArray> text = journal;
        co_return text;
    }

    QCoro::Task<> removeJournal() override {
        // A refused removal keeps the journal, which is how several tests get a finished
        // re-encryption with its journal still present.
        if (failJournalRemove) {
            throw QmError(QStringLiteral("read-only file system"));
        }
        journal.reset();
        co_return;
    }

    // Works in place, one item after another, so a failure leaves a mix of items under both keys.
    // It can be run again on such a mix: an item that doesn't open with `from` is accepted if it
    // opens with `to`, and an item that opens with neither lets the QmError out.
    QCoro::Task<> reencryptAll(SecureBytes from, SecureBytes to) override {
        ++reencryptRuns;
        for (int i = 0; i < items.size(); ++i) {
            // The check comes before the item is touched. With failAtItem = 2, items 0 and 1 are
            // already under `to` while 2 and 3 are still under `from`. At the default of 0 no run
            // matches, since the counter is at least 1 here.
            if (failReencryptRun == reencryptRuns && i == failAtItem) {
                throw QmError(QStringLiteral("write failed midway"));
            }
            try {
                const QString plain = EncryptionService::decrypt(items[i], from);
                items[i] = EncryptionService::encrypt(plain, to);
            } catch (const QmError&) {
                // Already under `to` (from an earlier, interrupted run)?
                EncryptionService::decrypt(items[i], to);
            }
        }
        co_return;
    }

    // Kept in the same order as `secrets`, because opensAll compares by position.
    QList<EncryptedData> items;
    std::optional<QByteArray> journal;
    bool failJournalWrite = false;
    bool failJournalRemove = false;
    // Counts runs that were started, including those that fail, so 0 proves that a change never
    // reached the vault.
    int reencryptRuns = 0;
    int failReencryptRun = 0;  // which run fails (1 = forward, 2 = undo), 0 = none
    int failAtItem = 0;
};

// The position in this list identifies a secret once it is sealed. One entry has a non-ASCII
// character, so the round trip covers more than plain ASCII.
const QStringList secrets = {QStringLiteral("pw-one"), QStringLiteral("JBFHX9CSUMMI2IFV"),
                             QStringLiteral("pw-三"), QStringLiteral("pw-four")};

class AuthServiceTest : public ::testing::Test {
public:
    // Also called by tests that loop over cases, to get a new store with its write counters at
    // zero and an empty vault. It leaves the folder and folderUserVault as they are.
    void SetUp() override {
        vault = FakeVault();
        store = std::make_shared<CountingStore>();
        biometrics = std::make_shared<ScriptedBiometricAuthenticator>();
        // The clock reads `now` through the fixture at each call, so it may be set after this
        // line, and a test moves time on by changing the field.
        auth = std::make_unique<AuthService>(store, biometrics, [this] { return now; });
        auth->setVaultReencryptor(&vault);
        now = Timestamp::now();
    }

    // The password has to be set first, as its key seals the items. That setup is write number 1
    // of both the salt and the verifier, so failAt = 2 afterwards hits the first write made by a
    // password change.
    void setUpVault(const QString& password) {
        awaitTask(auth->setupMasterPassword(password));
        for (const QString& s : secrets) {
            vault.items.append(EncryptionService::encrypt(s, *auth->masterKey()));
        }
    }

    // The proof kept in a vault folder from now on; userVault as start-up says.
    void useFolder(bool userVault) {
        // Remembered so that unlockFresh gives its new service the same folder and the same role.
        folderUserVault = userVault;
        auth->setVaultFolder(folder.path(), userVault);
    }
    std::optional<VaultCredentials> folderCopy() const { return VaultCredentialsFile(folder.path()).read(); }
    std::optional<VaultCredentials> storePair() const {
        // Half a pair counts as none. Presence is what matters here, so a key with an empty value
        // still counts as present.
        if (!store->values().contains(saltKey) || !store->values().contains(verifierKey)) {
            return std::nullopt;
        }
        return VaultCredentials{store->values().value(saltKey), store->values().value(verifierKey)};
    }

    // A second service over the same store and vault: what the next start would see.
    std::optional<SecureBytes> unlockFresh(const QString& password) {
        // The new service holds no key, so the result depends on the store, the folder and the
        // vault alone. Those are shared with the fixture, so whatever the unlock writes, such as
        // finishing a journal, stays visible afterwards.
        AuthService fresh(store, biometrics);
        fresh.setVaultReencryptor(&vault);
        if (folderUserVault) {
            fresh.setVaultFolder(folder.path(), *folderUserVault);
        }
        if (!awaitTask(fresh.verifyMasterPassword(password))) {
            return std::nullopt;
        }
        // Hands out a copy, since the service and the key it holds end with this function.
        return fresh.masterKeyCopy();
    }

    // Compares by position with `secrets`, so the list may not be longer than that. A failed
    // decryption counts as a plain no. An empty list gives true, so the vault has to be filled for
    // the answer to mean anything.
    static bool opensAll(const QList<EncryptedData>& items, const SecureBytes& key) {
        for (int i = 0; i < items.size(); ++i) {
            try {
                if (EncryptionService::decrypt(items[i], key) != secrets[i]) {
                    return false;
                }
            } catch (const QmError&) {
                return false;
            }
        }
        return true;
    }

    bool liveReadableWith(const QString& password) {
        // The unlock has to come before the items are read, because it may re-encrypt them while
        // finishing a journal.
        const auto key = unlockFresh(password);
        return key && opensAll(vault.items, *key);
    }

    // Whether the next start, given this password, opens every secret; the
    // vault and store are put back afterwards so the other password can be
    // tried on the same state.
    bool startOpensAllWith(const QString& password) {
        // Saves the whole vault and the stored values, because an unlock may finish the change and
        // remove the journal. The folder's copy is not saved, so this suits tests that use no
        // folder.
        const FakeVault savedVault = vault;
        const auto savedValues = store->values();
        // The unlock runs first and the journal is looked at afterwards, so true means that
        // recovery both opened the secrets and cleaned up after itself.
        const bool opened = liveReadableWith(password) && !vault.journal.has_value();
        vault = savedVault;
        store->values() = savedValues;
        return opened;
    }

    std::shared_ptr<CountingStore> store;
    std::shared_ptr<ScriptedBiometricAuthenticator> biometrics;
    std::unique_ptr<AuthService> auth;
    FakeVault vault;
    Timestamp now;
    QTemporaryDir folder;
    // Empty means that no folder is set on a fresh service, which differs from false, where a
    // folder is set but is not the user's own.
    std::optional<bool> folderUserVault;  // set once a folder is used
};

// A credential store that cannot be reached (no Secret Service).
class UnreachableStore : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override {
        throw QmError(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
        // Never reached, but it makes the function a coroutine. The exception then travels inside
        // the task and appears when the task is awaited; the two methods below rely on the same
        // thing.
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override {
        throw QmError(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
        co_return;
    }
    QCoro::Task<> remove(QString) override {
        throw QmError(QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY"));
        co_return;
    }
};

TEST_F(AuthServiceTest, SetupWritesHexSaltAndCompactVerifier) {
    EXPECT_FALSE(awaitTask(auth->hasMasterPassword()));
    awaitTask(auth->setupMasterPassword(QStringLiteral("first password")));
    EXPECT_TRUE(awaitTask(auth->hasMasterPassword()));

    const QString salt = store->values().value(saltKey);
    // Sixteen bytes at two hex digits each give 32 characters.
    EXPECT_EQ(salt.size(), 32);
    EXPECT_EQ(salt, salt.toLower());
    EXPECT_EQ(AuthService::saltFromHex(salt).size(), 16);
    const QString verifier = store->values().value(verifierKey);
    // These checks pin the stored text itself: the nonce comes first and there are no spaces
    // between the fields.
    EXPECT_TRUE(verifier.startsWith(QStringLiteral("{\"nonce\":\""))) << verifier.toStdString();
    EXPECT_TRUE(verifier.contains(QStringLiteral("\",\"ciphertext\":\"")));
    EXPECT_TRUE(verifier.contains(QStringLiteral("\",\"tag\":\"")));
    EXPECT_FALSE(verifier.contains(QLatin1Char(' ')));
    EXPECT_EQ(QString::fromLatin1(AuthService::verificationText).size(), 16);

    // Unlocked by setup, but the time window needs a verification.
    ASSERT_TRUE(auth->masterKey().has_value());
    EXPECT_EQ(auth->masterKey()->size(), 32u);
    // Setup leaves a key but no unlock time, so the window check fails although the service is
    // unlocked.
    EXPECT_FALSE(auth->unlockTime().has_value());
    EXPECT_FALSE(auth->isUnlockValid(std::chrono::seconds(60)));
}

TEST_F(AuthServiceTest, HasMasterPasswordNeedsBothKeys) {
    store->values().insert(saltKey, QStringLiteral("00"));
    EXPECT_FALSE(awaitTask(auth->hasMasterPassword()));
    // An empty verifier is enough here: the question is answered by the presence of both keys,
    // without looking at their content.
    store->values().insert(verifierKey, QString());
    EXPECT_TRUE(awaitTask(auth->hasMasterPassword()));
    store->values().remove(saltKey);
    EXPECT_FALSE(awaitTask(auth->hasMasterPassword()));
}

TEST_F(AuthServiceTest, HexSaltCodec) {
    EXPECT_EQ(AuthService::saltToHex(QByteArray::fromHex("0a00ff10")), QStringLiteral("0a00ff10"));
    // Digits of either case are accepted and an odd last digit is dropped: seven characters give
    // the three bytes 0a, 0b and ff.
    EXPECT_EQ(AuthService::saltFromHex(QStringLiteral("0A0bFf1")), QByteArray::fromHex("0a0bff"));
    // Qt's own fromHex skips characters that aren't hex digits, which would quietly give a
    // different salt, so the codec has to raise instead.
    EXPECT_THROW(AuthService::saltFromHex(QStringLiteral("0g")), QmError);
}

TEST_F(AuthServiceTest, VerifySetsKeyAndTimeAndWindowExpires) {
    awaitTask(auth->setupMasterPassword(QStringLiteral("pa55")));
    auth->lock();
    EXPECT_FALSE(auth->masterKey().has_value());

    EXPECT_TRUE(awaitTask(auth->verifyMasterPassword(QStringLiteral("pa55"))));
    ASSERT_TRUE(auth->masterKey().has_value());
    ASSERT_TRUE(auth->unlockTime().has_value());
    EXPECT_TRUE(auth->isUnlockValid(std::chrono::seconds(60)));
    // The end of the window is exclusive: at 59 seconds a 60-second window still holds, and one
    // second later, at exactly 60, it has closed.
    now.dateTime = now.dateTime.addSecs(59);
    EXPECT_TRUE(auth->isUnlockValid(std::chrono::seconds(60)));
    now.dateTime = now.dateTime.addSecs(1);
    EXPECT_FALSE(auth->isUnlockValid(std::chrono::seconds(60)));

    auth->lock();
    EXPECT_FALSE(auth->masterKey().has_value());
    EXPECT_FALSE(auth->unlockTime().has_value());
    // Even a very long window can't help after a lock, because the time it would be measured from
    // is gone.
    EXPECT_FALSE(auth->isUnlockValid(std::chrono::hours(1000)));
}

TEST_F(AuthServiceTest, UppercaseSaltStillVerifies) {
    awaitTask(auth->setupMasterPassword(QStringLiteral("pa55")));
    // The key is derived from the decoded bytes, so the case of the hex digits must not change the
    // outcome.
    store->values()[saltKey] = store->values()[saltKey].toUpper();
    EXPECT_TRUE(awaitTask(auth->verifyMasterPassword(QStringLiteral("pa55"))));
}

TEST_F(AuthServiceTest, FailedVerificationsAnswerNoAndKeepTheUnlockedKey) {
    awaitTask(auth->setupMasterPassword(QStringLiteral("right")));
    ASSERT_TRUE(awaitTask(auth->verifyMasterPassword(QStringLiteral("right"))));
    // Copies of the key and the time, to compare with after each refused attempt.
    const SecureBytes keyBefore = auth->masterKey()->clone();
    const Timestamp timeBefore = *auth->unlockTime();
    const QString goodSalt = store->values()[saltKey];
    const QString goodVerifier = store->values()[verifierKey];

    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Apart from the first case, each one damages the stored proof in one way. The "zz" salt keeps
    // its length so that only its digits are wrong. The failing read stands last because the loop
    // puts back the two values but doesn't disarm that failure for a later case.
    const Case cases[] = {
        {"wrong password", [] {}},
        {"salt missing", [&] { store->values().remove(saltKey); }},
        {"verifier missing", [&] { store->values().remove(verifierKey); }},
        {"salt not hex", [&] { store->values()[saltKey] = QStringLiteral("zz") + goodSalt.mid(2); }},
        {"other salt", [&] { store->values()[saltKey] = QString(32, QLatin1Char('0')); }},
        {"verifier not json", [&] { store->values()[verifierKey] = QStringLiteral("{nonce"); }},
        {"verifier field missing",
         [&] { store->values()[verifierKey] = QStringLiteral("{\"nonce\":\"x\"}"); }},
        {"verifier field not text",
         [&] {
             store->values()[verifierKey] = QStringLiteral("{\"nonce\":1,\"ciphertext\":\"\",\"tag\":\"\"}");
         }},
        {"store read fails", [&] { store->failReadOf(saltKey, QStringLiteral("locked keyring")); }},
    };
    for (const Case& c : cases) {
        // Both values are put back before each case, so damage doesn't carry over and every
        // refusal has a single cause.
        store->values()[saltKey] = goodSalt;
        store->values()[verifierKey] = goodVerifier;
        c.arrange();
        // The remaining cases type the right password, so their refusal has to come from what is
        // stored.
        const QString password = QString::fromLatin1(c.name) == QLatin1String("wrong password")
                                     ? QStringLiteral("wrong")
                                     : QStringLiteral("right");
        EXPECT_FALSE(awaitTask(auth->verifyMasterPassword(password))) << c.name;
        ASSERT_TRUE(auth->masterKey().has_value()) << c.name;
        EXPECT_TRUE(*auth->masterKey() == keyBefore) << c.name;
        EXPECT_EQ(*auth->unlockTime(), timeBefore) << c.name;
    }
}

TEST_F(AuthServiceTest, VerifierForAnotherTextIsRefused) {
    awaitTask(auth->setupMasterPassword(QStringLiteral("right")));
    const SecureBytes key = auth->masterKey()->clone();
    // Sealed with the right key, so decryption succeeds, and 16 characters long like the real
    // text. The refusal therefore has to come from comparing the content.
    store->values()[verifierKey] = QString::fromStdString(
        EncryptionService::encrypt(QStringLiteral("something else!!"), key).toJson().dump());
    auth->lock();
    EXPECT_FALSE(awaitTask(auth->verifyMasterPassword(QStringLiteral("right"))));
    EXPECT_FALSE(auth->masterKey().has_value());
}

TEST_F(AuthServiceTest, SetupRestoresPreviousSaltWhenVerifierWriteFails) {
    awaitTask(auth->setupMasterPassword(QStringLiteral("old")));
    const auto before = store->values();
    store->failWriteOf(verifierKey, QStringLiteral("keyring gone"));
    // The new salt is already stored when the verifier write fails. Left there beside the old
    // verifier, it would lock out the old password, so setup has to put the old salt back before
    // it raises.
    EXPECT_THROW(awaitTask(auth->setupMasterPassword(QStringLiteral("new"))), QmError);
    EXPECT_EQ(store->values(), before);
    EXPECT_TRUE(unlockFresh(QStringLiteral("old")).has_value());

    // First setup: nothing to restore, so the lone salt is taken away.
    store->values().clear();
    store->failWriteOf(verifierKey, QStringLiteral("keyring gone"));
    EXPECT_THROW(awaitTask(auth->setupMasterPassword(QStringLiteral("new"))), QmError);
    // A salt without a verifier can't prove any password, so nothing of the failed first setup may
    // remain.
    EXPECT_FALSE(store->values().contains(saltKey));
}

TEST_F(AuthServiceTest, ChangeWithWrongCurrentPasswordWritesNothing) {
    setUpVault(QStringLiteral("old"));
    const auto before = store->values();
    // A wrong current password is an answer of false, not an exception, and it is given before the
    // journal, the vault or the store is touched.
    EXPECT_FALSE(awaitTask(auth->changeMasterPassword(QStringLiteral("nope"), QStringLiteral("new"))));
    EXPECT_EQ(store->values(), before);
    EXPECT_EQ(vault.reencryptRuns, 0);
    EXPECT_FALSE(vault.journal.has_value());
}

TEST_F(AuthServiceTest, ChangeReencryptsEverySecretAndOnlyNewPasswordVerifies) {
    setUpVault(QStringLiteral("old"));
    ASSERT_TRUE(awaitTask(auth->changeMasterPassword(QStringLiteral("old"), QStringLiteral("new"))));
    EXPECT_FALSE(unlockFresh(QStringLiteral("old")).has_value());
    EXPECT_TRUE(liveReadableWith(QStringLiteral("new")));
    // The running service has to switch to the new key as well, or it could not read its own vault
    // until the next unlock.
    EXPECT_TRUE(opensAll(vault.items, *auth->masterKey()));
    EXPECT_TRUE(*auth->masterKey() == *unlockFresh(QStringLiteral("new")));
    EXPECT_FALSE(vault.journal.has_value()) << "journal removed after success";
    // Setup alone gives no unlock time, so the open window here comes from the change, which
    // counts as a verification.
    EXPECT_TRUE(auth->isUnlockValid(std::chrono::seconds(60)));
}

TEST_F(AuthServiceTest, ChangeWithoutVaultRaisesAndWritesNothing) {
    setUpVault(QStringLiteral("old"));
    // Without a vault the secrets could not follow the new key, so the change has to raise before
    // it replaces the salt or the verifier.
    auth->setVaultReencryptor(nullptr);
    const auto before = store->values();
    EXPECT_THROW(awaitTask(auth->changeMasterPassword(QStringLiteral("old"), QStringLiteral("new"))),
                 QmError);
    EXPECT_EQ(store->values(), before);
}

// A failure at each step is undone where the undo itself works; where it
// does not, the journal stays and the next start opens every secret with
// either password.
TEST_F(AuthServiceTest, FailureAtEachStepOfAChangeKeepsEverythingRecoverable) {
    struct Case {
        const char* name;
        std::function<void(AuthServiceTest&)> inject;
        // Whether the change is fully rolled back. It decides if the journal should be gone and if
        // the new password should be refused.
        bool undoCompletes;
    };
    // The write numbers follow from the setup: write 1 is the setup, write 2 the change, and write
    // 3 of the salt is the attempt to restore the old one.
    const Case cases[] = {
        {"journal write", [](AuthServiceTest& t) { t.vault.failJournalWrite = true; }, true},
        {"re-encryption midway",
         [](AuthServiceTest& t) {
             // Stops with items 0 and 1 under the new key. The undo, run 2, turns those two back
             // and finds items 2 and 3 already under the old key, which reencryptAll accepts.
             t.vault.failReencryptRun = 1;
             t.vault.failAtItem = 2;
         },
         true},
        {"salt write", [](AuthServiceTest& t) { t.store->failAt[saltKey] = 2; }, true},
        {"verifier write", [](AuthServiceTest& t) { t.store->failAt[verifierKey] = 2; }, true},
        {"verifier write then salt restore",
         [](AuthServiceTest& t) {
             // The new salt stays beside the old verifier, a pair that matches neither password,
             // so only the journal can lead back.
             t.store->failAt[verifierKey] = 2;
             t.store->failAt[saltKey] = 3;
         },
         false},
        {"verifier write then undo of the re-encryption",
         [](AuthServiceTest& t) {
             t.store->failAt[verifierKey] = 2;
             // The undo turns item 0 back and stops at item 1, so the vault holds items under both
             // keys until a later start sorts them out.
             t.vault.failReencryptRun = 2;
             t.vault.failAtItem = 1;
         },
         false},
        {"journal removal", [](AuthServiceTest& t) { t.vault.failJournalRemove = true; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new store, as the write numbers above count from the first setup.
        SetUp();
        setUpVault(QStringLiteral("old"));
        ASSERT_TRUE(awaitTask(auth->verifyMasterPassword(QStringLiteral("old"))));
        c.inject(*this);
        EXPECT_THROW(awaitTask(auth->changeMasterPassword(QStringLiteral("old"), QStringLiteral("new"))),
                     QmError);
        // The faults are lifted before recovery is tried, since the next start removes the journal
        // and may re-encrypt. With failReencryptRun at 0, a leftover failAtItem has no effect.
        vault.failJournalRemove = false;
        vault.failReencryptRun = 0;
        store->failAt.clear();

        // The journal has to remain exactly when the undo stopped short: removed too early,
        // nothing could repair the state, and kept after a full undo it would still offer the new
        // password.
        EXPECT_EQ(vault.journal.has_value(), !c.undoCompletes);
        // This check puts the vault and the store back, so the new password below meets the same
        // stopped state.
        EXPECT_TRUE(startOpensAllWith(QStringLiteral("old")));
        if (c.undoCompletes) {
            EXPECT_FALSE(unlockFresh(QStringLiteral("new")).has_value()) << "the change did not happen";
        } else {
            EXPECT_TRUE(startOpensAllWith(QStringLiteral("new")));
        }
    }
}

TEST_F(AuthServiceTest, JournalFinishesTowardsTheTypedPasswordOnly) {
    setUpVault(QStringLiteral("old"));
    // Fails the verifier write of the change and then the restoring of the salt, so the journal is
    // left behind.
    store->failAt[verifierKey] = 2;
    store->failAt[saltKey] = 3;
    EXPECT_THROW(awaitTask(auth->changeMasterPassword(QStringLiteral("old"), QStringLiteral("new"))),
                 QmError);
    store->failAt.clear();
    ASSERT_TRUE(vault.journal.has_value());

    EXPECT_FALSE(unlockFresh(QStringLiteral("neither")).has_value());
    EXPECT_TRUE(vault.journal.has_value()) << "a wrong password changes nothing";

    // This unlock is not rolled back, unlike in startOpensAllWith. The first password that fits
    // decides the direction, and the other one stops working for good.
    const auto key = unlockFresh(QStringLiteral("new"));
    ASSERT_TRUE(key.has_value());
    EXPECT_FALSE(vault.journal.has_value());
    EXPECT_TRUE(opensAll(vault.items, *key));
    EXPECT_FALSE(unlockFresh(QStringLiteral("old")).has_value()) << "finished: the old one is gone";
    EXPECT_TRUE(*unlockFresh(QStringLiteral("new")) == *key);
}

TEST_F(AuthServiceTest, JournalHoldsNoKeyOrPasswordInTheClear) {
    setUpVault(QStringLiteral("old-password-1"));
    // Keeps the journal after the change so that its text can be inspected.
    vault.failJournalRemove = true;
    // Read before the change, while the service still holds the key of the old password.
    const QString oldKeyHex = QString::fromLatin1(auth->masterKey()->view().toByteArray().toHex());
    EXPECT_THROW(awaitTask(auth->changeMasterPassword(QStringLiteral("old-password-1"),
                                                      QStringLiteral("new-password-2"))),
                 QmError);
    ASSERT_TRUE(vault.journal.has_value());
    const QString text = QString::fromUtf8(*vault.journal);
    const QString newKeyHex = QString::fromLatin1(auth->masterKey()->view().toByteArray().toHex());
    for (const QString& secret :
         {QStringLiteral("old-password-1"), QStringLiteral("new-password-2"), oldKeyHex, newKeyHex}) {
        // Hex can be written in either case, so the search ignores case.
        EXPECT_FALSE(text.contains(secret, Qt::CaseInsensitive));
    }
}

TEST_F(AuthServiceTest, FolderCopyOpensTheVaultAfterACredentialStoreReset) {
    // The folder has to be set before the password, so that setup writes the pair to both places.
    useFolder(true);
    setUpVault(QStringLiteral("folder password"));
    ASSERT_TRUE(folderCopy().has_value());
    EXPECT_EQ(folderCopy(), storePair()) << "the user's vault is mirrored";

    store->values().clear();  // a new keyring, a new machine
    // The store is empty now, so the folder's copy alone has to give this answer.
    EXPECT_TRUE(awaitTask(auth->hasMasterPassword()));
    const auto key = unlockFresh(QStringLiteral("folder password"));
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(opensAll(vault.items, *key));
    EXPECT_EQ(storePair(), folderCopy()) << "the credential store gets the user's vault back";
    EXPECT_FALSE(unlockFresh(QStringLiteral("wrong password")).has_value());
}

TEST_F(AuthServiceTest, FolderCopyDecidesOverADifferentCredentialStorePair) {
    awaitTask(auth->setupMasterPassword(QStringLiteral("keyring password")));
    const auto keyringPair = storePair();
    useFolder(true);
    awaitTask(auth->setupMasterPassword(QStringLiteral("folder password")));
    // The second setup wrote both places. Putting the first pair back makes the store and the
    // folder disagree, each valid for a different password.
    store->values()[saltKey] = keyringPair->saltHex;
    store->values()[verifierKey] = keyringPair->verifierJson;

    // This password fits the pair in the store, yet it is refused because the folder's copy is the
    // one that counts.
    EXPECT_FALSE(unlockFresh(QStringLiteral("keyring password")).has_value());
    EXPECT_EQ(storePair(), keyringPair) << "a refused password writes nothing";
    EXPECT_TRUE(unlockFresh(QStringLiteral("folder password")).has_value());
    // Only after the right password is the differing pair in the store replaced by the folder's.
    EXPECT_EQ(storePair(), folderCopy());
}

// --data-dir OTHER: the credential store's proof belongs to the user's vault
// and is never checked, read for the salt or written for this folder.
TEST_F(AuthServiceTest, AFolderNamedForOneRunNeverUsesTheCredentialStore) {
    awaitTask(auth->setupMasterPassword(QStringLiteral("user vault password")));
    const auto userPair = storePair();
    useFolder(false);
    // The store still holds a complete pair, but for a folder that isn't the user's vault it must
    // count as no password at all.
    EXPECT_FALSE(awaitTask(auth->hasMasterPassword()));
    EXPECT_FALSE(awaitTask(auth->masterSaltHex()).has_value());
    EXPECT_FALSE(unlockFresh(QStringLiteral("user vault password")).has_value());
    EXPECT_FALSE(folderCopy().has_value());

    awaitTask(auth->setupMasterPassword(QStringLiteral("other vault password")));
    // Setting a password for such a folder writes the folder's copy alone; overwriting the store
    // would lock the user out of their own vault.
    EXPECT_EQ(storePair(), userPair);
    EXPECT_EQ(awaitTask(auth->masterSaltHex()), folderCopy()->saltHex);
    EXPECT_TRUE(unlockFresh(QStringLiteral("other vault password")).has_value());
    EXPECT_FALSE(unlockFresh(QStringLiteral("user vault password")).has_value());
    EXPECT_EQ(storePair(), userPair);
}

TEST_F(AuthServiceTest, AUserFolderWithoutACopyGetsOneAtItsFirstUnlock) {
    // Done before the folder is set, so the pair exists in the store only.
    setUpVault(QStringLiteral("older vault"));
    useFolder(true);
    EXPECT_FALSE(folderCopy().has_value());
    EXPECT_TRUE(awaitTask(auth->hasMasterPassword()));
    EXPECT_FALSE(unlockFresh(QStringLiteral("wrong")).has_value());
    EXPECT_FALSE(folderCopy().has_value()) << "only a right password writes the copy";
    ASSERT_TRUE(unlockFresh(QStringLiteral("older vault")).has_value());
    EXPECT_EQ(folderCopy(), storePair());

    // An unreadable copy marks a vault all the same, and is written again.
    QFile file(VaultCredentialsFile::pathIn(folder.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{not json");
    file.close();
    EXPECT_TRUE(awaitTask(auth->hasMasterPassword()));
    // The damaged file can't prove anything, so the pair in the store has to verify the password,
    // and the copy is then replaced from it.
    ASSERT_TRUE(unlockFresh(QStringLiteral("older vault")).has_value());
    EXPECT_EQ(folderCopy(), storePair());
}

TEST_F(AuthServiceTest, AFolderVaultWorksWithoutAReachableCredentialStore) {
    AuthService offline(std::make_shared<UnreachableStore>(), biometrics, [this] { return now; });
    offline.setVaultReencryptor(&vault);
    offline.setVaultFolder(folder.path(), true);
    // False would claim that there is no vault, when in truth nobody could be asked, so the
    // store's error has to come through.
    EXPECT_THROW(awaitTask(offline.hasMasterPassword()), QmError) << "no copy: only the store could tell";

    // With a folder of the user's own, its copy is proof enough, so the failing store must not
    // make the setup fail.
    awaitTask(offline.setupMasterPassword(QStringLiteral("offline password")));
    ASSERT_TRUE(folderCopy().has_value());
    for (const QString& s : secrets) {
        vault.items.append(EncryptionService::encrypt(s, *offline.masterKey()));
    }
    EXPECT_TRUE(awaitTask(offline.hasMasterPassword()));
    offline.lock();
    EXPECT_TRUE(awaitTask(offline.verifyMasterPassword(QStringLiteral("offline password"))));
    // The change has to run to its end on the folder's copy alone; a store error treated as a
    // failed step would undo it or leave the journal behind.
    EXPECT_TRUE(awaitTask(
        offline.changeMasterPassword(QStringLiteral("offline password"), QStringLiteral("changed offline"))));
    EXPECT_FALSE(vault.journal.has_value());
    offline.lock();
    EXPECT_FALSE(awaitTask(offline.verifyMasterPassword(QStringLiteral("offline password"))));
    EXPECT_TRUE(awaitTask(offline.verifyMasterPassword(QStringLiteral("changed offline"))));
    EXPECT_TRUE(opensAll(vault.items, *offline.masterKey()));
}

// A change that stopped midway is finished from the journal even when the
// credential store was reset meanwhile: the folder's copy ends in step.
TEST_F(AuthServiceTest, InterruptedChangeKeepsTheFolderCopyInStep) {
    for (const QString& typed : {QStringLiteral("old"), QStringLiteral("new")}) {
        SCOPED_TRACE(typed.toStdString());
        // The folder is the same in both passes, so the setup below replaces the copy left by the
        // first one.
        SetUp();
        useFolder(true);
        setUpVault(QStringLiteral("old"));
        // Stops at the very last step, with the new key in use and the journal still there, so
        // either password can be tried next.
        vault.failJournalRemove = true;
        EXPECT_THROW(awaitTask(auth->changeMasterPassword(QStringLiteral("old"), QStringLiteral("new"))),
                     QmError);
        vault.failJournalRemove = false;
        ASSERT_TRUE(vault.journal.has_value());
        // With the store emptied, recovery can draw on the journal and the folder's copy only.
        store->values().clear();

        const auto key = unlockFresh(typed);
        ASSERT_TRUE(key.has_value());
        EXPECT_TRUE(opensAll(vault.items, *key));
        EXPECT_FALSE(vault.journal.has_value());
        EXPECT_TRUE(unlockFresh(typed).has_value()) << "from the folder's copy alone";
        // Once the journal is gone the folder's copy proves one password, so the one that wasn't
        // typed has to be refused.
        EXPECT_FALSE(
            unlockFresh(typed == QStringLiteral("old") ? QStringLiteral("new") : QStringLiteral("old"))
                .has_value());
        EXPECT_EQ(folderCopy(), storePair());
    }
}

TEST_F(AuthServiceTest, BiometricPasswordStorage) {
    // The stored password is sealed with the master key, so without an unlocked key there is
    // nothing to seal it with and the call raises.
    EXPECT_THROW(awaitTask(auth->storeEncryptedMasterPassword(QStringLiteral("pw"))), QmError);
    try {
        // Called again to look at the message; the check above already makes sure that it raises.
        awaitTask(auth->storeEncryptedMasterPassword(QStringLiteral("pw")));
    } catch (const QmError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Master key not available. User must be unlocked first."));
    }
    EXPECT_FALSE(store->values().contains(QStringLiteral("biometric_unlock_password")));

    awaitTask(auth->setupMasterPasswordWithBiometric(QStringLiteral("pw"), false));
    EXPECT_FALSE(awaitTask(auth->getDecryptedMasterPassword()).has_value());
    awaitTask(auth->setupMasterPasswordWithBiometric(QStringLiteral("pw2"), true));
    EXPECT_EQ(awaitTask(auth->getDecryptedMasterPassword()), QStringLiteral("pw2"));
    awaitTask(auth->storeEncryptedMasterPassword(QStringLiteral("pw3")));
    EXPECT_EQ(awaitTask(auth->getDecryptedMasterPassword()), QStringLiteral("pw3"));

    store->failReadOf(QStringLiteral("biometric_unlock_password"), QStringLiteral("denied"));
    // A failed read gives no password instead of an exception, so the caller can't tell it from
    // biometric unlock being off.
    EXPECT_FALSE(awaitTask(auth->getDecryptedMasterPassword()).has_value());

    // Called without arguments, this takes the stored password away.
    awaitTask(auth->updateBiometricEnabled());
    EXPECT_FALSE(store->values().contains(QStringLiteral("biometric_unlock_password")));
    store->failRemoveOf(QStringLiteral("biometric_unlock_password"), QStringLiteral("denied"));
    // Unlike the read, a failed removal has to be reported, because the sealed password would
    // otherwise remain without anyone knowing.
    EXPECT_THROW(awaitTask(auth->updateBiometricEnabled()), QmError);
}

TEST_F(AuthServiceTest, BiometricPromptAndCapabilities) {
    using O = ScriptedBiometricAuthenticator::Outcome;
    // Used up in order, one per prompt. A refusal and an error both come back as false, not as an
    // exception.
    biometrics->outcomes = {O::success, O::failure, O::error};
    EXPECT_TRUE(awaitTask(auth->authenticateWithBiometrics()));
    EXPECT_FALSE(awaitTask(auth->authenticateWithBiometrics()));
    EXPECT_FALSE(awaitTask(auth->authenticateWithBiometrics()));
    // An assertion that ends the test, since the lines below index the first entry.
    ASSERT_EQ(biometrics->reasons.size(), 3);
    EXPECT_EQ(biometrics->reasons[0], QStringLiteral("Please authenticate to access Quillmere"));
    const auto& options = biometrics->options[0];
    EXPECT_TRUE(options.biometricOnly && options.stickyAuth && options.sensitiveTransaction &&
                options.useErrorDialogs);

    struct Case {
        bool canCheck, supported, expected;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false},
                         Case{false, false, false}}) {
        biometrics->canCheck = c.canCheck;
        biometrics->deviceSupported = c.supported;
        // Set back for each case so that 2 means both questions were asked this time, even when
        // the first answer was already no.
        biometrics->capabilityQuestions = 0;
        EXPECT_EQ(awaitTask(auth->isBiometricAvailable()), c.expected);
        EXPECT_EQ(biometrics->capabilityQuestions, 2) << "both questions are asked";
    }
}

TEST_F(AuthServiceTest, NothingSecretReachesTheLog) {
    const QString oldPassword = QStringLiteral("Old-Secret-Pass-7781");
    const QString newPassword = QStringLiteral("New-Secret-Pass-9932");
    setUpVault(oldPassword);
    awaitTask(auth->setupMasterPasswordWithBiometric(oldPassword, true));
    // The second setup made a new key, so items sealed under the first one would no longer open.
    // They are sealed again before the change has to read them.
    vault.items.clear();
    for (const QString& s : secrets) {
        vault.items.append(EncryptionService::encrypt(s, *auth->masterKey()));
    }
    auth->lock();
    // Refused and failed attempts are included on purpose, since error paths write log messages of
    // their own.
    EXPECT_FALSE(awaitTask(auth->verifyMasterPassword(QStringLiteral("typo-") + oldPassword)));
    EXPECT_TRUE(awaitTask(auth->verifyMasterPassword(oldPassword)));
    EXPECT_TRUE(awaitTask(auth->changeMasterPassword(oldPassword, newPassword)));
    // Aims at the next verifier write, whatever came before. Two setups and one change have made
    // three writes by now, so the fourth one fails.
    store->failAt[verifierKey] = store->writes.value(verifierKey) + 1;
    EXPECT_THROW(awaitTask(auth->changeMasterPassword(newPassword, oldPassword)), QmError);

    // The key is looked for as hex and as Base64, the usual ways in which raw bytes end up in a
    // log line.
    QStringList forbidden = {oldPassword,
                             newPassword,
                             QString::fromLatin1(AuthService::verificationText),
                             store->values().value(saltKey),
                             QString::fromLatin1(auth->masterKey()->view().toByteArray().toHex()),
                             QString::fromLatin1(auth->masterKey()->view().toByteArray().toBase64())};
    forbidden += secrets;
    for (const LogEntry& entry : LogService::instance().logs()) {
        for (const QString& secret : forbidden) {
            EXPECT_FALSE(entry.message().contains(secret)) << entry.message().toStdString();
        }
    }
}

}  // namespace
}  // namespace qm
