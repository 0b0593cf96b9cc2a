/*
 * Exercises the life of an encrypted vault backup: building the document, writing it to a folder,
 * reading its summary, decrypting, importing and pruning old files. The fixture sets up one vault
 * in temporary folders, with an in-memory credential store that supplies the salt. A backup key
 * seals the payload and also the passwords inside it, so export and import both reseal when that
 * key differs from the master key. Decryption yields a DecryptedBackup, holding the payload and
 * the key that opened it, which is then moved into the import.
 */
#include "core/backup/BackupService.h"

#include <gtest/gtest.h>

#include <QSet>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/json/JsonText.h"
#include "core/logging/LogService.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "core/storage/VaultDocument.h"
#include "doubles/InMemoryCredentialStore.h"
#include "platform/Folders.h"
#include "support/AwaitTask.h"

#include <gmock/gmock.h>
#include "boxstore/BoxFileSystem.h"

// EXPECT_THAT comes last in the expansion, so a use of this macro can be followed by << and more
// text.
#define EXPECT_PREFIX(text, prefix) \
    EXPECT_THAT((text).toStdString(), ::testing::StartsWith(std::string(prefix)))

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// Any access by the group or others.
const QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther;

void writeTextFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The destructor of QFile flushes and closes, so the text is in the file once this function
    // returns.
    file.write(text);
}
using testing::awaitTask;

// These 32 hex digits make 16 bytes, the length parseSalt accepts. The store and the hand-built
// documents use the same text, so masterKey fits both.
const QString masterSaltText = QStringLiteral("00112233445566778899aabbccddeeff");

// The paths are plain members, so a test can redirect the service after it was built: the service
// asks this object again when it needs a folder.
class DirFolders : public Folders {
public:
    QString documentsPath;
    QString downloadsPath;
    QString documents() const override { return documentsPath; }
    QString downloads() const override { return downloadsPath; }
    QString temporary() const override { return QDir::tempPath(); }
};

// The same password and salt give the same key, so a test can rebuild a backup's key by hand; with
// another salt even the same password gives a different key.
SecureBytes keyFor(const QString& password, const QString& saltHex) {
    return EncryptionService::deriveKey({password, QByteArray::fromHex(saltHex.toLatin1())});
}

// The display text of what the task raised, or "" when it did not raise.
template <typename T>
QString raisedText(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
    } catch (const BackupPasswordRequired& error) {
        // Caught ahead of std::exception, so that a request for the password carries its own
        // prefix and differs from a plain failure.
        return QStringLiteral("BackupPasswordRequired: ") + error.displayText();
    } catch (const std::exception& error) {
        return errorDisplayText(error);
    }
    // A null QString compares equal to an empty one, so callers may test for either.
    return {};
}

Timestamp at(int day) {
    return Timestamp{QDateTime(QDate(2024, 5, day), QTime(10, 0), Qt::LocalTime), 0, QDateTime()};
}

