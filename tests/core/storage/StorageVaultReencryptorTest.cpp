#include "core/storage/StorageVaultReencryptor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/BoxJson.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "crypto/SecureRandom.h"
#include "doubles/InMemoryCredentialStore.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using testing::awaitTask;
using Json = nlohmann::ordered_json;

// The real file system, with box file writes that start failing on request:
// from the nth write on (persistent) or at the nth write only.
class FailingFileSystem : public BoxFileSystem {
public:
    struct Plan {
        int writesLeft = -1;  // -1: never fail
        bool persistent = false;
    };

    std::unique_ptr<BoxFile> open(const QString& path, bool truncate) override {
        return std::make_unique<File>(_real->open(path, truncate), _plan);
    }
    void rename(const QString& from, const QString& to) override { _real->rename(from, to); }
    void remove(const QString& path) override { _real->remove(path); }
    void createDirectories(const QString& path) override { _real->createDirectories(path); }
    void syncDirectory(const QString& path) override { _real->syncDirectory(path); }

    void failAfter(int successfulWrites, bool persistent) { *_plan = Plan{successfulWrites, persistent}; }

private:
    class File : public BoxFile {
    public:
        File(std::unique_ptr<BoxFile> real, std::shared_ptr<Plan> plan)
            : _real(std::move(real)), _plan(plan) {}
        qint64 size() const override { return _real->size(); }
        QByteArray read(qint64 offset, qint64 length) const override { return _real->read(offset, length); }
        void write(qint64 offset, const char* data, qint64 length) override {
            if (_plan->writesLeft == 0) {
                if (!_plan->persistent) {
                    _plan->writesLeft = -1;
                }
                throw QmError(QStringLiteral("disk full"));
            }
            if (_plan->writesLeft > 0) {
                --_plan->writesLeft;
            }
            _real->write(offset, data, length);
        }
        void truncate(qint64 length) override { _real->truncate(length); }
        void sync() override { _real->sync(); }

    private:
        std::unique_ptr<BoxFile> _real;
        std::shared_ptr<Plan> _plan;
    };

    std::shared_ptr<BoxFileSystem> _real = BoxFileSystem::standard();
    std::shared_ptr<Plan> _plan = std::make_shared<Plan>();
};

