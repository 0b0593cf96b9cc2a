/*
 * Runs the upload and download flows from end to end between an unlocked test vault and a test
 * server, and checks the notice the user sees, what the server holds and what ends up in the
 * vault. The fixture saves the server's address in the settings, so a flow called with default
 * options goes there. An upload leaves a JSON document on the server, which a later download reads
 * back or which a test first rewrites in place. The last sync time in the settings separates
 * success from failure: it is absent at the start, set by a finished upload and left alone by a
 * failed flow.
 */
#include "state/sync/SyncFlows.h"

#include <gtest/gtest.h>

#include "core/backup/BackupService.h"
#include "core/encryption/SealedField.h"
#include "core/json/JsonText.h"
#include "state/FlowPrompts.h"
#include "state/FlowTestSupport.h"
#include "support/TestSyncServer.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::typing;
using testing::UnlockedVault;
using Tone = FlowNotice::Tone;

// Members are built in declaration order, so the vault has to stay first: settings and flows are
// both made from its registry. Sharing that registry is also what lets the flows see the
// configuration saved in SetUp.
struct SyncFlowsTest : ::testing::Test {
    UnlockedVault vault;
    testing::TestSyncServer server;
    std::shared_ptr<SettingsNotifier> settings = vault.registry.read(settingsProvider);
    SyncFlows flows{vault.registry};

    void SetUp() override {
        // The helpers below dereference settingsOrNull() unchecked, so the settings must be loaded
        // and given a sync configuration before a test body runs.
        awaitTask(settings->loadSettings());
        SyncConfig config;
        config.enabled = true;
        config.endpointUrl = server.url();
        config.token = QStringLiteral("token");
        awaitTask(settings->updateSyncConfig(config));
    }

    // Empty until a sync has succeeded, because SetUp saves a configuration without this time.
    std::optional<Timestamp> lastSyncedAt() const {
        return settings->settingsOrNull()->syncConfig->lastSyncedAt;
    }

    // The salt stands readable in the document, so comparing it with the vault's master_salt tells
    // which password the sealing key belongs to: equal for the master key, different for a custom
    // password. A document must already be stored.
    QString storedSalt() const {
        return QString::fromStdString(jsontext::parse(*server.stored())["salt"].get<std::string>());
    }
};

TEST_F(SyncFlowsTest, UploadThenDownloadUnderTheMasterKeyStampsBothTimes) {
    vault.addEntry(QStringLiteral("p1"), QStringLiteral("Synced"), QStringLiteral("synced-secret"));
    const FlowOutcome uploaded = awaitTask(flows.upload({}));
    ASSERT_TRUE(uploaded.done()) << uploaded.notice->text.toStdString();
    EXPECT_EQ(uploaded.notice->text, QStringLiteral("数据上传成功"));
    EXPECT_EQ(uploaded.notice->tone, Tone::success);
    ASSERT_TRUE(server.stored().has_value());
    // The entry's secret must not appear in readable form anywhere in the uploaded bytes.
    EXPECT_FALSE(server.stored()->contains("synced-secret"));
    EXPECT_EQ(storedSalt(), vault.credentials->values().value(QStringLiteral("master_salt")));
    const std::optional<Timestamp> afterUpload = lastSyncedAt();
    ASSERT_TRUE(afterUpload.has_value());

    // The entry is deleted from storage so that the download has something to bring back.
    awaitTask(vault.storage->deletePasswordEntry(QStringLiteral("p1")));
    testing::Offered offered = std::make_shared<QStringList>();
    // The offered list collects the passwords handed to the prompt. It must stay empty here, since
    // the vault's own key opens the document and nobody needs to be asked.
    const FlowOutcome downloaded = awaitTask(flows.download(typing({"unused"}, offered)));
    ASSERT_TRUE(downloaded.done()) << downloaded.notice->text.toStdString();
    EXPECT_TRUE(offered->isEmpty());
    EXPECT_TRUE(downloaded.notice->text.startsWith(QStringLiteral("下载完成，导入成功")));
    EXPECT_EQ(downloaded.notice->tone, Tone::success);
    ASSERT_EQ(vault.registry.read(passwordEntriesProvider)->state().data().size(), 1u);
    // Both stamps can fall on the same clock reading, so an equal time is accepted and only a step
    // backwards fails.
    EXPECT_GE(lastSyncedAt()->microsSinceEpoch(), afterUpload->microsSinceEpoch());
}