// Members are built in the order of their declaration, and the later ones depend on it: auth takes
// store, masterKey is derived before storage can ask for it, and backup takes storage, auth and
// folders. Keep that order when adding a member. gtest makes a new fixture for each test, so
// changes to the store or the folders do not carry over.
class BackupServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.documentsPath = documentsDir.path();
        folders.downloadsPath = downloadsDir.path();
        // The vault's proof: its salt, and a verifier this test never checks.
        store->values().insert(QStringLiteral("master_salt"), masterSaltText);
        store->values().insert(QStringLiteral("password_verifier"), QStringLiteral("{}"));
        // The data folder reaches the storage only here, so this has to come before a test saves
        // or reads anything.
        awaitTask(storage.init(dataDir.path()));
    }

    // Stores two passwords, one group and one TOTP entry. The counts in the import message and in
    // the size checks of several tests rest on this, so adding an item here means changing them
    // too.
    void fillVault() {
        PasswordEntry entry;
        entry.id = QStringLiteral("p1");
        entry.title = QStringLiteral("邮箱");
        entry.username = QStringLiteral("alice");
        entry.website = QStringLiteral("https://mail.example.org");
        // The storage takes the password already encrypted, so the test seals it itself. The text
        // mixes ASCII and Chinese characters to cover multi-byte UTF-8.
        entry.encryptedPassword = EncryptionService::encrypt(QStringLiteral("s3cret-密码"), masterKey);
        entry.groupId = QStringLiteral("g1");
        entry.createdAt = at(1);
        entry.updatedAt = at(2);
        awaitTask(storage.savePasswordEntry(entry));
        // The same object is saved again under a new id, so p2 differs from p1 only in its id and
        // in its password, which is an encrypted empty text.
        entry.id = QStringLiteral("p2");
        entry.encryptedPassword = EncryptionService::encrypt(QString(), masterKey);
        awaitTask(storage.savePasswordEntry(entry));

        PasswordGroup group;
        group.id = QStringLiteral("g1");
        group.name = QStringLiteral("工作");
        group.createdAt = at(1);
        group.updatedAt = at(1);
        awaitTask(storage.saveGroup(group));

        TotpEntry totp;
        totp.id = QStringLiteral("t1");
        totp.name = QStringLiteral("GitHub");
        totp.secret = QStringLiteral("JBFHX9CSUMMI2IFV");
        totp.createdAt = at(3);
        totp.updatedAt = at(3);
        awaitTask(storage.saveTotpEntry(totp));
    }

    // Opens a document's data with a key, without the service.
    static QString open(const Json& document, const SecureBytes& key) {
        return EncryptionService::decrypt(EncryptedData::fromJson(document["data"]), key);
    }

    // A document around any payload text, sealed with key.
    static Json sealed(const QString& payloadText, const SecureBytes& key, bool withSalt = true) {
        // Lets a test wrap payloads that the service itself would not write. The salt is fixed, so
        // the document is consistent only with a key derived from masterSaltText. Without the salt
        // the kdf is left out as well, because a kdf on its own is refused.
        Json document = Json::object();
        document["version"] = "1.0";
        document["format"] = "quillmere-encrypted";
        document["encrypted"] = true;
        if (withSalt) {
            document["salt"] = masterSaltText.toStdString();
            document["kdf"] =
                Json::parse(R"({"name":"PBKDF2-HMAC-SHA256","iterations":100000,"keyLength":32})");
        }
        document["data"] = EncryptionService::encrypt(payloadText, key).toJson();
        // The checksum is taken over the plain payload, not the ciphertext, so it can be compared
        // only after decryption has succeeded.
        document["checksum"] = BackupService::calculateChecksum(payloadText).toStdString();
        document["exportedAt"] = "2024-05-01T14:03:22.123456";
        return document;
    }

    QStringList backupFiles() const {
        // Hidden files are included, so a leftover temporary file with a leading dot is noticed
        // too.
        return QDir(downloadsDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dataDir, documentsDir, downloadsDir;
    DirFolders folders;
    // The tests keep this pointer beside auth, so they can take the salt away or put it back while
    // the service is in use.
    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
    AuthService auth{store, nullptr};
    SecureBytes masterKey = keyFor(QStringLiteral("correct horse"), masterSaltText);
    // The callback hands out a clone, so the fixture's own masterKey remains usable for the
    // checks.
    StorageService storage{[this] { return std::optional<SecureBytes>(masterKey.clone()); },
                           BoxFileSystem::standard(), documentsDir.path()};
    BackupService backup{storage, auth, folders};
};

TEST_F(BackupServiceTest, DocumentHasItsMembersInOrderAndAVerifiableChecksum) {
    fillVault();
    const Json document = awaitTask(backup.createEncryptedBackup(masterKey.clone()));
    const std::string text = document.dump();

    // ordered_json keeps its members in the order of insertion, so matching the dumped text also
    // fixes their order. A 12-byte nonce takes 16 base64 characters, and a 16-byte tag takes 24
    // with its padding.
    const QRegularExpression layout(QStringLiteral(
        R"(^\{"version":"1\.0","format":"quillmere-encrypted","encrypted":true,"salt":"00112233445566778899aabbccddeeff",)"
        R"("kdf":\{"name":"PBKDF2-HMAC-SHA256","iterations":100000,"keyLength":32\},)"
        R"("data":\{"nonce":"[A-Za-z0-9+/=]{16}","ciphertext":"[A-Za-z0-9+/=]+","tag":"[A-Za-z0-9+/=]{24}"\},)"
        R"("checksum":"[0-9a-f]{64}","exportedAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?"\}$)"));
    EXPECT_TRUE(layout.match(QString::fromStdString(text)).hasMatch()) << text;

    const QString payloadText = open(document, masterKey);
    EXPECT_EQ(document["checksum"], BackupService::calculateChecksum(payloadText).toStdString());
    const Json payload = Json::parse(payloadText.toStdString());
    EXPECT_EQ(payload.dump(), payloadText.toStdString());  // compact
    // Iteration follows the order in the parsed text, so this list shows how the payload was
    // written.
    std::vector<std::string> keys;
    for (const auto& item : payload.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"version", "exportedAt", "passwords", "groups", "totpEntries"}));
    ASSERT_EQ(payload["passwords"].size(), 2u);
    // A password stays sealed inside the payload, so opening the outer layer yields another
    // EncryptedData that needs a second decryption.
    EXPECT_EQ(EncryptionService::decrypt(
                  EncryptedData::fromJson(payload["passwords"][0]["encryptedPassword"]), masterKey),
              QStringLiteral("s3cret-密码"));
    EXPECT_EQ(payload["groups"][0]["name"], "工作");
    // Unlike the passwords, the TOTP secret has no layer of its own within the payload.
    EXPECT_EQ(payload["totpEntries"][0]["secret"], "JBFHX9CSUMMI2IFV");
}

TEST_F(BackupServiceTest, PasswordsAreResealedWithTheBackupKey) {
    fillVault();
    const QString otherSalt = QStringLiteral("ffeeddccbbaa99887766554433221100");
    const SecureBytes backupKey = keyFor(QStringLiteral("backup password"), otherSalt);
    // The first key seals the backup, the salt is recorded in the document so that the key can be
    // derived again later, and the last key opens the vault's passwords for resealing.
    const Json document =
        awaitTask(backup.createEncryptedBackup(backupKey.clone(), otherSalt, masterKey.clone()));
    EXPECT_EQ(document["salt"], otherSalt.toStdString());

    const Json payload = Json::parse(open(document, backupKey).toStdString());
    const EncryptedData sealedPassword =
        EncryptedData::fromJson(payload["passwords"][0]["encryptedPassword"]);
    EXPECT_EQ(EncryptionService::decrypt(sealedPassword, backupKey), QStringLiteral("s3cret-密码"));
    // A password copied over without resealing would still open with the master key.
    EXPECT_THROW(EncryptionService::decrypt(sealedPassword, masterKey), QmError);
    // Everything else about the item is as stored.
    Json stored = awaitTask(vaultdocument::exportData(storage))["passwords"][0];
    Json copy = payload["passwords"][0];
    // The two copies are sealed with different keys, so their ciphertexts cannot match; this
    // member is taken out before the rest is compared.
    stored.erase("encryptedPassword");
    copy.erase("encryptedPassword");
    EXPECT_EQ(copy, stored);
}