PasswordEntry makeEntry(const QString& id, const QString& secret, const SecureBytes& key) {
    PasswordEntry entry;
    entry.id = id;
    entry.title = QStringLiteral("Title ") + id;
    entry.username = QStringLiteral("user");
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
    entry.secret = secret;
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    return entry;
}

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
    StorageService storage{[this]() -> std::optional<SecureBytes> {
                               return key ? std::optional<SecureBytes>(key->clone()) : std::nullopt;
                           },
                           files, QString()};
    StorageVaultReencryptor reencryptor{storage};

    void SetUp() override { awaitTask(storage.init(root.filePath(QStringLiteral("vault")))); }

    // Secrets of every stored password entry and sealed TOTP secret, opened with the key.
    QMap<QString, std::optional<QString>> openedWith(const SecureBytes& with) {
        QMap<QString, std::optional<QString>> opened;
        Box& passwords = storage._box(StorageService::passwordsBox);
        for (const BoxKey& k : passwords.keys()) {
            const Json json = StorageService::_convertJson(*passwords.get(k));
            opened.insert(k.text(), tryDecrypt(EncryptedData::fromJson(json["encryptedPassword"]), with));
        }
        Box& totp = storage._box(StorageService::totpBox);
        for (const BoxKey& k : totp.keys()) {
            const Json json = StorageService::_convertJson(*totp.get(k));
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
    awaitTask(storage.savePasswordEntry(makeEntry("stranger", "x", strangerKey)));
    awaitTask(storage.saveTotpEntry(makeTotp("t1", "JBSWY3DPEHPK3PXP")));
    storage._box(StorageService::totpBox)
        .put(QStringLiteral("plain"), boxjson::toBoxValue(makeTotp("plain", "GEZDGNBV").toJson()));

    awaitTask(reencryptor.reencryptAll(oldKey.clone(), newKey.clone()));
    const auto opened = openedWith(newKey);
    EXPECT_EQ(opened.value("p1"), QStringLiteral("one"));
    EXPECT_EQ(opened.value("p2"), QStringLiteral("two"));
    EXPECT_EQ(opened.value("t1"), QStringLiteral("JBSWY3DPEHPK3PXP"));
    EXPECT_FALSE(opened.value("stranger").has_value());  // left as it was
    EXPECT_EQ(openedWith(strangerKey).value("stranger"), QStringLiteral("x"));

    key = newKey.clone();
    const auto totp = awaitTask(storage.getTotpEntries());
    ASSERT_EQ(totp.size(), 2u);
    EXPECT_EQ(totp[0].secret, QStringLiteral("GEZDGNBV"));  // plain legacy secret untouched
    EXPECT_EQ(totp[1].secret, QStringLiteral("JBSWY3DPEHPK3PXP"));
    const auto entries = awaitTask(storage.getPasswordEntries());
    EXPECT_EQ(entries[0].title, QStringLiteral("Title p1"));  // other fields kept

    // Repeating is harmless; running backwards undoes it.
    awaitTask(reencryptor.reencryptAll(oldKey.clone(), newKey.clone()));
    awaitTask(reencryptor.reencryptAll(newKey.clone(), oldKey.clone()));
    EXPECT_EQ(openedWith(oldKey).value("p1"), QStringLiteral("one"));
    EXPECT_EQ(openedWith(oldKey).value("t1"), QStringLiteral("JBSWY3DPEHPK3PXP"));
}

TEST_F(ReencryptFixture, RecoveryFileHoldsSealedSecretsOnlyAndIsRemoved) {
    const SecureBytes oldKey = key->clone();
    awaitTask(storage.savePasswordEntry(makeEntry("p1", "pw-one", oldKey)));
    awaitTask(storage.saveTotpEntry(makeTotp("t1", "JBSWY3DPEHPK3PXP")));
    storage._box(StorageService::totpBox)
        .put(QStringLiteral("plain"), boxjson::toBoxValue(makeTotp("plain", "GEZDGNBV").toJson()));

    awaitTask(reencryptor.writeRecoveryBackup(oldKey.clone(), "00ff", "{\"nonce\":\"n\"}"));
    const QString path = reencryptor.recoveryFilePath();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(storage.dataDirectory()).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    for (const char* secret : {"pw-one", "JBSWY3DPEHPK3PXP", "GEZDGNBV"}) {
        EXPECT_FALSE(text.contains(secret)) << secret;
    }
    const Json document = Json::parse(text.toStdString());
    EXPECT_EQ(document["masterSalt"], "00ff");
    EXPECT_EQ(document["passwordVerifier"], "{\"nonce\":\"n\"}");
    ASSERT_EQ(document["passwords"].size(), 1u);
    EXPECT_EQ(EncryptionService::decrypt(
                  EncryptedData::fromJson(document["passwords"][0]["encryptedPassword"]), oldKey),
              QStringLiteral("pw-one"));
    ASSERT_EQ(document["totp"].size(), 2u);
    for (const Json& record : document["totp"]) {
        EXPECT_FALSE(tryDecrypt(EncryptedData::fromJson(record["secret"]), oldKey)->isEmpty());
    }
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    awaitTask(reencryptor.removeRecoveryBackup());
    EXPECT_FALSE(QFile::exists(path));
    awaitTask(reencryptor.removeRecoveryBackup());  // nothing left to remove
}

// The whole master password change through the real AuthService.
struct PasswordChangeFixture : ReencryptFixture {
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    AuthService auth{credentials, std::make_shared<UnavailableBiometricAuthenticator>()};

    void SetUp() override {
        ReencryptFixture::SetUp();
        key.reset();
        storage.setMasterKeySource([this] { return auth.masterKeyCopy(); });
        auth.setVaultReencryptor(&reencryptor);
        awaitTask(auth.setupMasterPassword(QStringLiteral("old password")));
        for (int i = 0; i < 4; ++i) {
            awaitTask(storage.savePasswordEntry(makeEntry(
                QStringLiteral("p%1").arg(i), QStringLiteral("secret %1").arg(i), *auth.masterKey())));
        }
        awaitTask(storage.saveTotpEntry(makeTotp("t1", "JBSWY3DPEHPK3PXP")));
    }

    // Every item opens with the key of one of the two passwords.
    void expectEverythingOpensWith(const SecureBytes& with) {
        const auto opened = openedWith(with);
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
    EXPECT_EQ(awaitTask(storage.getTotpEntries())[0].secret, QStringLiteral("JBSWY3DPEHPK3PXP"));
    EXPECT_FALSE(QFile::exists(reencryptor.recoveryFilePath()));
    EXPECT_FALSE(awaitTask(auth.verifyMasterPassword("old password")));
    EXPECT_TRUE(awaitTask(auth.verifyMasterPassword("new password")));
    expectEverythingOpensWith(*auth.masterKey());
}

TEST_F(PasswordChangeFixture, FailureMidwayIsUndone) {
    const SecureBytes oldKey = auth.masterKey()->clone();
    files->failAfter(1, false);  // passwords re-sealed, then the authenticator box cannot be written
    EXPECT_THROW(awaitTask(auth.changeMasterPassword("old password", "new password")), QmError);
    expectEverythingOpensWith(oldKey);
    EXPECT_TRUE(awaitTask(auth.verifyMasterPassword("old password")));
    EXPECT_FALSE(QFile::exists(reencryptor.recoveryFilePath()));
}

TEST_F(PasswordChangeFixture, FailureThatCannotBeUndoneKeepsTheRecoveryFile) {
    const SecureBytes oldKey = auth.masterKey()->clone();
    files->failAfter(1, true);  // the disk stays full, so the undo fails too
    EXPECT_THROW(awaitTask(auth.changeMasterPassword("old password", "new password")), QmError);
    EXPECT_TRUE(awaitTask(auth.verifyMasterPassword("old password")));
    ASSERT_TRUE(QFile::exists(reencryptor.recoveryFilePath()));
    QFile file(reencryptor.recoveryFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json document = Json::parse(file.readAll().toStdString());
    ASSERT_EQ(document["passwords"].size(), 4u);
    for (const Json& record : document["passwords"]) {
        EXPECT_TRUE(tryDecrypt(EncryptedData::fromJson(record["encryptedPassword"]), oldKey).has_value());
    }
    EXPECT_TRUE(tryDecrypt(EncryptedData::fromJson(document["totp"][0]["secret"]), oldKey).has_value());
}

TEST_F(PasswordChangeFixture, FailedSaltWriteLeavesTheOldPasswordWorking) {
    const SecureBytes oldKey = auth.masterKey()->clone();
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
    EXPECT_FALSE(awaitTask(auth.verifyMasterPassword("new password")));
}

}  // namespace
}  // namespace qm