TEST_F(SyncFlowsTest, CustomPasswordUploadIsOpenedOnlyByThatPassword) {
    PasswordEntry shared =
        vault.addEntry(QStringLiteral("p1"), QStringLiteral("Shared"), QStringLiteral("shared-secret"));
    // A hidden field travels sealed with the upload password, like the secret.
    shared.customFields = PasswordEntry::CustomFields{
        {QStringLiteral("PIN"), sealedfield::seal("4711", *vault.auth->masterKey())}};
    // Saved under the id it already has, so the vault still holds a single entry when it is
    // uploaded.
    awaitTask(vault.storage->savePasswordEntry(shared));
    SyncUploadOptions options;
    options.customPassword = QStringLiteral("shared password");
    ASSERT_TRUE(awaitTask(flows.upload(options)).done());
    // A salt other than the vault's own shows that the document was not sealed under the master
    // key.
    EXPECT_NE(storedSalt(), vault.credentials->values().value(QStringLiteral("master_salt")));

    testing::Offered offered = std::make_shared<QStringList>();
    // The prompt is answered twice: the master password does not open the document, then the
    // shared password does, which gives the two offered passwords expected below.
    const FlowOutcome downloaded =
        awaitTask(flows.download(typing({UnlockedVault::masterPassword, "shared password"}, offered)));
    ASSERT_TRUE(downloaded.done()) << downloaded.notice->text.toStdString();
    EXPECT_EQ(offered->size(), 2);
    // p1 was still in the vault when the download ran, so a count of one means the merge matched
    // the incoming entry with it instead of adding a second copy.
    const auto entries = awaitTask(vault.storage->getPasswordEntries());
    ASSERT_EQ(entries.size(), 1u);
    // Once merged, the secret and the hidden field must both open with the master key, whatever
    // password the document travelled under.
    EXPECT_EQ(vault.secretOf(entries[0]), QStringLiteral("shared-secret"));
    EXPECT_EQ(sealedfield::open(entries[0].customFields->at(0).second, *vault.auth->masterKey()),
              QStringLiteral("4711"));

    // The only answer is wrong and no other follows, so the prompt is given up. That counts as
    // cancelled rather than failed, and the user gets no notice.
    const FlowOutcome givenUp = awaitTask(flows.download(typing({"nope"})));
    EXPECT_EQ(givenUp.status, FlowOutcome::Status::cancelled);
    EXPECT_FALSE(givenUp.notice.has_value());
}

