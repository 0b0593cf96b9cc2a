/*
 * Exercises the storage service from opening a vault to moving it elsewhere, together with the
 * export and import of its contents as a JSON document. Most tests run on StorageFixture, where
 * the key and the locked flag steer what the service can unseal, and where raw box access creates
 * records that the normal save path would not write. Further down, two file system wrappers make
 * chosen writes, renames or flushes fail, to show what a move or an import leaves behind. Many
 * checks compare exact error or log texts, so a change of wording in the service shows up here.
 */
#include "core/storage/StorageService.h"
#include "core/storage/VaultDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/logging/LogService.h"
#include "core/storage/BoxJson.h"
#include "core/storage/StorageRecordCodec.h"
#include "crypto/SecureRandom.h"
#include "support/AwaitTask.h"
#include "support/StorageTestAccess.h"

namespace qm {
namespace {

using testing::awaitTask;
using Json = nlohmann::ordered_json;

// Compared with the result of thrownText() in several tests, so it has to match the displayed
// error to the letter, prefix included.
const QString notInitialized =
    QStringLiteral("Exception: StorageService not initialized. Call init() first.");

// The key argument decides who can open the secret: pass the fixture's key for an ordinary entry,
// another one for an entry the vault cannot unseal.
PasswordEntry makeEntry(const QString& id, const QString& title, const SecureBytes& key,
                        const QString& secret = QStringLiteral("s3cret")) {
    PasswordEntry entry;
    entry.id = id;
    entry.title = title;
    entry.username = QStringLiteral("user-") + id;
    entry.website = QStringLiteral("https://example.org");
    entry.encryptedPassword = EncryptionService::encrypt(secret, key);
    entry.groupId = QStringLiteral("default");
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    return entry;
}

// The order of 2 is checked again after a vault has been closed and reopened.
PasswordGroup makeGroup(const QString& id, const QString& name) {
    PasswordGroup group;
    group.id = id;
    group.name = name;
    group.order = 2;
    group.createdAt = Timestamp::now();
    group.updatedAt = group.createdAt;
    return group;
}

// Carries the secret in plain Base32. Saved through the service it gets sealed; put into a box as
// raw JSON it stands for the older, unsealed form of a record.
TotpEntry makeTotp(const QString& id, const QString& secret = QStringLiteral("JBFHX9CSUMMI2IFV")) {
    TotpEntry entry;
    entry.id = id;
    entry.name = QStringLiteral("name-") + id;
    entry.issuer = QStringLiteral("Issuer");
    entry.account = QStringLiteral("me@example.org");
    entry.secret = secret;
    entry.createdAt = Timestamp::now();
    entry.updatedAt = entry.createdAt;
    return entry;
}

// Takes any list whose records have an id and keeps their order, so comparing the result checks
// the order along with the contents.
QStringList idsOf(const auto& records) {
    QStringList ids;
    for (const auto& record : records) {
        ids << record.id;
    }
    return ids;
}

// Gives the message texts logged since the log was last cleared, oldest first as the tests rely on
// when they look at the last one.
QStringList logMessages() {
    QStringList messages;
    for (const LogEntry& entry : LogService::instance().logs()) {
        messages << entry.message();
    }
    return messages;
}

// Runs the action and returns the text of its error. When nothing is thrown it returns a marker,
// so a missing error fails the comparison with a readable message.
QString thrownText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return errorDisplayText(error);
    }
    return QStringLiteral("<nothing thrown>");
}

// The key provider looks at locked and key at every call, so a test can lock the vault or swap its
// key while it is open. SetUp() does not open the storage; a test does that with open() once its
// preparations are done.
struct StorageFixture : ::testing::Test {
    QTemporaryDir root;
    SecureBytes key = SecureRandom::secureBytes(32);
    bool locked = false;
    StorageService storage{[this]() -> std::optional<SecureBytes> {
                               if (locked) {
                                   return std::nullopt;
                               }
                               return key.clone();
                           },
                           BoxFileSystem::standard(), QString()};

    QString dir(const QString& name) const { return root.filePath(name); }
    void open(const QString& name = QStringLiteral("vault")) { awaitTask(storage.init(dir(name))); }
    // Writes a box value past the service, with no sealing and no checks. Here key is the record's
    // id and hides the fixture's encryption key of the same name.
    void putRaw(const char* box, const QString& key, const BoxValue& value) {
        StorageServiceTestAccess::box(storage, box).put(key, value);
    }
    // The id must be stored: the optional is dereferenced without a check.
    BoxValue raw(const char* box, const QString& key) {
        return *StorageServiceTestAccess::box(storage, box).get(key);
    }

    // The log is shared by the whole process, so messages from an earlier test would otherwise
    // count in this one.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        LogService::instance().clear();
    }
};

TEST_F(StorageFixture, DefaultDirectoryIsInTheDocumentsFolder) {
    // The third argument stands in for the documents folder, which keeps the test out of the
    // user's real one. The key provider is empty, as opening a vault asks for no key.
    StorageService defaults({}, BoxFileSystem::standard(), dir(QStringLiteral("Documents")));
    // An empty path selects the default directory, quill_mere_data below the documents folder.
    awaitTask(defaults.init(QString()));
    const QString expected = dir(QStringLiteral("Documents/quill_mere_data"));
    EXPECT_EQ(defaults.dataDirectory(), expected);
    EXPECT_TRUE(QFile::exists(expected + QStringLiteral("/passwords.qmbox")));
    // The file that proves the directory writable must be gone once the vault is open.
    EXPECT_FALSE(QFile::exists(expected + QStringLiteral("/") + StorageService::writeProbeFileName()));
    const QStringList messages = logMessages();
    EXPECT_TRUE(messages.contains(QStringLiteral("StorageService: 使用默认目录: ") + expected));
    EXPECT_TRUE(messages.contains(QStringLiteral("StorageService: 创建数据目录: ") + expected));
    EXPECT_TRUE(messages.contains(QStringLiteral("StorageService: 目录可写验证成功")));
    EXPECT_TRUE(messages.contains(QStringLiteral("StorageService: 初始化 BoxStore...")));
    EXPECT_TRUE(messages.contains(QStringLiteral("StorageService: 注册 EncryptedDataAdapter")));
    EXPECT_TRUE(messages.contains(QStringLiteral("StorageService: 打开 boxes...")));
    EXPECT_TRUE(messages.contains(QStringLiteral("StorageService: 初始化完成! 数据路径: ") + expected));
    EXPECT_EQ(messages.last(), QStringLiteral("StorageService: 密码数量: 0, 分组数量: 0"));
    // The log may hold lines from other sources, so the source is checked just for messages that
    // begin with the service's name.
    for (const LogEntry& entry : LogService::instance().logs()) {
        if (entry.message().startsWith(QStringLiteral("StorageService"))) {
            EXPECT_EQ(entry.source(), QStringLiteral("StorageService"));
        }
    }
}