TEST_F(BackupServiceTest, BuildingFailsCleanlyWithoutSaltOrWithAForeignPassword) {
    // When no salt is passed, the service takes the one in the store, so without it the export has
    // nothing to record in the document.
    store->values().remove(QStringLiteral("master_salt"));
    EXPECT_EQ(raisedText(backup.exportEncryptedBackup(masterKey.clone())),
              QStringLiteral("FormatException: 无法获取加密盐，请先设置主密码"));
    // A salt that is passed in replaces the stored one but is checked for its form: "0011" has 4
    // hex digits, not 32.
    EXPECT_EQ(raisedText(backup.createEncryptedBackup(masterKey.clone(), QStringLiteral("0011"))),
              QStringLiteral("FormatException: 备份加密盐格式错误"));

    // The salt goes back in, so that the next failure can come only from the foreign entry.
    store->values().insert(QStringLiteral("master_salt"), masterSaltText);
    fillVault();
    PasswordEntry foreign;
    foreign.id = QStringLiteral("p3");
    foreign.encryptedPassword =
        EncryptionService::encrypt(QStringLiteral("x"), keyFor(QStringLiteral("other"), masterSaltText));
    foreign.createdAt = foreign.updatedAt = at(4);
    awaitTask(storage.savePasswordEntry(foreign));
    // The backup key is the master key here, and still a password that does not open with it stops
    // the export as a whole.
    EXPECT_FALSE(raisedText(backup.exportEncryptedBackup(masterKey.clone())).isEmpty());
    EXPECT_TRUE(backupFiles().isEmpty());  // no partial file
}

TEST_F(BackupServiceTest, VaultRoundTripThroughABackupFile) {
    fillVault();
    const QString path = awaitTask(backup.exportEncryptedBackup(masterKey.clone()));

    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(downloadsDir.path()).absolutePath());
    // Hyphens replace the colons of the time in the file name. The last three digits are optional
    // because microseconds are printed only when they are not zero.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(R"(^quillmere_backup_\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d\.\d{3}(\d{3})?\.json$)"))
            .match(QFileInfo(path).fileName())
            .hasMatch())
        << path.toStdString();
    EXPECT_EQ(backupFiles(), QStringList{QFileInfo(path).fileName()});  // no temporary left
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const Json document = Json::parse(bytes.toStdString());
    EXPECT_EQ(document.dump(), bytes.toStdString());  // compact, no trailing newline

    // A fresh vault elsewhere, same master password.
    QTemporaryDir otherData;
    // Same key but an empty data folder, so whatever is found in this vault later came in through
    // the import.
    StorageService fresh{[this] { return std::optional<SecureBytes>(masterKey.clone()); },
                         BoxFileSystem::standard(), documentsDir.path()};
    awaitTask(fresh.init(otherData.path()));
    // This service shares auth with the first, and the key is the same, so the document opens
    // without a password.
    BackupService restore{fresh, auth, folders};
    DecryptedBackup decrypted = awaitTask(restore.decryptBackup(document, masterKey.clone()));
    // The import needs the key that opened the document, since the passwords in the payload are
    // sealed with it.
    EXPECT_TRUE(decrypted.backupKey == masterKey);
    const ImportResult result =
        awaitTask(restore.importDecryptedBackup(std::move(decrypted), masterKey.clone()));
    EXPECT_EQ(result.displayText(), QStringLiteral("导入成功: 2 个密码、1 个分组、1 个 TOTP"));

    Json before = awaitTask(vaultdocument::exportData(storage));
    Json after = awaitTask(vaultdocument::exportData(fresh));
    // Sealed passwords cannot be compared byte by byte, as the same text may be encrypted
    // differently in each vault. They are replaced by their plain text, and the export time is
    // dropped, before the two vaults are compared.
    for (Json* vault : {&before, &after}) {
        vault->erase("exportedAt");
        for (Json& entry : (*vault)["passwords"]) {
            entry["encryptedPassword"] =
                EncryptionService::decrypt(EncryptedData::fromJson(entry["encryptedPassword"]), masterKey)
                    .toStdString();
        }
    }
    EXPECT_EQ(after, before);
}

TEST_F(BackupServiceTest, EmptyVaultRoundTrip) {
    const Json document = awaitTask(backup.createEncryptedBackup(masterKey.clone()));
    DecryptedBackup decrypted = awaitTask(backup.decryptBackup(document, masterKey.clone()));
    // An empty vault still writes its three lists, as empty arrays.
    EXPECT_EQ(decrypted.payload["passwords"], Json::array());
    EXPECT_EQ(decrypted.payload["groups"], Json::array());
    EXPECT_EQ(decrypted.payload["totpEntries"], Json::array());
    const ImportResult result =
        awaitTask(backup.importDecryptedBackup(std::move(decrypted), masterKey.clone()));
    // Importing nothing counts as a success with zero items, not as an error.
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.displayText(), QStringLiteral("导入成功: 0 个密码、0 个分组、0 个 TOTP"));
}

