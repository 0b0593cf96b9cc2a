#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/backup/BackupService.h"
#include "core/sync/SyncService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "support/AwaitTask.h"
#include "support/TestSyncServer.h"
#include "ui/sync/ApiHelpDialog.h"
#include "ui/sync/VaultScreenFixture.h"

// A server written from the help must be able to talk to this client: the
// examples are checked against what the client really sends and accepts.

namespace qm::test {
namespace {

using Json = nlohmann::ordered_json;
using testing::awaitTask;
using testing::TestSyncServer;

// The body after "-d '" up to the closing quote.
Json uploadBodyOf(const QString& example) {
    const qsizetype start = example.indexOf(QStringLiteral("-d '"));
    const qsizetype end = example.indexOf(QStringLiteral("'\n"), start);
    EXPECT_GE(start, 0);
    EXPECT_GT(end, start);
    return Json::parse(example.mid(start + 4, end - start - 4).toStdString());
}

// The response body: from the line that opens it to the end of the example.
Json responseBodyOf(const QString& example) {
    return Json::parse(example.mid(example.indexOf(QStringLiteral("\n{")) + 1).toStdString());
}

// Member names in order and value types, all the way down.
Json shapeOf(const Json& value) {
    if (value.is_object()) {
        Json shape = Json::array();
        for (const auto& [name, member] : value.items()) {
            shape.push_back(Json::array({name, shapeOf(member)}));
        }
        return shape;
    }
    return value.type_name();
}

SyncConfig configFor(const QString& url) {
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = url;
    config.token = QStringLiteral("token");
    return config;
}

class ApiHelpExamplesTest : public ::testing::Test {
protected:
    // A document the client really writes: a backup of a small vault.
    Json realDocument() {
        TestVault vault(QStringLiteral("master password one"));
        vault.addPassword(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("secret-1"));
        BackupService backups(*vault.storage, *vault.auth, *vault.folders);
        return awaitTask(backups.createEncryptedBackup(vault.key()));
    }

    InMemoryCredentialStore store;
    TestSyncServer server;
    SyncService service{store};
};

TEST_F(ApiHelpExamplesTest, UploadExampleHasTheShapeOfWhatTheClientSends) {
    const Json example = uploadBodyOf(ApiHelpDialog::uploadExample());
    ASSERT_TRUE(example["encrypted_data"].is_string()) << "the document travels as JSON text";
    const Json exampleDocument = Json::parse(example["encrypted_data"].get<std::string>());

    const Json document = realDocument();
    service.init(configFor(server.url()));
    EXPECT_TRUE(awaitTask(service.uploadData(QString::fromStdString(document.dump()))));
    ASSERT_EQ(server.requests().size(), 1);
    Json sent = Json::parse(server.requests().front().body.toStdString());

    EXPECT_EQ(shapeOf(example), shapeOf(sent));
    EXPECT_EQ(shapeOf(exampleDocument), shapeOf(Json::parse(sent["encrypted_data"].get<std::string>())));
    EXPECT_EQ(exampleDocument["format"], document["format"]);
    EXPECT_EQ(exampleDocument["kdf"], document["kdf"]);
}

TEST_F(ApiHelpExamplesTest, DownloadExampleIsADocumentTheClientAccepts) {
    const Json example = responseBodyOf(ApiHelpDialog::downloadExample());
    EXPECT_EQ(shapeOf(example), shapeOf(realDocument()));

    server.setStored(QByteArray::fromStdString(example.dump()));
    service.init(configFor(server.url()));
    const auto downloaded = awaitTask(service.downloadData());
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(Json::parse(downloaded->documentJson.toStdString()), example);
}

TEST_F(ApiHelpExamplesTest, UploadExampleCarriesTheDownloadedDocument) {
    const Json upload = uploadBodyOf(ApiHelpDialog::uploadExample());
    EXPECT_EQ(Json::parse(upload["encrypted_data"].get<std::string>()),
              responseBodyOf(ApiHelpDialog::downloadExample()));
}

}  // namespace
}  // namespace qm::test