TEST_F(StorageFixture, CustomDirectoryIsLoggedAndSecondInitOnlyLogs) {
    open();
    EXPECT_TRUE(logMessages().contains(QStringLiteral("StorageService: 使用自定义目录: ") + dir("vault")));
    LogService::instance().clear();
    // The service is already open, so the other path is ignored: the data directory stays and no
    // folder is created for it.
    awaitTask(storage.init(dir(QStringLiteral("elsewhere"))));
    // Passes over the first message after the clear and requires that the rest is this single
    // line.
    EXPECT_EQ(logMessages().mid(1), QStringList{QStringLiteral("StorageService: 已经初始化，跳过")});
    EXPECT_EQ(storage.dataDirectory(), dir("vault"));
    EXPECT_FALSE(QDir(dir("elsewhere")).exists());
}

TEST_F(StorageFixture, UnwritableDirectoryFailsInitWithBothErrorLines) {
    // A directory in the probe's place makes the probe write fail, also for root.
    ASSERT_TRUE(QDir().mkpath(dir(QStringLiteral("vault/")) + StorageService::writeProbeFileName()));
    // Init fails as a whole, and the service then behaves as if it had never been opened.
    EXPECT_THROW(open(), QmError);
    EXPECT_FALSE(storage.isInitialized());
    QStringList errors;
    for (const LogEntry& entry : LogService::instance().logs()) {
        if (entry.level() == LogLevel::error) {
            // Keeps the first line of each message, so any detail that follows on further lines
            // does not enter the comparison.
            errors << entry.message().section(QLatin1Char('\n'), 0, 0);
        }
    }
    // Two errors in this order: first the failed write check itself, then the init that gave up
    // because of it.
    EXPECT_EQ(errors, (QStringList{QStringLiteral("StorageService: 目录不可写!"),
                                   QStringLiteral("StorageService: 初始化失败!")}));
    EXPECT_EQ(thrownText([&] { awaitTask(storage.getGroups()); }), notInitialized);
}

// Another process opening the vault at the same moment is between writing
// its probe and deleting it: this one neither truncates nor deletes it.
TEST_F(StorageFixture, AnotherProcessesProbeIsLeftAlone) {
    ASSERT_TRUE(QDir().mkpath(dir(QStringLiteral("vault"))));
    // Both names differ from the probe this process uses, whose name comes from
    // writeProbeFileName() and which is expected to be gone at the end.
    for (const QString& name : {QStringLiteral(".write_test"), QStringLiteral(".write_test-1")}) {
        QFile other(dir(QStringLiteral("vault/")) + name);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("test");
    }
    open();
    EXPECT_TRUE(storage.isInitialized());
    for (const QString& name : {QStringLiteral(".write_test"), QStringLiteral(".write_test-1")}) {
        QFile other(dir(QStringLiteral("vault/")) + name);
        ASSERT_TRUE(other.open(QIODevice::ReadOnly)) << name.toStdString();
        // The content is compared and not just the file's existence, since opening the file for
        // writing would have emptied it without deleting it.
        EXPECT_EQ(other.readAll(), QByteArray("test"));
    }
    EXPECT_FALSE(QFile::exists(dir(QStringLiteral("vault/")) + StorageService::writeProbeFileName()));
}

TEST_F(StorageFixture, EveryOperationNeedsInit) {
    // Kept as closures so that the same calls can run twice, once before the first init and once
    // after a close.
    const std::vector<std::function<void()>> operations = {
        [&] { awaitTask(storage.getPasswordEntries()); },
        [&] { awaitTask(storage.savePasswordEntry(makeEntry("a", "A", key))); },
        [&] { awaitTask(storage.deleteTotpEntry(QStringLiteral("a"))); },
        [&] { awaitTask(vaultdocument::exportData(storage)); },
        [&] { awaitTask(vaultdocument::importData(storage, Json::object())); },
        [&] { awaitTask(storage.changeDataDirectory(dir("other"))); },
    };
    for (const auto& operation : operations) {
        // The import is handed an empty object, which would be refused for its missing version.
        // Getting this error instead shows that the check for an open vault comes first.
        EXPECT_EQ(thrownText(operation), notInitialized);
    }
    open();
    awaitTask(storage.close());
    for (const auto& operation : operations) {
        EXPECT_EQ(thrownText(operation), notInitialized);
    }
    awaitTask(storage.close());  // harmless when closed
}