TEST_F(BackupServiceTest, BackupFromAnotherInstallationNeedsItsPassword) {
    fillVault();
    // Same master password, another salt: the other installation's key.
    const QString otherSalt = QStringLiteral("0F1E2D3C4B5A69788796A5B4C3D2E1F0");  // upper case is accepted
    const SecureBytes otherKey = keyFor(QStringLiteral("correct horse"), otherSalt);
    const Json document =
        awaitTask(backup.createEncryptedBackup(otherKey.clone(), otherSalt, masterKey.clone()));

    // The master key does not fit and no password was given, but the document's salt would allow a
    // key to be derived from one, so the service asks with an exception type of its own.
    EXPECT_EQ(raisedText(backup.decryptBackup(document, masterKey.clone())),
              QStringLiteral("BackupPasswordRequired: 请输入导出此备份时使用的密码"));
    // Once a password has been given and does not fit, the error is an ordinary one, so a caller
    // can tell asking from failing.
    EXPECT_EQ(raisedText(backup.decryptBackup(document, masterKey.clone(), QStringLiteral("wrong"))),
              QStringLiteral("FormatException: 备份密码不正确或备份文件已损坏"));

    DecryptedBackup decrypted =
        awaitTask(backup.decryptBackup(document, masterKey.clone(), QStringLiteral("correct horse")));
    // The key derived from the password and the salt in the document equals otherKey, although the
    // salt is written in upper case: the hex digits are read as bytes.
    EXPECT_TRUE(decrypted.backupKey == otherKey);
    // The vault still holds p1, p2, g1 and t1, so this import meets ids that already exist and has
    // to succeed all the same.
    const ImportResult result =
        awaitTask(backup.importDecryptedBackup(std::move(decrypted), masterKey.clone()));
    EXPECT_TRUE(result.success);
    // Imported passwords are sealed with this vault's key again.
    for (const PasswordEntry& entry : awaitTask(storage.getPasswordEntries())) {
        EXPECT_NO_THROW(EncryptionService::decrypt(entry.encryptedPassword, masterKey));
    }
}

// A hidden custom field travels sealed with the backup key, like the
// password, and comes back under the key of the vault that imports it.
TEST_F(BackupServiceTest, HiddenFieldsAreResealedBothWays) {
    PasswordEntry entry;
    entry.id = QStringLiteral("pin");
    entry.title = QStringLiteral("Bank");
    entry.encryptedPassword = EncryptionService::encrypt(QStringLiteral("pw"), masterKey);
    // Only PIN is sealed. Branch is plain text and shows that ordinary fields pass through
    // unchanged.
    entry.customFields =
        PasswordEntry::CustomFields{{QStringLiteral("PIN"), sealedfield::seal("4711", masterKey)},
                                    {QStringLiteral("Branch"), QStringLiteral("North")}};
    entry.createdAt = entry.updatedAt = Timestamp::now();
    awaitTask(storage.savePasswordEntry(entry));
    const QString otherSalt = QStringLiteral("ffeeddccbbaa99887766554433221100");
    const SecureBytes backupKey = keyFor(QStringLiteral("backup password"), otherSalt);
    const Json document =
        awaitTask(backup.createEncryptedBackup(backupKey.clone(), otherSalt, masterKey.clone()));

    const Json fields = Json::parse(open(document, backupKey).toStdString())["passwords"][0]["customFields"];
    const QString pin = QString::fromStdString(fields["PIN"].get<std::string>());
    EXPECT_EQ(sealedfield::open(pin, backupKey), QStringLiteral("4711"));
    // The field was resealed and not just copied, so the vault's key no longer opens it.
    EXPECT_THROW(sealedfield::open(pin, masterKey), QmError);
    EXPECT_EQ(fields["Branch"], "North");

    // With the original gone, the entry read back below can only be the imported one.
    awaitTask(storage.deletePasswordEntry(QStringLiteral("pin")));
    DecryptedBackup decrypted =
        awaitTask(backup.decryptBackup(document, masterKey.clone(), QStringLiteral("backup password")));
    ASSERT_TRUE(awaitTask(backup.importDecryptedBackup(std::move(decrypted), masterKey.clone())).success);
    const auto stored = awaitTask(storage.getPasswordEntries());
    ASSERT_EQ(stored.size(), 1u);
    // at(0) relies on PIN still being the first field, so the order of the custom fields has to
    // survive the round trip.
    EXPECT_EQ(sealedfield::open(stored[0].customFields->at(0).second, masterKey), QStringLiteral("4711"));
}