// Every download writes a safety backup of the vault first; when the merge
// does not take everything in, the notice says where the old vault is.
TEST_F(SyncFlowsTest, DownloadWritesASafetyBackupFirstAndAFailedMergeNamesIt) {
    vault.addEntry(QStringLiteral("p1"), QStringLiteral("Mine"), QStringLiteral("kept"));
    const QDir safety(QDir(vault.storage->dataDirectory()).filePath(QStringLiteral("safety_backups")));
    ASSERT_TRUE(awaitTask(flows.upload({})).done());
    const FlowOutcome good = awaitTask(flows.download({}));
    ASSERT_TRUE(good.done()) << good.notice->text.toStdString();
    // After a complete merge the notice keeps quiet about the backup, although the file was
    // written all the same.
    EXPECT_FALSE(good.notice->text.contains(QStringLiteral("合并前的数据已备份到")));
    EXPECT_EQ(safety.entryList({QStringLiteral("quillmere_safety_*.json")}, QDir::Files).size(), 1);

    // A document sealed with this vault's key whose one item cannot be read.
    using Json = nlohmann::ordered_json;
    const Json payload = {{"version", "1.0"},
                          {"exportedAt", "2026-01-20T10:00:00.000"},
                          {"passwords", Json::array({Json{{"id", "broken"}}})},
                          {"groups", Json::array()},
                          {"totpEntries", Json::array()}};
    const QByteArray bytes = jsontext::compact(payload);
    // Starting from the uploaded document keeps its salt and remaining fields, so the vault's key
    // still opens it and only the data and checksum differ.
    Json document = jsontext::parse(*server.stored());
    document["data"] =
        EncryptionService::encrypt(QString::fromUtf8(bytes), *vault.auth->masterKey()).toJson();
    // The checksum is taken over the plain payload bytes, the same ones that were encrypted above.
    // The old value would describe the earlier payload, and the download could then fail before it
    // reached the broken item.
    document["checksum"] = BackupService::calculateChecksum(bytes).toStdString();
    server.setStored(jsontext::compact(document));

    const FlowOutcome failed = awaitTask(flows.download({}));
    ASSERT_TRUE(failed.notice.has_value());
    EXPECT_EQ(failed.notice->tone, Tone::failure);
    // Sorted by name so that last() picks the backup of the second download; this relies on the
    // file names sorting in the order they were written.
    const QStringList files =
        safety.entryList({QStringLiteral("quillmere_safety_*.json")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(failed.notice->text.endsWith(QStringLiteral("（合并前的数据已备份到 ") +
                                             safety.filePath(files.last()) + QStringLiteral("）")))
        << failed.notice->text.toStdString();
    EXPECT_EQ(vault.registry.read(passwordEntriesProvider)->state().data().size(), 1u) << "nothing lost";
}

// The cases share one fixture, and none of them may succeed: a single stamped time would make the
// check at the end of the loop fail for the cases after it too.
TEST_F(SyncFlowsTest, FailuresKeepTheLastSyncTime) {
    using Answer = testing::TestSyncServer::Answer;
    struct Case {
        const char* name;
        // No answer means that the server behaves normally, so the failure has to come from the
        // flow itself.
        std::optional<Answer> answer;
        // Absent means that no custom password was chosen, while a present but empty string is a
        // choice the upload refuses.
        std::optional<QString> customPassword;
        bool upload;
        QString text;  // exact, or the start when it ends with "…"
    };
    // A status in the success range is not enough: an upload answered with 202 is still reported
    // as failed, and a download answered with 204 as having found no data.
    const QList<Case> cases = {
        {"not accepted", Answer{202, {}, {}}, {}, true, QStringLiteral("上传失败: Exception: 上传失败")},
        {"server error",
         Answer{500, {}, "boom"},
         {},
         true,
         QStringLiteral("上传失败: Exception: 服务器返回状态码 500 (Internal Server Error)")},
        {"empty password", {}, QString(), true, QStringLiteral("上传失败: 密码不能为空")},
        {"nothing stored",
         Answer{204, {}, {}},
         {},
         false,
         QStringLiteral("下载失败: Exception: 服务器返回空数据，可能没有上传过数据")},
        {"server error on download",
         Answer{500, {}, "boom"},
         {},
         false,
         QStringLiteral("下载失败: Exception: 服务器返回状态码 500 (Internal Server Error)")},
    };
    for (const Case& c : cases) {
        if (c.answer) {
            server.answerAlways(*c.answer);
        } else {
            // Undoes the fixed answer of the case before. Otherwise the empty password case would
            // run against a server that still answers 500.
            server.keepContract();
        }
        SyncUploadOptions options;
        options.customPassword = c.customPassword;
        const FlowOutcome outcome = awaitTask(c.upload ? flows.upload(options) : flows.download({}));
        EXPECT_EQ(outcome.status, FlowOutcome::Status::failed) << c.name;
        EXPECT_EQ(outcome.notice->tone, Tone::failure) << c.name;
        const QString& text = outcome.notice->text;
        // The ellipsis is a single QChar, so chopped(1) leaves exactly the expected start of the
        // text.
        if (c.text.endsWith(QStringLiteral("…"))) {
            EXPECT_TRUE(text.startsWith(c.text.chopped(1))) << c.name << ": " << text.toStdString();
        } else {
            EXPECT_EQ(text, c.text) << c.name;
        }
        EXPECT_FALSE(lastSyncedAt().has_value()) << c.name;
    }
}

// A server named for one run (the command line's --url) stores nothing: a
// keyring that answers reads but refuses writes does not stop the upload.
TEST_F(SyncFlowsTest, AOneRunUploadNeedsNoWritableCredentialStore) {
    vault.credentials->failWriteOf(QStringLiteral("device_id"), QStringLiteral("read-only keyring"));
    SyncUploadOptions options;
    // Naming the server in the options makes this a one-run upload, even though the configuration
    // is the same one the settings hold.
    options.server = settings->settingsOrNull()->syncConfig;
    const FlowOutcome uploaded = awaitTask(flows.upload(options));
    ASSERT_TRUE(uploaded.done()) << uploaded.notice->text.toStdString();
    EXPECT_FALSE(vault.credentials->values().contains(QStringLiteral("device_id")));
    // The request still carries a device id, although none could be kept in the credential store.
    const std::string sent = jsontext::parse(server.requests().back().body)["device_id"].get<std::string>();
    EXPECT_EQ(sent.size(), 36u);
}

TEST_F(SyncFlowsTest, LockedVaultUploadsNothingAndMergesNothing) {
    vault.auth->lock();
    const FlowOutcome upload = awaitTask(flows.upload({}));
    EXPECT_EQ(upload.notice->text, QStringLiteral("请先解锁 Quillmere"));
    EXPECT_EQ(upload.notice->tone, Tone::failure);
    // The refusal comes before any network traffic, not merely before the data is sent.
    EXPECT_TRUE(server.requests().isEmpty());

    // Unlocked for one upload, so that the download below finds a document and fails because of
    // the lock, not because the server is empty.
    ASSERT_TRUE(awaitTask(vault.auth->verifyMasterPassword(UnlockedVault::masterPassword)));
    ASSERT_TRUE(awaitTask(flows.upload({})).done());
    vault.auth->lock();
    const FlowOutcome download = awaitTask(flows.download({}));
    // The upload shows the bare request to unlock, while the download wraps the same text in its
    // own failure prefix.
    EXPECT_EQ(download.notice->text, QStringLiteral("下载失败: Bad state: 请先解锁 Quillmere"));
}

}  // namespace
}  // namespace qm