// A long read gives the event loop turns; when the vault closes and opens
// again meanwhile, the read ends with the error instead of reading on from
// what was closed.
TEST_F(StorageFixture, AReadPausedWhileTheVaultClosesEndsWithTheError) {
    open();
    std::vector<PasswordEntry> many;
    // Enough records to make the read span several turns of the event loop on most machines. The
    // ids are padded to five digits, so their text order is also their numeric order.
    for (int i = 0; i < 20000; ++i) {
        many.push_back(
            makeEntry(QStringLiteral("id-%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("T"), key));
    }
    storage.saveAll(many);
    // A QCoro task starts running at the call and returns at its first suspension. If it is ready
    // already, there was no pause and nothing to test, hence the skip.
    QCoro::Task<std::vector<PasswordEntry>> reading = storage.getPasswordEntries();
    if (reading.isReady()) {
        GTEST_SKIP() << "the read finished within one turn of the event loop";
    }
    awaitTask(storage.close());
    // Opening a second vault matters: a resumed read that merely asked whether the service is open
    // would get a yes and go on. It has to notice that this is no longer the vault it started on.
    open(QStringLiteral("other"));
    EXPECT_EQ(thrownText([&] { awaitTask(std::move(reading)); }), notInitialized);
    // The new vault is not affected by the abandoned read and is still empty.
    EXPECT_EQ(awaitTask(storage.getPasswordEntries()).size(), 0u);
}

TEST_F(StorageFixture, EntriesComeBackInIdOrderAndSurviveReopening) {
    open();
    // Saved as b, a, c and expected back as a, b, c, so the order comes from the ids and not from
    // the time of saving.
    for (const char* id : {"b", "a", "c"}) {
        awaitTask(storage.savePasswordEntry(makeEntry(id, QStringLiteral("T") + id, key)));
    }
    awaitTask(storage.saveGroup(makeGroup("g2", "Work")));
    awaitTask(storage.saveGroup(makeGroup("g1", "Home")));
    awaitTask(storage.savePasswordEntry(makeEntry("b", "renamed", key)));  // replaces
    awaitTask(storage.deletePasswordEntry(QStringLiteral("missing")));     // no effect

    awaitTask(storage.close());
    // Without a key provider the entries can still be listed, since each password stays sealed
    // inside its record. The test opens one itself with the key.
    StorageService reopened({}, BoxFileSystem::standard(), QString());
    awaitTask(reopened.init(dir("vault")));
    const auto entries = awaitTask(reopened.getPasswordEntries());
    EXPECT_EQ(idsOf(entries), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(entries[1].title, QStringLiteral("renamed"));
    EXPECT_EQ(EncryptionService::decrypt(entries[1].encryptedPassword, key), QStringLiteral("s3cret"));
    const auto groups = awaitTask(reopened.getGroups());
    EXPECT_EQ(idsOf(groups), (QStringList{"g1", "g2"}));
    EXPECT_EQ(groups[1].order, 2);
    // The counts are logged at opening: b was saved twice under one id, so there are three
    // passwords and not four.
    EXPECT_TRUE(logMessages().contains(QStringLiteral("StorageService: 密码数量: 3, 分组数量: 2")));
    awaitTask(reopened.deletePasswordEntry(QStringLiteral("a")));
    EXPECT_EQ(idsOf(awaitTask(reopened.getPasswordEntries())), (QStringList{"b", "c"}));
}

TEST_F(StorageFixture, UnreadableRecordsAreSkipped) {
    open();
    awaitTask(storage.savePasswordEntry(makeEntry("a", "A", key)));
    awaitTask(storage.savePasswordEntry(makeEntry("c", "C", key)));
    Json broken = makeEntry("b", "B", key).toJson();
    // Without its tag the sealed password cannot be rebuilt, which makes the whole record
    // unreadable.
    broken["encryptedPassword"].erase("tag");
    putRaw("passwords", "b", boxjson::toBoxValue(broken));
    putRaw("passwords", "d", BoxValue(QStringLiteral("not a map")));
    putRaw("passwords", "e", BoxValue());
    // Integer keys in the nested map are turned into their text form.
    Json entry = makeEntry("f", "F", key).toJson();
    // Built by hand because JSON object keys are always text, so an integer key cannot come from a
    // converted JSON value.
    BoxValue::Map nested;
    for (const auto& [field, value] : entry["encryptedPassword"].items()) {
        nested.emplace_back(BoxValue(QString::fromStdString(field)), BoxValue(QString::fromStdString(value)));
    }
    // The key 7 is read as "7", a field the entry does not use, so record f still loads.
    nested.emplace_back(BoxValue(7), BoxValue(true));
    BoxValue::Map map;
    for (const auto& [field, value] : entry.items()) {
        // The nested map goes in as it is; the other fields take the usual route from JSON.
        map.emplace_back(BoxValue(QString::fromStdString(field)),
                         field == "encryptedPassword" ? BoxValue(nested) : boxjson::toBoxValue(value));
    }
    putRaw("passwords", "f", BoxValue(map));
    // Of the records, b lacks its tag, d is text and e is null. These are passed over without an
    // error, and the readable ones around them still appear.
    EXPECT_EQ(idsOf(awaitTask(storage.getPasswordEntries())), (QStringList{"a", "c", "f"}));

    awaitTask(storage.saveGroup(makeGroup("g", "G")));
    Json badGroup = makeGroup("h", "H").toJson();
    // A group without its order is skipped, like an entry with a missing part.
    badGroup.erase("order");
    putRaw("groups", "h", boxjson::toBoxValue(badGroup));
    // A group's map must have text keys. An integer key is not converted here, unlike in the
    // nested map of a password entry, and the record is skipped.
    putRaw("groups", "i", BoxValue::Map{{BoxValue(1), BoxValue("x")}});  // non-text key
    putRaw("groups", "j", BoxValue());
    EXPECT_EQ(idsOf(awaitTask(storage.getGroups())), (QStringList{"g"}));
}

TEST_F(StorageFixture, NonMapValuesInGroupsAndTotpRaise) {
    open();
    // Differs from the password box, where a value that is not a map is skipped. In groups and
    // TOTP entries it ends the whole read with an error, while null is still passed over in
    // groups.
    putRaw("groups", "x", BoxValue(42));
    EXPECT_THROW(awaitTask(storage.getGroups()), QmError);
    putRaw("totp", "x", BoxValue(QStringLiteral("text")));
    EXPECT_THROW(awaitTask(storage.getTotpEntries()), QmError);
}

TEST_F(StorageFixture, TotpSecretIsSealedAtRestAndBase32Elsewhere) {
    open();
    const QString secret = QStringLiteral("JBFHX9CSUMMI2IFV");
    awaitTask(storage.saveTotpEntry(makeTotp("t1", secret)));

    // Read straight from the box, because getTotpEntries() would return the secret already opened.
    const Json stored = recordcodec::toJson(raw("totp", "t1"));
    ASSERT_TRUE(stored["secret"].is_object());
    EXPECT_EQ(std::vector<std::string>({"nonce", "ciphertext", "tag"}), [&] {
        std::vector<std::string> keys;
        for (const auto& [k, v] : stored["secret"].items())
            keys.push_back(k);
        return keys;
    }());
    EXPECT_EQ(EncryptionService::decrypt(EncryptedData::fromJson(stored["secret"]), key), secret);
    // Searches the entire record, so the secret may not show up in plain text in any other field
    // either.
    EXPECT_EQ(stored.dump().find(secret.toStdString()), std::string::npos);

    const auto entries = awaitTask(storage.getTotpEntries());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].secret, secret);
    EXPECT_EQ(entries[0].name, QStringLiteral("name-t1"));

    const Json document = awaitTask(vaultdocument::exportData(storage));
    // The export carries the opened Base32 secret, while the passwords in the same document remain
    // sealed.
    EXPECT_EQ(document["totpEntries"][0]["secret"], secret.toStdString());
}

TEST_F(StorageFixture, PlainLegacySecretIsReadAndSealedOnNextSave) {
    open();
    // A record whose secret is plain text and not a sealed object, written past the service
    // because saving would seal it.
    putRaw("totp", "old", boxjson::toBoxValue(makeTotp("old", "GEZDGNBV").toJson()));
    auto entries = awaitTask(storage.getTotpEntries());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].secret, QStringLiteral("GEZDGNBV"));
    // Saving back just what was read is enough to bring the record into the sealed form.
    awaitTask(storage.saveTotpEntry(entries[0]));
    EXPECT_TRUE(recordcodec::toJson(raw("totp", "old"))["secret"].is_object());
    EXPECT_EQ(awaitTask(storage.getTotpEntries())[0].secret, QStringLiteral("GEZDGNBV"));
}