TEST_F(BackupServiceTest, EveryDecryptionCheckInItsOrder) {
    // groups and totpEntries are left out on purpose: a list that is absent is accepted, while one
    // of the wrong type is not.
    const QString payload =
        QStringLiteral(R"({"version":"1.0","exportedAt":"2024-05-01T14:03:22.123","passwords":[]})");
    // The cases start from copies of this accepted document, so an expected error can be traced to
    // the change made in that case.
    const Json good = sealed(payload, masterKey);
    const QString notValid = QStringLiteral("FormatException: 不是有效的 Quillmere 加密备份");
    const QString badSalt = QStringLiteral("FormatException: 备份加密盐格式错误");
    const QString badKdf = QStringLiteral("FormatException: 不支持的备份密钥派生参数");
    const QString mismatch = QStringLiteral("FormatException: 备份文件校验和不匹配，文件可能已损坏");
    const QString needPassword = QStringLiteral("BackupPasswordRequired: 请输入导出此备份时使用的密码");
    const QString noSaltWrongKey = QStringLiteral(
        "FormatException: 旧备份无法使用当前密钥解密，且缺少加密盐；请在原设备恢复后重新导出备份");

    // change may edit the copy in place or replace it altogether. An expected text that ends in ":
    // " is compared as a prefix; other texts must match in full.
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        QString expected;  // empty: accepted
        std::optional<QString> password = std::nullopt;
    };
    // Static storage keeps the characters alive for the lambda that holds only a pointer to them.
    static const std::string deep(300, '[');
    // Builds a change that swaps in another payload. The document is sealed anew with a matching
    // checksum, so the result depends on the payload and not on an earlier check. The lambda keeps
    // the bare pointer, so text must outlive it, as literals and deep do.
    const auto withPayload = [this](const char* text, bool withSalt = true) {
        return [this, text, withSalt](Json& d) { d = sealed(QString::fromUtf8(text), masterKey, withSalt); };
    };
    // A JSON null counts as absent for format, kdf and checksum, so those cases are accepted.
    // Numbers count by value and type: 100000.0 iterations pass, the text "100000" does not.
    // Removing the salt alone is reported as a kdf error, because a kdf makes no sense without a
    // salt. Add a case with two faults when the order of two checks matters.
    const Case cases[] = {
        {"accepted as built", [](Json&) {}, {}},
        {"version 2.0", [](Json& d) { d["version"] = "2.0"; },
         QStringLiteral("FormatException: 不支持的备份版本")},
        {"version as number", [](Json& d) { d["version"] = 1.0; },
         QStringLiteral("FormatException: 不支持的备份版本")},
        {"version missing, encrypted false",
         [](Json& d) {
             // Two members are wrong here, and the version error is expected, so the version is
             // checked before encrypted.
             d.erase("version");
             d["encrypted"] = false;
         },
         QStringLiteral("FormatException: 不支持的备份版本")},
        {"encrypted false", [](Json& d) { d["encrypted"] = false; }, notValid},
        {"encrypted as text", [](Json& d) { d["encrypted"] = "true"; }, notValid},
        {"encrypted missing", [](Json& d) { d.erase("encrypted"); }, notValid},
        {"other format", [](Json& d) { d["format"] = "other"; }, notValid},
        {"format null", [](Json& d) { d["format"] = nullptr; }, {}},
        {"salt a number", [](Json& d) { d["salt"] = 42; }, badSalt},
        {"salt 31 digits", [](Json& d) { d["salt"] = "0011223344556677889aabbccddeeff"; }, badSalt},
        {"salt not hex", [](Json& d) { d["salt"] = "0011223344556677889aabbccddeefg"; }, badSalt},
        {"salt with newline", [](Json& d) { d["salt"] = "00112233445566778899aabbccddeeff\n"; }, badSalt},
        {"upper-case salt", [](Json& d) { d["salt"] = "00112233445566778899AABBCCDDEEFF"; }, {}},
        {"kdf without salt", [](Json& d) { d.erase("salt"); }, badKdf},
        {"kdf not an object", [](Json& d) { d["kdf"] = Json::array(); }, badKdf},
        {"kdf other name", [](Json& d) { d["kdf"]["name"] = "scrypt"; }, badKdf},
        {"iterations as text", [](Json& d) { d["kdf"]["iterations"] = "100000"; }, badKdf},
        {"iterations as 100000.0", [](Json& d) { d["kdf"]["iterations"] = 100000.0; }, {}},
        {"iterations huge", [](Json& d) { d["kdf"]["iterations"] = 1e308; }, badKdf},
        {"iterations lower", [](Json& d) { d["kdf"]["iterations"] = 1000; }, badKdf},
        {"iterations missing", [](Json& d) { d["kdf"].erase("iterations"); }, badKdf},
        {"key length 16", [](Json& d) { d["kdf"]["keyLength"] = 16; }, badKdf},
        {"kdf null", [](Json& d) { d["kdf"] = nullptr; }, {}},
        {"data missing", [](Json& d) { d.erase("data"); }, QStringLiteral("TypeError: ")},
        {"data a text", [](Json& d) { d["data"] = "abc"; }, QStringLiteral("TypeError: ")},
        {"nonce a number", [](Json& d) { d["data"]["nonce"] = 7; }, QStringLiteral("TypeError: ")},
        {"tag missing", [](Json& d) { d["data"].erase("tag"); }, QStringLiteral("TypeError: ")},
        {"password without salt",
         [](Json& d) {
             // No key can be derived from a password without a salt. The kdf is removed too, since
             // otherwise its own error would come first.
             d.erase("salt");
             d.erase("kdf");
         },
         QStringLiteral("FormatException: 旧备份缺少加密盐，请在原设备恢复后重新导出备份"),
         QStringLiteral("pw")},
        {"key fails with salt", [](Json& d) { d["data"]["tag"] = "AAAAAAAAAAAAAAAAAAAAAA=="; }, needPassword},
        {"bad base64 with salt", [](Json& d) { d["data"]["ciphertext"] = "!!!"; }, needPassword},
        {"key fails without salt",
         [](Json& d) {
             // Without a salt asking for a password would not help, so a key that does not fit
             // gives a final error and not BackupPasswordRequired.
             d.erase("salt");
             d.erase("kdf");
             d["data"]["tag"] = "AAAAAAAAAAAAAAAAAAAAAA==";
         },
         noSaltWrongKey},
        {"bare old document opens with the key",
         [](Json& d) {
             // With these four gone, the service falls back on the given key and has no checksum
             // to compare.
             for (const char* k : {"format", "salt", "kdf", "checksum"}) {
                 d.erase(k);
             }
         },
         {}},
        {"upper-case checksum",
         [](Json& d) { d["checksum"] = QString::fromStdString(d["checksum"]).toUpper().toStdString(); },
         mismatch},
        {"checksum of other text",
         [](Json& d) { d["checksum"] = BackupService::calculateChecksum(QStringLiteral("x")).toStdString(); },
         mismatch},
        {"checksum a number", [](Json& d) { d["checksum"] = 1; }, mismatch},
        {"checksum null", [](Json& d) { d["checksum"] = nullptr; }, {}},
        {"payload version 2.0", withPayload(R"({"version":"2.0"})"),
         QStringLiteral("FormatException: 不支持的备份数据版本")},
        {"payload without version", withPayload(R"({"passwords":[]})"),
         QStringLiteral("FormatException: 不支持的备份数据版本")},
        {"payload not an object", withPayload(R"([{"version":"1.0"}])"), QStringLiteral("TypeError: ")},
        {"payload not JSON", withPayload(R"({"version":"1.0",)"), QStringLiteral("FormatException: ")},
        {"payload too deep", withPayload(deep.c_str()), QStringLiteral("FormatException: ")},
        {"passwords an object", withPayload(R"({"version":"1.0","passwords":{}})"),
         QStringLiteral("FormatException: 备份中的 passwords 必须是列表")},
        {"groups null", withPayload(R"({"version":"1.0","passwords":[],"groups":null})"),
         QStringLiteral("FormatException: 备份中的 groups 必须是列表")},
        {"totpEntries a text", withPayload(R"({"version":"1.0","totpEntries":"x"})"),
         QStringLiteral("FormatException: 备份中的 totpEntries 必须是列表")},
        {"payload without lists", withPayload(R"({"version":"1.0"})"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = good;
        c.change(document);
        const QString text = raisedText(backup.decryptBackup(document, masterKey.clone(), c.password));
        // These cases leave the wording after the prefix open, so only the kind of error is fixed.
        if (c.expected.endsWith(QStringLiteral(": "))) {
            EXPECT_TRUE(text.startsWith(c.expected)) << text.toStdString();
        } else {
            EXPECT_EQ(text, c.expected);
        }
    }
}

TEST_F(BackupServiceTest, PruningKeepsTheFiveNewestBackupFiles) {
    QDir downloads(downloadsDir.path());
    QStringList names;
    // Index 0 gets day 07 in its name but 1 January as its time, and index 6 gets day 01 and 7
    // January, so sorting by name would delete the wrong files.
    for (int i = 0; i < 7; ++i) {
        // Names in one order, modification times in the other: times decide.
        const QString name = QStringLiteral("quillmere_backup_2024-05-0%1T10-00-00.000.json").arg(7 - i);
        QFile file(downloads.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.flush();  // a later flush would move the time again
        file.setFileTime(QDateTime(QDate(2024, 1, 1 + i), QTime(12, 0)), QFileDevice::FileModificationTime);
        names.append(name);
    }
    // Their times in 2000 would make these two the first to go if the name were not checked. The
    // second holds the same words, but not at the start of its name.
    for (const char* other : {"other.json", "backup_quillmere_1.json"}) {
        QFile file(downloads.filePath(QString::fromLatin1(other)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime);
    }
    // A folder whose name fits the pattern must be neither counted nor removed.
    ASSERT_TRUE(downloads.mkdir(QStringLiteral("quillmere_backup_folder")));

    awaitTask(backup.cleanupOldBackups());

    // names runs from the oldest time to the newest, and 7 files less the 5 kept leaves 2 to drop
    // from its front.
    QStringList expected = names.mid(2);  // the two oldest are gone
    expected << QStringLiteral("backup_quillmere_1.json") << QStringLiteral("other.json");
    expected.sort();
    EXPECT_EQ(backupFiles(), expected);
    EXPECT_TRUE(downloads.exists(QStringLiteral("quillmere_backup_folder")));

    awaitTask(backup.cleanupOldBackups());  // nothing more to do
    EXPECT_EQ(backupFiles(), expected);
}

TEST_F(BackupServiceTest, SixthExportDeletesTheOldest) {
    QStringList written;
    for (int i = 0; i < 6; ++i) {
        const QString path = awaitTask(backup.exportEncryptedBackup(masterKey.clone()));
        QFile(path).setFileTime(QDateTime::currentDateTime().addSecs(i - 10),
                                QFileDevice::FileModificationTime);
        written << QFileInfo(path).fileName();
        // Up to the fifth round there is nothing to prune; the sixth is the first with one file
        // too many.
        awaitTask(backup.cleanupOldBackups());
    }
    EXPECT_EQ(backupFiles().size(), 5);
    EXPECT_FALSE(backupFiles().contains(written.front()));
}

TEST_F(BackupServiceTest, PruningFailureIsLoggedNotRaised) {
    // Nothing creates this folder, so pruning has no directory to list.
    folders.downloadsPath = downloadsDir.filePath(QStringLiteral("missing"));
    // An empty text means that nothing was raised; the failure appears in the log instead.
    EXPECT_EQ(raisedText(backup.cleanupOldBackups()), QString());
    // The log is one instance for the whole process and may hold entries of other tests, so only
    // the newest one is examined.
    const LogEntry& last = LogService::instance().logs().back();
    EXPECT_EQ(last.level(), LogLevel::warning);
    EXPECT_EQ(last.source(), QStringLiteral("BackupService"));
    EXPECT_PREFIX(last.message(), "清理备份文件失败: Exception: ") << last.message().toStdString();
}

TEST_F(BackupServiceTest, BackupDirectoryFallsBackOnTheDocumentsFolder) {
    EXPECT_EQ(backup.backupDirectory(), downloadsDir.path());
    // An empty downloads path makes the service turn to the documents folder, and the change
    // counts at once because the path is asked for anew.
    folders.downloadsPath.clear();
    EXPECT_EQ(backup.backupDirectory(), documentsDir.path());
    const QString path = awaitTask(backup.exportEncryptedBackup(masterKey.clone()));
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(documentsDir.path()).absolutePath());
    // Only the colons change: 14:03:22 becomes 14-03-22, while the dot and the fraction stay.
    EXPECT_EQ(BackupService::backupFileName(QStringLiteral("2024-05-01T14:03:22.123456")),
              QStringLiteral("quillmere_backup_2024-05-01T14-03-22.123456.json"));
}

TEST(BackupServiceNames, ANewExportNeverTakesTheNameOfAFileOrLinkAlreadyThere) {
    QTemporaryDir dir;
    const QString wanted = dir.filePath(QStringLiteral("quillmere_backup_2024-05-01T14-03-22.123456.json"));
    // A free path comes back unchanged.
    EXPECT_EQ(BackupService::unusedPath(wanted), wanted);
    QFile taken(wanted);
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    const QString second = dir.filePath(QStringLiteral("quillmere_backup_2024-05-01T14-03-22.123456_2.json"));
    // The counter starts at 2 and stands before the extension, so the name keeps both its prefix
    // and its .json ending.
    EXPECT_EQ(BackupService::unusedPath(wanted), second);
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("nowhere")), second));  // a link leading nowhere counts
    // QFile::exists follows links and reports false for one that leads nowhere, so the link itself
    // has to be looked at to arrive at _3.
    EXPECT_EQ(BackupService::unusedPath(wanted),
              dir.filePath(QStringLiteral("quillmere_backup_2024-05-01T14-03-22.123456_3.json")));
}