// Records whose secret does not open with the key in memory are listed with
// a mark, never dropped, never stored back over their sealed secret, and
// never exported without it.
TEST_F(StorageFixture, SecretsThatDoNotOpenAreListedMarkedAndNeverOverwritten) {
    open();
    awaitTask(storage.saveTotpEntry(makeTotp("sealed")));
    // A plain secret needs no key, so this record stays readable through all the stages below.
    putRaw("totp", "plain", boxjson::toBoxValue(makeTotp("plain").toJson()));
    awaitTask(storage.savePasswordEntry(makeEntry("item", "Item", key)));
    // Written generically as both kinds of entry carry the unreadable mark and an id.
    EXPECT_TRUE(storage.holdsRecords());
    const auto unreadableIds = [](const auto& records) {
        QStringList ids;
        for (const auto& record : records) {
            if (record.unreadable) {
                ids << record.id;
            }
        }
        return ids;
    };
    EXPECT_TRUE(unreadableIds(awaitTask(storage.getTotpEntries())).isEmpty());
    EXPECT_TRUE(unreadableIds(awaitTask(storage.getPasswordEntries())).isEmpty());

    // The provider now returns no key at all, as when the user has not unlocked the vault.
    locked = true;
    std::vector<TotpEntry> entries = awaitTask(storage.getTotpEntries());
    EXPECT_EQ(idsOf(entries), (QStringList{"plain", "sealed"}));
    // The ids come in order, so index 0 is "plain" and index 1 is "sealed", whose secret is left
    // empty and not filled with something unusable.
    EXPECT_EQ(unreadableIds(entries), QStringList{"sealed"});
    EXPECT_TRUE(entries[1].secret.isEmpty());
    EXPECT_EQ(thrownText([&] { awaitTask(storage.saveTotpEntry(makeTotp("new"))); }),
              QStringLiteral("Exception: Master key not available. User must be unlocked first."));
    // The refused save must not leave a record behind, least of all one with an unsealed secret.
    EXPECT_FALSE(StorageServiceTestAccess::box(storage, "totp").containsKey(QStringLiteral("new")));

    // Another key (a vault copied over, a keyring from elsewhere).
    locked = false;
    // Kept aside so the last step can return to the key the records were sealed with.
    const SecureBytes ownKey = key.clone();
    key = SecureRandom::secureBytes(32);
    entries = awaitTask(storage.getTotpEntries());
    EXPECT_EQ(unreadableIds(entries), QStringList{"sealed"});
    // The password entry is marked as well: it is listed with its other fields although its secret
    // does not open under this key.
    EXPECT_EQ(unreadableIds(awaitTask(storage.getPasswordEntries())), QStringList{"item"});
    // The raw record before the attempt, to show that the refusal leaves the sealed secret
    // untouched.
    const Json before = recordcodec::toJson(raw("totp", "sealed"));
    // Saving a marked entry would put a value that is not the secret over the sealed one, and the
    // right key could then no longer bring it back.
    EXPECT_EQ(thrownText([&] { awaitTask(storage.saveTotpEntry(entries[1])); }),
              QStringLiteral("Bad state: 此验证器的密钥无法用当前主密码解密，不能保存"));
    EXPECT_EQ(recordcodec::toJson(raw("totp", "sealed")), before);
    // Counts "item" and "sealed"; "plain" is readable and not part of the number. One unreadable
    // record is enough to refuse the whole export.
    EXPECT_EQ(thrownText([&] { awaitTask(vaultdocument::exportData(storage)); }),
              QStringLiteral("Exception: 1 个密码条目和 1 个验证器无法用当前主密码解密，无法导出"));

    key = ownKey.clone();
    // With the original key back, the secret opens again, so nothing was lost in between.
    EXPECT_EQ(awaitTask(storage.getTotpEntries())[1].secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
}

TEST_F(StorageFixture, AVaultIsHeldByAnyRecordReadableOrNot) {
    open();
    EXPECT_FALSE(storage.holdsRecords());
    putRaw("totp", "foreign", BoxValue());
    EXPECT_TRUE(storage.holdsRecords()) << "even a record nothing can read";
    awaitTask(storage.deleteTotpEntry(QStringLiteral("foreign")));
    // A group counts as a record too, with no password or TOTP entry in the vault.
    awaitTask(storage.saveGroup(makeGroup("g", "G")));
    EXPECT_TRUE(storage.holdsRecords());
}

TEST_F(StorageFixture, ExportDocumentHasItsKeysInOrder) {
    open();
    const PasswordEntry entry = makeEntry("p", "P", key);
    awaitTask(storage.savePasswordEntry(entry));
    awaitTask(storage.saveGroup(makeGroup("g", "G")));
    const Json document = awaitTask(vaultdocument::exportData(storage));
    std::vector<std::string> keys;
    // The ordered JSON type keeps the order of insertion, which is what makes comparing the key
    // list meaningful.
    for (const auto& [k, v] : document.items()) {
        keys.push_back(k);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"version", "exportedAt", "passwords", "groups", "totpEntries"}));
    EXPECT_EQ(document["version"], "1.0");
    EXPECT_TRUE(parseTimeText(QString::fromStdString(document["exportedAt"].get<std::string>())).has_value());
    // A password is exported in the form the entry itself has, with its secret still sealed.
    EXPECT_EQ(document["passwords"][0], entry.toJson());
    EXPECT_EQ(document["passwords"].size(), 1u);
    EXPECT_EQ(document["groups"][0]["name"], "G");
    // An empty section is written as an empty list and not left out.
    EXPECT_TRUE(document["totpEntries"].is_array());
}

TEST_F(StorageFixture, ImportRejectsBadDocumentsBeforeWriting) {
    open();
    const Json entry = makeEntry("p", "P", key).toJson();
    struct Case {
        Json document;
        QString error;
    };
    // Several of these documents hold a good entry next to the fault, so an import that wrote
    // before checking would be noticed. The version must be the text "1.0", not the number, and a
    // section set to null is refused although a missing one is allowed.
    const std::vector<Case> cases = {
        {{{"version", "2.0"}, {"passwords", Json::array({entry})}}, "FormatException: 不支持的备份数据版本"},
        {{{"version", 1.0}, {"passwords", Json::array({entry})}}, "FormatException: 不支持的备份数据版本"},
        {{{"passwords", Json::array({entry})}}, "FormatException: 不支持的备份数据版本"},
        {Json::array(), "FormatException: 不支持的备份数据版本"},
        {{{"version", "1.0"}, {"passwords", Json::array({entry})}, {"groups", nullptr}},
         "FormatException: 备份中的 groups 必须是列表"},
        {{{"version", "1.0"}, {"passwords", Json::object()}},
         "FormatException: 备份中的 passwords 必须是列表"},
        {{{"version", "1.0"}, {"passwords", Json::array({entry})}, {"totpEntries", "x"}},
         "FormatException: 备份中的 totpEntries 必须是列表"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(thrownText([&] { awaitTask(vaultdocument::importData(storage, c.document)); }), c.error)
            << c.document.dump();
    }
    // Stays at zero even where the fault sits in a later section than the good password, so the
    // whole document is checked before the first write.
    EXPECT_EQ(StorageServiceTestAccess::box(storage, "passwords").length(), 0);
}

TEST_F(StorageFixture, ImportCountsBadRecordsAndMerges) {
    open();
    awaitTask(storage.savePasswordEntry(makeEntry("kept", "Kept", key)));
    awaitTask(storage.savePasswordEntry(makeEntry("p1", "Old title", key)));
    // The record is complete except for its id, without which it has no key to be stored under.
    Json noId = makeEntry("", "Nameless", key).toJson();
    Json badGroup = makeGroup("g2", "Bad").toJson();
    badGroup.erase("createdAt");
    const Json document = {
        {"version", "1.0"},
        {"passwords", Json::array({makeEntry("p1", "New title", key).toJson(), noId})},
        {"groups", Json::array({makeGroup("g1", "G").toJson(), badGroup, 5})},
        // no "totpEntries": an empty section
    };
    const ImportResult result = awaitTask(vaultdocument::importData(storage, document));
    // Any failed record turns success off, even though the readable ones were imported.
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.importedPasswords, 1);
    EXPECT_EQ(result.failedPasswords, 1);
    EXPECT_EQ(result.importedGroups, 1);
    // The group without createdAt and the bare number 5. The good group beside them is stored all
    // the same.
    EXPECT_EQ(result.failedGroups, 2);
    EXPECT_EQ(result.importedTotp + result.failedTotp, 0);
    const auto entries = awaitTask(storage.getPasswordEntries());
    // Import merges by id: "kept" is not in the document and stays, while p1 is replaced by the
    // imported record.
    EXPECT_EQ(idsOf(entries), (QStringList{"kept", "p1"}));
    EXPECT_EQ(entries[1].title, QStringLiteral("New title"));
}