TEST_F(BackupServiceTest, ExportIntoAnUnwritablePlaceFailsWithoutAFile) {
    QFile blocker(downloadsDir.filePath(QStringLiteral("not-a-dir")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // No folder can exist below a regular file, so this fails even for root, which a folder
    // without write permission would not guarantee.
    folders.downloadsPath = blocker.fileName() + QStringLiteral("/inside");
    EXPECT_PREFIX(raisedText(backup.exportEncryptedBackup(masterKey.clone())), "Exception: ");
    EXPECT_EQ(backupFiles(), QStringList{QStringLiteral("not-a-dir")});
}

TEST_F(BackupServiceTest, BackupInfoOfGoodAndHostileFiles) {
    fillVault();
    const QString path = awaitTask(backup.exportEncryptedBackup(masterKey.clone()));
    QFile exported(path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray real = exported.readAll();

    // No key is passed: version, encrypted and exportedAt lie outside the sealed data.
    const auto info = awaitTask(backup.getBackupInfo(path));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, QStringLiteral("1.0"));
    EXPECT_TRUE(info->encrypted);
    EXPECT_EQ(info->exportedAt, QString::fromStdString(Json::parse(real.toStdString())["exportedAt"]));
    EXPECT_EQ(info->fileSize, real.size());

    // readable tells whether a result comes back at all. The readable contents carry no usable
    // members, so the loop can expect the same defaults for each of them.
    struct Case {
        const char* name;
        QByteArray content;
        bool readable;
    };
    // Absent and null members fall back on defaults, while a member of the wrong type makes the
    // whole file unreadable. 1e400 is beyond the range of a double, the byte ff cannot occur in
    // UTF-8, and 200000 nested arrays must not exhaust the stack; each of these has to end as an
    // empty result and not as an exception.
    const Case cases[] = {
        {"bare object", "{}", true},
        {"nulls", R"({"version":null,"encrypted":null,"exportedAt":null})", true},
        {"truncated", real.left(real.size() / 2), false},
        {"empty", "", false},
        {"array", "[]", false},
        {"not JSON", "quillmere", false},
        {"version a number", R"({"version":1})", false},
        {"encrypted a text", R"({"encrypted":"yes"})", false},
        {"exportedAt a number", R"({"exportedAt":20240501})", false},
        {"huge number", R"({"version":"1.0","x":1e400})", false},
        {"invalid UTF-8", "{\"version\":\"\xff\"}", false},
        {"deep nesting", QByteArray(200000, '[') + QByteArray(200000, ']'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = downloadsDir.filePath(QStringLiteral("case.json"));
        QFile out(file);
        // The cases share one file name, so the longer content of an earlier case must not leave
        // its tail behind.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();
        const auto read = awaitTask(backup.getBackupInfo(file));
        EXPECT_EQ(bool(read), c.readable);
        if (read) {
            EXPECT_EQ(read->version, QStringLiteral("unknown"));
            EXPECT_FALSE(read->encrypted);
            EXPECT_FALSE(read->exportedAt);
            EXPECT_FALSE(read->formattedExportDate());
        }
    }
    // A file that is not there gives an empty result too, just like one that cannot be read.
    EXPECT_FALSE(awaitTask(backup.getBackupInfo(downloadsDir.filePath(QStringLiteral("absent.json")))));
}

TEST(BackupInfoTest, FormattedFileSize) {
    // The unit changes at 1024 and at 1048576 bytes, and is picked before rounding: 1048575 / 1024
    // = 1023.999 is still KB and prints as 1024.0. 1535 / 1024 = 1.499 rounds to 1.5. The last
    // size does not fit in 32 bits and stays in MB: 5000000000 / 1048576 = 4768.37.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},
        {512, "512 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {2048, "2.0 KB"},
        {1535, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1572864, "1.5 MB"},
        {5000000000LL, "4768.4 MB"},
    };
    for (const auto& [size, text] : cases) {
        BackupInfo info;
        info.fileSize = size;
        EXPECT_EQ(info.formattedFileSize(), QString::fromLatin1(text)) << size;
    }
}

TEST(BackupInfoTest, FormattedExportDate) {
    BackupInfo info;
    // Without an export time there is no text at all, as opposed to an empty one.
    EXPECT_FALSE(info.formattedExportDate());
    info.exportedAt = QStringLiteral("2024-01-02T03:04:05.123456Z");
    // A time with Z is shown in the zone of the machine, so the expected text is computed here and
    // not written out.
    EXPECT_EQ(info.formattedExportDate(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC)
                                              .toLocalTime()
                                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    info.exportedAt = QStringLiteral("2024-05-01T14:03:22.123");
    // Without a suffix the time is already local, so its digits appear unchanged, less the
    // milliseconds.
    EXPECT_EQ(info.formattedExportDate(), QStringLiteral("2024-05-01 14:03:22"));
    info.exportedAt = QStringLiteral("yesterday");
    // A text that cannot be parsed is passed through as it stands.
    EXPECT_EQ(info.formattedExportDate(), QStringLiteral("yesterday"));
}

TEST(BackupServiceStaticTest, SaltAndChecksum) {
    // Digits of both cases may be mixed; 32 of them give 16 bytes.
    EXPECT_EQ(BackupService::parseSalt(QStringLiteral("000102030405060708090A0B0C0D0E0f")),
              QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    // In turn: empty, too short, 34 digits, letters beyond f, and a leading blank that still makes
    // 32 characters. QByteArray::fromHex skips characters that are not hex digits, so the form has
    // to be checked before the conversion.
    for (const char* bad : {"", "00", "000102030405060708090a0b0c0d0e0f00",
                            "zz0102030405060708090a0b0c0d0e0f", " 00102030405060708090a0b0c0d0e0f"}) {
        try {
            BackupService::parseSalt(QString::fromLatin1(bad));
            ADD_FAILURE() << bad;
        } catch (const QmError& error) {
            EXPECT_EQ(error.displayText(), QStringLiteral("FormatException: 备份加密盐格式错误"));
        }
    }
    // An empty text is hashed like any other. The digest is in lower case, which matters because
    // the comparison during decryption refuses the same digest in upper case.
    EXPECT_EQ(BackupService::calculateChecksum(QString()),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // UTF-8 bytes of the text.
    EXPECT_EQ(BackupService::calculateChecksum(QStringLiteral("密")),
              QStringLiteral("0e3d8855d6491cae77c6c92f09c041da1a4903c725883f158b55198cb10b1360"));
}

TEST_F(BackupServiceTest, SafetyBackupHoldsTheVaultInItsOwnFolderOwnerOnlyNewestTenKept) {
    fillVault();
    const QString first = awaitTask(backup.writeSafetyBackup(masterKey.clone()));
    const QString folder = QDir(storage.dataDirectory()).filePath(QStringLiteral("safety_backups"));
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(folder).absolutePath());
    // The name is exact only to the second, so backups written within the same second need the
    // optional number to stay apart.
    EXPECT_TRUE(QFileInfo(first).fileName().contains(
        QRegularExpression(QStringLiteral("^quillmere_safety_\\d{8}_\\d{6}(_\\d+)?\\.json$"))))
        << first.toStdString();
    // The mask leaves just the group and other bits, and none of them may be set, on the file or
    // on its folder.
    EXPECT_EQ(QFile::permissions(first) & othersAccess, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(folder) & othersAccess, QFileDevice::Permissions());
    EXPECT_TRUE(backupFiles().isEmpty()) << "the user's export folder is untouched";

    // The same document an export writes: it opens with the master key and restores the vault.
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Json document = Json::parse(file.readAll().toStdString());
    DecryptedBackup opened = awaitTask(backup.decryptBackup(document, masterKey.clone()));
    QTemporaryDir otherDir;
    // A second vault with the same key but no entries, so the counts below can only come from the
    // import.
    StorageService other{[this] { return std::optional<SecureBytes>(masterKey.clone()); },
                         BoxFileSystem::standard(), documentsDir.path()};
    awaitTask(other.init(otherDir.path()));
    BackupService otherBackup{other, auth, folders};
    EXPECT_TRUE(awaitTask(otherBackup.importDecryptedBackup(std::move(opened), masterKey.clone())).success);
    EXPECT_EQ(awaitTask(other.getPasswordEntries()).size(), 2u);
    EXPECT_EQ(awaitTask(other.getTotpEntries()).size(), 1u);

    // A user's own export, and a foreign file in the folder, are never pruned.
    const QString exported = awaitTask(backup.exportEncryptedBackup(masterKey.clone()));
    writeTextFile(QDir(folder).filePath(QStringLiteral("notes.txt")), "mine");
    QStringList written = {first};
    // With first this makes 12 safety backups, two more than are kept.
    for (int i = 0; i < 11; ++i) {
        written << awaitTask(backup.writeSafetyBackup(masterKey.clone()));
    }
    // A set drops duplicates, so equal sizes mean that no path was handed out twice, even after
    // older files had been pruned.
    EXPECT_EQ(QSet<QString>(written.begin(), written.end()).size(), written.size()) << "none replaced";
    const QStringList kept =
        QDir(folder).entryList({QStringLiteral("quillmere_safety_*")}, QDir::Files, QDir::Name);
    ASSERT_EQ(kept.size(), 10);
    for (qsizetype i = 0; i < 10; ++i) {
        // kept is sorted by name and written by time, so the names have to sort in the order of
        // writing. With 12 written and 10 kept, index 0 of kept stands against index 2 of written.
        EXPECT_EQ(kept[i], QFileInfo(written[written.size() - 10 + i]).fileName());
    }
    // The user's export lies in another folder and under another prefix, so the limit of ten does
    // not touch it.
    EXPECT_TRUE(QFile::exists(exported));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("notes.txt"))));
}

TEST_F(BackupServiceTest, ExportedBackupIsOwnerOnly) {
    fillVault();
    const QString path = awaitTask(backup.exportEncryptedBackup(masterKey.clone()));
    // The owner's bits are masked out, so the check holds whatever the owner may do with the file.
    EXPECT_EQ(QFile::permissions(path) & othersAccess, QFileDevice::Permissions());
}

}  // namespace
}  // namespace qm