TEST_F(StorageFixture, ImportSealsPasswordsAgainUnderTheNewKeyAndCountsLockedTotp) {
    open();
    const SecureBytes backupKey = SecureRandom::secureBytes(32);
    // p is sealed under the backup's key, q under the vault's own key. The second TOTP entry has
    // an empty id and fails in both runs.
    const Json document = {
        {"version", "1.0"},
        {"passwords", Json::array({makeEntry("p", "P", backupKey, "from-backup").toJson(),
                                   makeEntry("q", "Q", key).toJson()})},
        {"groups", Json::array()},
        {"totpEntries", Json::array({makeTotp("t").toJson(), makeTotp("").toJson()})},
    };
    locked = true;
    // The two keys are passed in: each password is opened with the first and sealed again with the
    // second. That is why p can be imported although the provider has no key to offer.
    ImportResult result =
        awaitTask(vaultdocument::importData(storage, document, backupKey.clone(), key.clone()));
    EXPECT_EQ(result.importedPasswords, 1);  // q is not sealed under the backup key
    EXPECT_EQ(result.failedPasswords, 1);
    EXPECT_EQ(result.failedTotp, 2);  // locked: nothing to seal the secret with; and the empty id
    const auto entries = awaitTask(storage.getPasswordEntries());
    ASSERT_EQ(idsOf(entries), QStringList{"p"});
    // The stored password now opens with the vault's key, and the backup's key is no longer needed
    // for it.
    EXPECT_EQ(EncryptionService::decrypt(entries[0].encryptedPassword, key), QStringLiteral("from-backup"));

    locked = false;
    // The same document with the provider unlocked: t can be sealed this time, which leaves the
    // empty id as the one TOTP failure.
    result = awaitTask(vaultdocument::importData(storage, document, backupKey.clone(), key.clone()));
    EXPECT_EQ(result.importedTotp, 1);
    EXPECT_EQ(result.failedTotp, 1);
    EXPECT_EQ(awaitTask(storage.getTotpEntries())[0].secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
}

TEST(ImportResultTest, DisplayTexts) {
    struct Case {
        ImportResult result;
        QString text;
    };
    // The numbers after the flag are imported passwords, groups and TOTP entries, then the failed
    // ones in the same order. In the third case 2, 1 and 4 failures add up to 7. Without success,
    // one imported item of any kind makes the text a partial import; with none it is a failed one.
    const std::vector<Case> cases = {
        {{true, 3, 1, 0, 0, 0, 0}, "导入成功: 3 个密码、1 个分组、0 个 TOTP"},
        {{false, 3, 1, 0, 0, 1, 0},
         "部分导入: 已导入 3 个密码、1 个分组、0 个 TOTP；失败 1 项（密码 0、分组 1、TOTP 0）"},
        {{false, 0, 0, 0, 2, 1, 4},
         "导入失败: 已导入 0 个密码、0 个分组、0 个 TOTP；失败 7 项（密码 2、分组 1、TOTP 4）"},
        {{false, 0, 0, 1, 0, 0, 1},
         "部分导入: 已导入 0 个密码、0 个分组、1 个 TOTP；失败 1 项（密码 0、分组 0、TOTP 1）"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.displayText(), c.text);
    }
}

TEST_F(StorageFixture, ChangeDataDirectoryCopiesTheVaultAndLeavesTheOldFiles) {
    open();
    awaitTask(storage.savePasswordEntry(makeEntry("p1", "One", key)));
    awaitTask(storage.savePasswordEntry(makeEntry("p2", "Two", key)));
    awaitTask(storage.saveGroup(makeGroup("g", "G")));
    awaitTask(storage.saveTotpEntry(makeTotp("t")));
    const Json before = awaitTask(vaultdocument::exportData(storage));

    locked = true;  // sealed secrets move as they are, without the key
    awaitTask(storage.changeDataDirectory(dir("moved")));
    locked = false;
    EXPECT_EQ(storage.dataDirectory(), dir("moved"));
    Json after = awaitTask(vaultdocument::exportData(storage));
    // The time of export differs between the two documents by nature, so it is evened out before
    // comparing everything else.
    after["exportedAt"] = before["exportedAt"];
    EXPECT_EQ(after, before);

    for (const char* box : {"passwords", "groups", "totp"}) {
        // The move copies: the old directory keeps its box files and can still be opened as a
        // vault of its own.
        EXPECT_TRUE(QFile::exists(dir("vault") + "/" + box + ".qmbox")) << box;
        EXPECT_TRUE(QFile::exists(dir("moved") + "/" + box + ".qmbox")) << box;
    }
    awaitTask(storage.close());
    StorageService old({}, BoxFileSystem::standard(), QString());
    awaitTask(old.init(dir("vault")));
    EXPECT_EQ(idsOf(awaitTask(old.getPasswordEntries())), (QStringList{"p1", "p2"}));
}

TEST_F(StorageFixture, RefusedMoveTargetsLeaveTheVaultOpenWhereItWas) {
    open();
    awaitTask(storage.savePasswordEntry(makeEntry("p1", "One", key)));
    // Below a regular file nothing can be created, whoever runs the test.
    QFile blocker(dir("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A directory that already holds another vault (its records are sealed under another key).
    {
        // A separate service fills the second vault and is closed again before the move looks at
        // that directory.
        StorageService other({}, BoxFileSystem::standard(), QString());
        awaitTask(other.init(dir("other_vault")));
        // Sealed under a random key that is not kept, so its entry cannot belong to the vault
        // being moved.
        awaitTask(other.savePasswordEntry(makeEntry("x", "Other", SecureRandom::secureBytes(32))));
        awaitTask(other.close());
    }
    struct Case {
        QString target;
        QString error;
    };
    const QList<Case> cases = {
        {dir("blocked/sub"), "Exception: Cannot create directory \"" + dir("blocked/sub") + "\""},
        {dir("other_vault"), "Exception: 目标目录中已有密码库"},
    };
    for (const Case& c : cases) {
        // Both refusals run against the same open service, so the second case also shows that the
        // first left it usable.
        EXPECT_EQ(thrownText([&] { awaitTask(storage.changeDataDirectory(c.target)); }), c.error)
            << c.target.toStdString();
        EXPECT_EQ(storage.dataDirectory(), dir("vault"));
        EXPECT_EQ(idsOf(awaitTask(storage.getPasswordEntries())), QStringList{"p1"})
            << c.target.toStdString();
    }
    awaitTask(storage.close());
    StorageService other({}, BoxFileSystem::standard(), QString());
    awaitTask(other.init(dir("other_vault")));
    // The refused target still holds its own entry and nothing of the vault that tried to move in.
    EXPECT_EQ(idsOf(awaitTask(other.getPasswordEntries())), QStringList{"x"});
}

TEST_F(StorageFixture, MovingToTheCurrentDirectoryKeepsEveryRecord) {
    open();
    awaitTask(storage.savePasswordEntry(makeEntry("p1", "One", key)));
    awaitTask(storage.saveGroup(makeGroup("g", "G")));
    // Source and target are the same files here, so treating this as an ordinary copy could
    // overwrite the records while they are being read.
    awaitTask(storage.changeDataDirectory(dir("vault")));
    EXPECT_EQ(idsOf(awaitTask(storage.getPasswordEntries())), QStringList{"p1"});
    EXPECT_EQ(awaitTask(storage.getGroups()).size(), 1u);
}

// The real file system, except that writes and renames of files under
// failingUnder fail with the system's text for a full disk once
// failAfterBytes bytes were written there (only to files named failingName
// when it is set; renames: when failRenames).
class FullDiskFiles : public BoxFileSystem {
public:
    // An empty value switches all failures off. Otherwise it is compared as a plain text prefix,
    // so it also matches a sibling whose name begins the same way.
    QString failingUnder;
    QString failingName;
    // What is left of the budget, not a fixed limit: each successful write to a wrapped file takes
    // its length off, across all those files together.
    qint64 failAfterBytes = 0;
    bool failRenames = false;

    // Whether a file can fail is decided when it is opened; one opened before failingUnder was set
    // keeps working normally.
    std::unique_ptr<BoxFile> open(const QString& path, bool truncate) override {
        auto real = BoxFileSystem::open(path, truncate);
        if (failingUnder.isEmpty() || !path.startsWith(failingUnder) ||
            (!failingName.isEmpty() && QFileInfo(path).fileName() != failingName)) {
            return real;
        }
        return std::make_unique<File>(std::move(real), *this);
    }
    // Renames whose target path contains the move's own working name go through. A refusal
    // therefore hits the step that puts files in their final place.
    void rename(const QString& from, const QString& to) override {
        if (failRenames && !failingUnder.isEmpty() && to.startsWith(failingUnder) &&
            !to.contains(QLatin1String(".quillmere-move-"))) {
            throw QmError(QStringLiteral("Cannot rename \"%1\": No space left on device").arg(from));
        }
        BoxFileSystem::rename(from, to);
    }

private:
    class File : public BoxFile {
    public:
        // Keeps a reference to the file system, which therefore has to outlive the files it
        // opened.
        File(std::unique_ptr<BoxFile> real, FullDiskFiles& owner) : _real(std::move(real)), _owner(owner) {}
        qint64 size() const override { return _real->size(); }
        QByteArray read(qint64 offset, qint64 length) const override { return _real->read(offset, length); }
        void write(qint64 offset, const char* data, qint64 length) override {
            // A write that does not fit is refused whole and costs nothing. With 500 bytes left, a
            // write of 600 throws and one of 400 still passes, leaving 100.
            if (_owner.failAfterBytes < length) {
                throw QmError(QStringLiteral("Cannot write the file: No space left on device"));
            }
            _owner.failAfterBytes -= length;
            _real->write(offset, data, length);
        }
        void truncate(qint64 length) override { _real->truncate(length); }
        void sync() override { _real->sync(); }

    private:
        std::unique_ptr<BoxFile> _real;
        FullDiskFiles& _owner;
    };
};

// Starts each test with an open vault of twenty passwords, p00 to p19, one group and one TOTP
// entry. The service shares the files object, so failures can be switched on after the vault is
// open.
struct MoveFixture : ::testing::Test {
    QTemporaryDir root;
    SecureBytes key = SecureRandom::secureBytes(32);
    std::shared_ptr<FullDiskFiles> files = std::make_shared<FullDiskFiles>();
    StorageService storage{[this]() -> std::optional<SecureBytes> { return key.clone(); }, files, QString()};

    QString dir(const QString& name) const { return root.filePath(name); }
    QStringList storedIds() { return idsOf(awaitTask(storage.getPasswordEntries())); }
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        awaitTask(storage.init(dir("vault")));
        for (int i = 0; i < 20; ++i) {
            // Two digits with a leading zero keep the text order of the ids equal to the order of
            // creation.
            awaitTask(storage.savePasswordEntry(
                makeEntry(QStringLiteral("p%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Item"), key)));
        }
        awaitTask(storage.saveGroup(makeGroup("g", "G")));
        awaitTask(storage.saveTotpEntry(makeTotp("t")));
    }
};

TEST_F(MoveFixture, AFailedMoveStaysOnTheOldDirectoryAndLeavesNothingBehind) {
    // Lies next to the boxes but is not one of them; the move has to bring it along with its
    // content unchanged.
    QFile credentials(dir("vault/vault_credentials.json"));
    ASSERT_TRUE(credentials.open(QIODevice::WriteOnly));
    credentials.write(R"({"salt":"00"})");
    credentials.close();
    const QStringList before = storedIds();
    struct Case {
        const char* what;
        QString failingName;
        qint64 failAfterBytes;
        bool failRenames;
    };
    // Half way through the boxes, at the carried credentials file (the last
    // one written), and when the verified copy is put in place.
    for (const Case& c : {Case{"full half way", {}, 2000, false},
                          Case{"full at the last file", "vault_credentials.json", 0, false},
                          Case{"rename refused", {}, 1 << 30, true}}) {
        SCOPED_TRACE(c.what);
        // Set anew in every round, since the writes of the round before have used up part of the
        // budget.
        files->failingUnder = dir("small");
        files->failingName = c.failingName;
        files->failAfterBytes = c.failAfterBytes;
        // In the rename case the budget of 1 << 30 bytes is far more than the vault needs, so the
        // refused rename is the only failure left.
        files->failRenames = c.failRenames;
        const QString error = thrownText([&] { awaitTask(storage.changeDataDirectory(dir("small"))); });
        EXPECT_TRUE(error.contains("No space left on device")) << error.toStdString();
        EXPECT_EQ(storage.dataDirectory(), dir("vault"));
        // The entries are read through the same service right after the failure, so the vault was
        // not left closed or half switched to the target.
        EXPECT_EQ(storedIds(), before);
        // The target did not exist before, so after a failure the directory itself must be gone,
        // not just the files in it.
        EXPECT_FALSE(QDir(dir("small")).exists()) << "what the move wrote stays behind";
        // The vault still takes changes where it is.
        awaitTask(storage.saveGroup(makeGroup("g2", "G2")));
    }
    // Switches the failures off. The same service then completes a move, so the failed attempts
    // left nothing in it that blocks a later one.
    files->failingUnder.clear();
    awaitTask(storage.changeDataDirectory(dir("roomy")));
    EXPECT_EQ(storage.dataDirectory(), dir("roomy"));
    EXPECT_EQ(storedIds(), before);
    EXPECT_EQ(awaitTask(storage.getTotpEntries()).size(), 1u);
    QFile moved(dir("roomy/vault_credentials.json"));
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), R"({"salt":"00"})");
    // The pattern begins with a dot, and Qt leaves such names out of a listing unless hidden
    // entries are asked for.
    EXPECT_EQ(QDir(dir("roomy")).entryList(QStringList{".quillmere-move-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList{});
}

TEST_F(MoveFixture, MovingBackOntoAnEarlierCopyAsksAndDeletedItemsStayDeleted) {
    // The files left at the old place still contain p00 and become the earlier copy that the way
    // back runs into.
    awaitTask(storage.changeDataDirectory(dir("moved")));
    // One deletion and one addition make the two copies differ, so it can be told which of them
    // survives.
    awaitTask(storage.deletePasswordEntry("p00"));
    awaitTask(storage.savePasswordEntry(makeEntry("new", "New", key)));
    const QStringList current = storedIds();

    EXPECT_EQ(awaitTask(storage.inspectMoveTarget(dir("vault"))), MoveTarget::earlierCopy);
    // Without the extra argument an earlier copy is refused, and the vault remains in its present
    // directory.
    EXPECT_EQ(thrownText([&] { awaitTask(storage.changeDataDirectory(dir("vault"))); }),
              "Exception: 目标目录中有此密码库的旧副本");
    EXPECT_EQ(storage.dataDirectory(), dir("moved"));

    // The second argument allows the earlier copy to be replaced.
    awaitTask(storage.changeDataDirectory(dir("vault"), true));
    EXPECT_EQ(storage.dataDirectory(), dir("vault"));
    // The list equals the one before the move: "new" is there and p00 is not, so the old copy was
    // replaced and not merged.
    EXPECT_EQ(storedIds(), current);
    awaitTask(storage.close());
    // A fresh service reads what is on disk, which rules out that the right list merely came from
    // memory.
    StorageService reopened({}, BoxFileSystem::standard(), QString());
    awaitTask(reopened.init(dir("vault")));
    EXPECT_EQ(idsOf(awaitTask(reopened.getPasswordEntries())), current);
}

TEST_F(MoveFixture, WhatTheTargetHoldsDecidesTheMove) {
    const SecureBytes otherKey = SecureRandom::secureBytes(32);
    // Creates a vault in the named directory, lets the caller fill it and closes it, so that its
    // files are complete before they are inspected.
    const auto makeVault = [&](const QString& name, auto fill) {
        StorageService other({}, BoxFileSystem::standard(), QString());
        awaitTask(other.init(dir(name)));
        fill(other);
        awaitTask(other.close());
    };
    // Leaves box files without a record in them, which counts as empty: records decide, not the
    // presence of files.
    makeVault("emptied", [&](StorageService& s) {
        awaitTask(s.saveGroup(makeGroup("x", "X")));
        awaitTask(s.deleteGroup("x"));
    });
    // A single group is enough to make the target another vault, even though it holds no secret.
    makeVault("groups_only", [&](StorageService& s) { awaitTask(s.saveGroup(makeGroup("x", "X"))); });
    // Sealed under a key this vault does not have, so its records cannot be taken for an earlier
    // copy.
    makeVault("other_key",
              [&](StorageService& s) { awaitTask(s.savePasswordEntry(makeEntry("x", "Other", otherKey))); });
    QDir().mkpath(dir("unrelated"));
    QFile note(dir("unrelated/notes.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    struct Case {
        QString target;
        MoveTarget found;
    };
    for (const Case& c :
         {Case{dir("vault"), MoveTarget::currentDirectory}, Case{dir("missing/deep"), MoveTarget::empty},
          Case{dir("unrelated"), MoveTarget::empty}, Case{dir("emptied"), MoveTarget::empty},
          Case{dir("groups_only"), MoveTarget::otherVault}, Case{dir("other_key"), MoveTarget::otherVault}}) {
        // Inspecting also works for a path that does not exist yet, reported as empty, and for the
        // vault's own directory, which has a result of its own.
        EXPECT_EQ(awaitTask(storage.inspectMoveTarget(c.target)), c.found) << c.target.toStdString();
    }
    // Files that have nothing to do with a vault neither block the move nor get removed by it.
    awaitTask(storage.changeDataDirectory(dir("unrelated")));
    EXPECT_TRUE(QFile::exists(dir("unrelated/notes.txt")));
    EXPECT_EQ(storedIds().size(), 20);
}

// The real file system, except that flushing the data file of the box named
// in failingBox fails; counts the flushes of each box's data file.
class FlakyBoxFiles : public BoxFileSystem {
public:
    // Holds the box's name without its extension, for example "groups"; when empty, no flush
    // fails.
    QString failingBox;
    std::map<QString, int> syncs;

    std::unique_ptr<BoxFile> open(const QString& path, bool truncate) override {
        // completeBaseName() drops the last extension only: "groups.qmbox" counts as "groups",
        // while a name with a further ending after it would be counted apart from the box.
        return std::make_unique<File>(BoxFileSystem::open(path, truncate), QFileInfo(path).completeBaseName(),
                                      *this);
    }

private:
    class File : public BoxFile {
    public:
        File(std::unique_ptr<BoxFile> real, QString box, FlakyBoxFiles& owner)
            : _real(std::move(real)), _box(std::move(box)), _owner(owner) {}
        qint64 size() const override { return _real->size(); }
        QByteArray read(qint64 offset, qint64 length) const override { return _real->read(offset, length); }
        void write(qint64 offset, const char* data, qint64 length) override {
            _real->write(offset, data, length);
        }
        void truncate(qint64 length) override { _real->truncate(length); }
        // Counts before it throws, so a refused flush appears in the numbers too. The data has
        // already been handed to the real file by then.
        void sync() override {
            ++_owner.syncs[_box];
            if (_box == _owner.failingBox) {
                throw QmError(QStringLiteral("Input/output error"));
            }
            _real->sync();
        }

    private:
        std::unique_ptr<BoxFile> _real;
        QString _box;
        FlakyBoxFiles& _owner;
    };
};

TEST(StorageImportWrites, EachSectionIsOneWriteAndAFailedWriteFailsItsWholeSection) {
    QTemporaryDir root;
    const SecureBytes key = SecureRandom::secureBytes(32);
    auto files = std::make_shared<FlakyBoxFiles>();
    StorageService storage([&key] { return std::optional<SecureBytes>(key.clone()); }, files, QString());
    awaitTask(storage.init(root.path()));
    awaitTask(storage.saveGroup(makeGroup("g0", "Stored")));
    // Forgets the flushes made by opening the vault and saving g0, so that the counts below belong
    // to the import alone.
    files->syncs.clear();

    Json passwords = Json::array();
    // These ids are not padded, so p10 sorts before p2; the test looks at how many there are and
    // not at their order.
    for (int i = 0; i < 20; ++i) {
        passwords.push_back(makeEntry(QStringLiteral("p%1").arg(i), "P", key).toJson());
    }
    passwords.push_back(makeEntry("", "No id", key).toJson());
    const Json document = {
        {"version", "1.0"},
        {"passwords", passwords},
        {"groups", Json::array({makeGroup("g0", "Replaced").toJson(), makeGroup("g1", "G1").toJson(), 7})},
        {"totpEntries", Json::array({makeTotp("t1").toJson(), makeTotp("t2").toJson()})},
    };

    // The failure hits the middle section, so the passwords before it and the TOTP entries after
    // it show whether the sections are independent.
    files->failingBox = QStringLiteral("groups");
    ImportResult result = awaitTask(vaultdocument::importData(storage, document));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.importedPasswords, 20);
    // The entry without an id, sorted out before the write, so it does not drag the other twenty
    // down with it.
    EXPECT_EQ(result.failedPasswords, 1);
    EXPECT_EQ(result.importedGroups, 0);
    EXPECT_EQ(result.failedGroups, 3);  // the unreadable one and both of the failed write
    EXPECT_EQ(result.importedTotp, 2);
    EXPECT_EQ(result.failedTotp, 0);
    // Twenty passwords cost one flush, not twenty. Comparing the whole map also shows that no
    // other file was flushed during the import.
    EXPECT_EQ(files->syncs, (std::map<QString, int>{{"passwords", 1}, {"groups", 1}, {"totp", 1}}));
    const auto groups = awaitTask(storage.getGroups());
    ASSERT_EQ(idsOf(groups), QStringList{"g0"});
    // The new records had reached the file before its flush failed. The old name shows that they
    // were taken back and that g0 was not left replaced.
    EXPECT_EQ(groups[0].name, QStringLiteral("Stored"));
    EXPECT_EQ(awaitTask(storage.getPasswordEntries()).size(), 20u);

    files->failingBox.clear();
    // The same document again, now with working flushes: g0 is replaced, g1 is added, and the
    // number 7 is still the one failure.
    result = awaitTask(vaultdocument::importData(storage, document));
    EXPECT_EQ(result.importedGroups, 2);
    EXPECT_EQ(result.failedGroups, 1);
    EXPECT_EQ(idsOf(awaitTask(storage.getGroups())), (QStringList{"g0", "g1"}));
    EXPECT_EQ(awaitTask(storage.getGroups())[0].name, QStringLiteral("Replaced"));
}

TEST(StorageImportWrites, IdTooLongToStoreFailsOnlyItsOwnRecord) {
    QTemporaryDir root;
    const SecureBytes key = SecureRandom::secureBytes(32);
    // Built from the key provider alone, which leaves the file system and the documents folder at
    // their defaults.
    StorageService storage([&key] { return std::optional<SecureBytes>(key.clone()); });
    awaitTask(storage.init(root.path()));
    const Json document = {
        {"version", "1.0"},
        {"passwords", Json::array({makeEntry(QString(300, QChar(u'x')), "Long", key).toJson(),
                                   makeEntry("short", "Short", key).toJson()})},
    };
    const ImportResult result = awaitTask(vaultdocument::importData(storage, document));
    // The entry with the 300-character id has to be sorted out before the section is written as
    // one. Otherwise it would fail the whole write, and "short" would be lost with it.
    EXPECT_EQ(result.importedPasswords, 1);
    EXPECT_EQ(result.failedPasswords, 1);
    EXPECT_EQ(idsOf(awaitTask(storage.getPasswordEntries())), QStringList{"short"});
}

}  // namespace
}  // namespace qm
