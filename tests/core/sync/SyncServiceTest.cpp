/*
 * Drives SyncService against small local HTTP servers and checks both what it sends and how it
 * reads the answers. An upload wraps the document text in an envelope with a device id and a time;
 * a download returns the bare document, or nothing when none is stored. The service works on the
 * configuration given to init, stamps lastSyncedAt there after an accepted upload, and keeps its
 * device id in the credential store. Failures are raised with a single readable reason, which
 * raisedText turns into text for comparison, while testConnection reports them as false.
 */
#include "core/sync/SyncConflict.h"
#include "core/sync/SyncService.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHttpServerResponse>
#include <QRegularExpression>

#include "common/QmError.h"
#include "doubles/InMemoryCredentialStore.h"
#include "support/AwaitTask.h"
#include "support/InMemoryPreferences.h"
#include "support/RawHttpServer.h"
#include "support/TestHttpServer.h"
#include "support/TestSyncServer.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

// Meant for texts whose beginning is fixed but whose ending may vary, such as a status message
// with its reason phrase.
#define EXPECT_PREFIX(text, prefix) \
    EXPECT_THAT((text).toStdString(), ::testing::StartsWith(std::string(prefix)))
// Raised, with one reason in its own words: no wrapper such as "Upload failed: " in front.
#define EXPECT_ONE_REASON(text)                                                                          \
    EXPECT_THAT((text).toStdString(), ::testing::AllOf(::testing::Not(::testing::IsEmpty()),             \
                                                       ::testing::Not(::testing::HasSubstr("failed: ")), \
                                                       ::testing::Not(::testing::HasSubstr("Exception"))))

// Readable QString values in failure messages.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace qm {
namespace {

using Json = nlohmann::ordered_json;
using testing::awaitTask;
using testing::RawHttpServer;
using testing::TestSyncServer;

// Uploads and downloads are compared with this text character by character, so its member order
// matters. It holds no colon followed by a space, and the compact body check relies on that.
const QString documentText = QStringLiteral(
    R"({"version":"1.0","format":"quillmere-encrypted","encrypted":true,"salt":"000102030405060708090a0b0c0d0e0f",)"
    R"("kdf":{"name":"PBKDF2-HMAC-SHA256","iterations":100000,"keyLength":32},)"
    R"("data":{"nonce":"AAECAwQFBgcICQoL","ciphertext":"","tag":"AAECAwQFBgcICQoLDA0ODw=="},)"
    R"("checksum":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",)"
    R"("exportedAt":"2024-05-01T14:03:22.123456"})");

// The token is set for each auth type, so the basic and custom cases also show that it is not sent
// where it does not belong. User name, password and custom headers stay unset.
SyncConfig configFor(const QString& url, SyncAuthType authType = SyncAuthType::bearer) {
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = url;
    config.authType = authType;
    config.token = QStringLiteral("secret-token");
    return config;
}

// The text of the error the task raised, or "" when it did not raise.
template <typename T>
QString raisedText(QCoro::Task<T> task) {
    // Any other exception comes back with a prefix, so it cannot equal an expected message. A
    // QmError of the wrong kind is recorded as a failure, but its message is still returned for
    // the caller to compare.
    try {
        awaitTask(std::move(task));
    } catch (const QmError& error) {
        EXPECT_EQ(error.kind(), QmError::Kind::general);
        return error.message();
    } catch (const std::exception& error) {
        return QStringLiteral("unexpected: ") + QString::fromUtf8(error.what());
    }
    return {};
}

}  // namespace

// Stands outside the unnamed namespace, so the class has a name that other files can refer to.
// Test bodies become subclasses of it and reach the underscored members of SyncService through the
// two static helpers.
class SyncServiceTest : public ::testing::Test {
protected:
    static SyncHeaders headersOf(const SyncService& service) { return service._buildHeaders(); }
    static QCoro::Task<QString> deviceIdOf(SyncService& service) { return service._getDeviceId(); }

    InMemoryCredentialStore store;
    TestSyncServer server;
    // Counts calls to the fixture's own generator only. Services that a test builds from the store
    // alone do not touch it.
    int uuidCalls = 0;
    // The generator returns a fixed id, so the tests can compare device ids exactly. The store is
    // declared earlier because the service is built with it and has to be destroyed first.
    SyncService service{store, [this] {
                            ++uuidCalls;
                            return QStringLiteral("3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b");
                        }};
};

namespace {

TEST_F(SyncServiceTest, UploadThenDownloadRoundTripsTheDocument) {
    service.init(configFor(server.url()));
    // Cut to whole seconds like the timestamp in the envelope. A bound in milliseconds could lie
    // above a timestamp from the same second: 1700000000999 ms becomes 1700000000.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000;

    EXPECT_TRUE(awaitTask(service.uploadData(documentText)));

    ASSERT_EQ(server.requests().size(), 1);
    const auto& post = server.requests().front();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(post.header("Authorization"), QByteArray("Bearer secret-token"));
    const Json envelope = Json::parse(post.body.toStdString());
    // The order of the members is part of the check, and ordered_json keeps it while parsing. A
    // sorted object would put "encrypted_data" before "timestamp".
    std::vector<std::string> keys;
    for (const auto& item : envelope.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"device_id", "timestamp", "encrypted_data", "version"}));
    EXPECT_EQ(envelope["device_id"], "3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b");
    ASSERT_TRUE(envelope["timestamp"].is_number_integer());
    EXPECT_GE(envelope["timestamp"].get<qint64>(), before);
    EXPECT_LE(envelope["timestamp"].get<qint64>(), QDateTime::currentMSecsSinceEpoch() / 1000);
    EXPECT_EQ(envelope["encrypted_data"], documentText.toStdString());  // a string, not a nested object
    EXPECT_EQ(envelope["version"], "1.0");
    // Compact body, as the server sees it.
    EXPECT_FALSE(post.body.contains(": "));
    // The service stamps the configuration it holds, which is read back through config(), not the
    // one passed to init.
    ASSERT_TRUE(service.config()->lastSyncedAt);

    // The answer to the GET is the document itself, not the envelope that was posted; an envelope
    // sent back is refused as incomplete in a later test.
    const auto downloaded = awaitTask(service.downloadData());
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->documentJson, documentText);
    EXPECT_EQ(server.requests().back().method, "GET");
    EXPECT_EQ(server.requests().back().header("Authorization"), QByteArray("Bearer secret-token"));
}

TEST_F(SyncServiceTest, EachAuthTypeSendsItsHeadersOverTheWire) {
    struct Case {
        const char* name;
        SyncConfig config;
        SyncHeaders expected;
    };
    const QString url = server.url();
    SyncConfig noToken = configFor(url);
    // Unset rather than empty: the Authorization header is then left out altogether, not sent as
    // "Bearer" with nothing behind it.
    noToken.token.reset();
    SyncConfig basicEmptyPassword = configFor(url, SyncAuthType::basic);
    // The password stays unset and is encoded as empty, so the credentials are the user name
    // followed by a colon.
    basicEmptyPassword.username = QStringLiteral("alice");
    SyncConfig basicUnicode = configFor(url, SyncAuthType::basic);
    basicUnicode.username = QStringLiteral("用户");
    // The colon inside the password is sent as it is, since in Basic credentials only the first
    // colon separates the name from the password.
    basicUnicode.password = QStringLiteral("p:w");
    SyncConfig custom = configFor(url, SyncAuthType::custom);
    // The lower-case name replaces the default Content-Type, so names are matched without regard
    // to case. The replacement takes the default's place at the front, although it is given second
    // here, and the added header follows.
    custom.customHeaders =
        SyncHeaders{{QStringLiteral("X-Api-Key"), QStringLiteral("k1")},
                    {QStringLiteral("content-type"), QStringLiteral("application/json; charset=utf-8")}};
    SyncConfig customNone = configFor(url, SyncAuthType::custom);

    const QString json = QStringLiteral("Content-Type");
    const Case cases[] = {
        {"bearer",
         configFor(url),
         {{json, QStringLiteral("application/json")},
          {QStringLiteral("Authorization"), QStringLiteral("Bearer secret-token")}}},
        {"bearer without token", noToken, {{json, QStringLiteral("application/json")}}},
        {"basic, empty password",
         basicEmptyPassword,
         {{json, QStringLiteral("application/json")},
          {QStringLiteral("Authorization"), QStringLiteral("Basic YWxpY2U6")}}},
        {"basic, UTF-8 user",
         basicUnicode,
         {{json, QStringLiteral("application/json")},
          {QStringLiteral("Authorization"),
           QStringLiteral("Basic ") + QString::fromLatin1(QStringLiteral("用户:p:w").toUtf8().toBase64())}}},
        {"custom replaces by name",
         custom,
         {{QStringLiteral("content-type"), QStringLiteral("application/json; charset=utf-8")},
          {QStringLiteral("X-Api-Key"), QStringLiteral("k1")}}},
        {"custom without headers", customNone, {{json, QStringLiteral("application/json")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service for each case keeps headers and sync times apart, while the shared store
        // lets them use one device id.
        SyncService one(store);
        one.init(c.config);
        EXPECT_EQ(headersOf(one), c.expected);

        // The server refuses requests without the last expected header.
        const auto& [name, value] = c.expected.back();
        // For a case with one expected header this is Content-Type itself, so the GET has to carry
        // it as well as the POST.
        server.requireHeader(name.toUtf8(), value.toUtf8());
        EXPECT_TRUE(awaitTask(one.uploadData(documentText)));
        EXPECT_TRUE(awaitTask(one.downloadData()));
        // The server only insists on a header being there, so the absence of Authorization has to
        // be checked separately. This covers the bearer case without a token and the custom case
        // without headers.
        if (c.expected.size() == 1) {
            EXPECT_FALSE(server.requests().back().header("Authorization"));
        }
    }
}

TEST_F(SyncServiceTest, DeviceIdIsCreatedOnceAndKeptInTheCredentialStore) {
    service.init(configFor(server.url()));
    EXPECT_TRUE(awaitTask(service.uploadData(documentText)));
    // The id has to be in the store after the first upload, because that is the one place where a
    // later service can find it.
    EXPECT_EQ(store.values().value(QStringLiteral("device_id")),
              QStringLiteral("3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b"));

    // Built without the fixture's generator, so uuidCalls would stay at 1 even if this service
    // made up an id of its own. The loop over both request bodies is what shows that it took the
    // stored one.
    SyncService second(store);  // a later operation with a fresh service
    second.init(configFor(server.url()));
    EXPECT_TRUE(awaitTask(second.uploadData(documentText)));
    EXPECT_EQ(uuidCalls, 1);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(Json::parse(request.body.toStdString())["device_id"],
                  "3f2b8c1e-5d4a-4e6f-9a7b-0c1d2e3f4a5b");
    }
}

TEST_F(SyncServiceTest, DefaultDeviceIdIsAVersion4Uuid) {
    // Uses the default generator. The pattern fixes the version digit, 4, at the start of the
    // third group, and the variant, one of 8, 9, a or b, at the start of the fourth.
    SyncService real(store);
    const QString id = awaitTask(deviceIdOf(real));
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    // The second call has to give the id of the first, as a random generator asked again would
    // give a different one.
    EXPECT_EQ(awaitTask(deviceIdOf(real)), id);
}

TEST_F(SyncServiceTest, DisabledOrMissingConfigurationIsRefusedUnwrapped) {
    const QString refused = QStringLiteral("Sync is not enabled");
    // init has not been called yet, so this is the case without any configuration. It gives the
    // same message as a disabled one, while testConnection answers false instead of raising.
    EXPECT_EQ(raisedText(service.uploadData(documentText)), refused);
    EXPECT_EQ(raisedText(service.downloadData()), refused);
    EXPECT_FALSE(awaitTask(service.testConnection()));

    SyncConfig disabled = configFor(server.url());
    disabled.enabled = false;
    service.init(disabled);
    EXPECT_EQ(raisedText(service.uploadData(documentText)), refused);
    EXPECT_EQ(raisedText(service.downloadData()), refused);
    // The refusal comes before any work: no request went out, and no device id was created in the
    // store.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(store.values().isEmpty());
}

TEST_F(SyncServiceTest, UploadStatusRules) {
    struct Case {
        int status;
        bool accepted;
    };
    // 202 and 204 are success codes in HTTP, but they do not confirm that the document was stored.
    // The upload then returns false and raises nothing, unlike the 401 and 500 cases of the next
    // test.
    for (const Case c : {Case{200, true}, Case{201, true}, Case{202, false}, Case{204, false}}) {
        SCOPED_TRACE(c.status);
        // A new service starts without a sync time, so a time stamped by an earlier accepted case
        // cannot carry over.
        SyncService one(store);
        one.init(configFor(server.url()));
        server.answerAlways({c.status, "application/json", c.status == 204 ? "" : "{}"});
        EXPECT_EQ(awaitTask(one.uploadData(documentText)), c.accepted);
        // Only an accepted upload counts as a sync.
        EXPECT_EQ(bool(one.config()->lastSyncedAt), c.accepted);
    }
}

TEST_F(SyncServiceTest, UploadFailuresCarryTheirOwnReason) {
    service.init(configFor(server.url()));
    // The server now wants a different token than the one sent, which makes it answer 401. The
    // right value has to be put back before the next step, or the 500 would not be what is tested.
    server.requireHeader("Authorization", "Bearer other");
    EXPECT_EQ(raisedText(service.uploadData(documentText)),
              QStringLiteral("服务器返回状态码 401 (Unauthorized)"));

    server.requireHeader("Authorization", "Bearer secret-token");
    server.answerAlways({500, "text/plain", "boom"});
    EXPECT_EQ(raisedText(service.uploadData(documentText)),
              QStringLiteral("服务器返回状态码 500 (Internal Server Error)"));
    EXPECT_FALSE(service.config()->lastSyncedAt);

    RawHttpServer dropping;  // accepts the request, then closes without a word
    service.init(configFor(dropping.url()));
    EXPECT_ONE_REASON(raisedText(service.uploadData(documentText)));
    // Shows that the failure came after the server was reached, unlike the next step. At least one
    // connection is asked for, which leaves room for a network layer that tries again.
    EXPECT_GE(dropping.connections(), 1);

    // Here the connection itself cannot be made, so there is neither a status nor a body to take a
    // reason from.
    service.init(configFor(QStringLiteral("http://127.0.0.1:1/nothing-listens")));
    EXPECT_ONE_REASON(raisedText(service.uploadData(documentText)));

    // A credential store failure on the way keeps its own words too.
    InMemoryCredentialStore failing;
    // An upload needs the device id for its envelope, so a store that cannot be read stops it. The
    // message arrives as the store worded it, with no prefix from the upload.
    failing.failReadOf(QStringLiteral("device_id"), QStringLiteral("keyring locked"));
    SyncService locked(failing);
    locked.init(configFor(server.url()));
    EXPECT_EQ(raisedText(locked.uploadData(documentText)), QStringLiteral("keyring locked"));
}

// An endpoint that answers the upload with a redirect (http to https, a
// missing trailing slash) stored nothing: the upload fails naming the status,
// is never re-sent as a GET, and no sync time is stamped.
TEST_F(SyncServiceTest, AnUploadAnsweredWithARedirectFails) {
    testing::TestHttpServer moved;
    // The redirect target answers with a valid document. A client that followed the redirect would
    // therefore see a success and report an upload that did not happen.
    moved.serve("/api/v1/sync/", documentText.toUtf8(), "application/json");
    // Clients commonly turn a POST into a GET after 301, 302 or 303, but repeat the POST after 307
    // and 308. Both the method and the path are therefore checked at the end.
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const QString path = QStringLiteral("/redirect-%1").arg(status);
        // The status is captured by value because the route stays registered after this round's
        // variable is gone.
        moved.route(path, [status](const QHttpServerRequest&) {
            QHttpServerResponse response(QByteArray(""), QHttpServerResponse::StatusCode(status));
            response.addHeader("Location", "/api/v1/sync/");
            return response;
        });
        SyncService one(store);
        one.init(configFor(moved.url() + path));
        const QString text = raisedText(one.uploadData(documentText));
        // Only the beginning is compared, since the reason phrase after the number differs from
        // one status to the next.
        EXPECT_PREFIX(text, "服务器返回状态码 " + std::to_string(status));
        EXPECT_FALSE(one.config()->lastSyncedAt);
    }
    for (const auto& request : moved.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_NE(request.path, "/api/v1/sync/");
    }
}

TEST_F(SyncServiceTest, DownloadAnswersThatMeanNothingStored) {
    service.init(configFor(server.url()));
    EXPECT_FALSE(awaitTask(service.downloadData()));  // 204 before any upload
    // A server that holds nothing yet still counts as a working connection.
    EXPECT_TRUE(awaitTask(service.testConnection()));

    // These answers give an empty result rather than an error: a body without content, with or
    // without a content type, and the JSON value null. The 202 carries a complete document, yet it
    // is not taken, because the status decides first.
    for (const TestSyncServer::Answer& answer :
         {TestSyncServer::Answer{200, "application/json", ""}, TestSyncServer::Answer{200, "", ""},
          TestSyncServer::Answer{202, "application/json", documentText.toUtf8()},
          TestSyncServer::Answer{200, "application/json", "null"}}) {
        SCOPED_TRACE(answer.status);
        server.answerAlways(answer);
        SyncService one(store);
        one.init(configFor(server.url()));
        EXPECT_FALSE(awaitTask(one.downloadData()));
        // A download that found nothing does not count as a sync, so no time is stamped.
        EXPECT_FALSE(one.config()->lastSyncedAt);
    }
}

TEST_F(SyncServiceTest, DownloadRejectsBodiesThatAreNotABackupDocument) {
    // An upload envelope has a version but neither "data" nor "exportedAt", so it is reported as
    // incomplete rather than mistaken for a document.
    const QByteArray envelope =
        R"({"device_id":"d","timestamp":1,"encrypted_data":"{\"version\":\"1.0\"}","version":"1.0"})";
    // The required members are present here and only the type of one is wrong, which gives the
    // second message instead of the one for missing fields.
    const QByteArray nonceNumber =
        R"({"version":"1.0","data":{"nonce":7,"ciphertext":"","tag":""},"exportedAt":"2024-05-01T14:03:22"})";
    const QByteArray versionNumber =
        R"({"version":1.0,"data":{"nonce":"n","ciphertext":"","tag":""},"exportedAt":"2024-05-01T14:03:22"})";
    // A null member counts as missing, not as one of the wrong type.
    const QByteArray exportedAtNull = R"({"version":"1.0","data":{"nonce":"n"},"exportedAt":null})";
    // Text in place of the object has no nonce inside, so this too is reported as a missing field.
    const QByteArray dataNotObject = R"({"version":"1.0","data":"n","exportedAt":"2024-05-01T14:03:22"})";
    const QByteArray notADate = R"({"version":"1.0","data":{"nonce":"n"},"exportedAt":"yesterday"})";
    const QString missing = QStringLiteral("服务器返回数据格式不完整，缺少必需字段");
    const QString wrongType = QStringLiteral("服务器返回数据类型错误：nonce/version/exportedAt 必须是字符串");
    const QString notObject = QStringLiteral("服务器返回数据格式错误：期望 JSON 对象，实际收到 ");

    struct Case {
        TestSyncServer::Answer answer;
        QString expected;
        // Set for cases where the exact wording is not laid down here, because it comes from
        // reading a date or parsing JSON. They are held to the one-reason rule instead.
        bool prefixOnly = false;
    };
    // The content type decides whether a body is parsed: a valid document sent as text/plain, or
    // without a type, is treated as a string. A charset suffix and a "+json" type are both read as
    // JSON. The 100,000 nested brackets have to end in an ordinary error and not exhaust the
    // stack.
    const Case cases[] = {
        {{200, "text/plain", documentText.toUtf8()}, notObject + QStringLiteral("String")},
        {{200, "", documentText.toUtf8()}, notObject + QStringLiteral("String")},
        {{200, "application/json", "[1,2]"}, notObject + QStringLiteral("List<dynamic>")},
        {{200, "application/json", "42"}, notObject + QStringLiteral("int")},
        {{200, "application/json", "\"text\""}, notObject + QStringLiteral("String")},
        {{200, "application/json", envelope}, missing},
        {{200, "application/json", exportedAtNull}, missing},
        {{200, "application/json", dataNotObject}, missing},
        {{200, "application/json; charset=utf-8", nonceNumber}, wrongType},
        {{200, "application/vnd.sync+json", versionNumber}, wrongType},
        {{200, "application/json", notADate}, QString(), true},
        {{200, "application/json", "{\"version\":\"1.0\",\"dat"}, QString(), true},
        {{200, "application/json", "\xff\xfe{}"}, QString(), true},
        {{200, "application/json", QByteArray(100000, '[') + QByteArray(100000, ']')}, QString(), true},
        {{401, "application/json", "{}"}, QStringLiteral("服务器返回状态码 401 (Unauthorized)")},
        {{500, "application/json", documentText.toUtf8()},
         QStringLiteral("服务器返回状态码 500 (Internal Server Error)")},
    };
    for (const Case& c : cases) {
        // Cut short because one of the bodies is 200,000 bytes long and would flood the failure
        // message.
        SCOPED_TRACE(c.answer.body.left(60).toStdString());
        server.answerAlways(c.answer);
        SyncService one(store);
        one.init(configFor(server.url()));
        const QString text = raisedText(one.downloadData());
        // One reason, without a nested "Exception: " or "FormatException: ".
        EXPECT_ONE_REASON(text);
        if (c.prefixOnly) {
            EXPECT_TRUE(text.startsWith(c.expected)) << text.toStdString();
        } else {
            EXPECT_EQ(text, c.expected);
        }
        // testConnection looks at the body as well: a status of 200 with an unusable document
        // still gives false.
        EXPECT_FALSE(awaitTask(one.testConnection()));
    }
}

TEST_F(SyncServiceTest, BrokenTransfersFailWithoutData) {
    RawHttpServer raw;
    struct Case {
        const char* name;
        QByteArray response;
    };
    // The three cases break at different stages: before any answer, at the status line, and in the
    // body. The last one promises 5000 bytes but delivers 100, so the document must not be taken
    // from what did arrive.
    const Case cases[] = {
        {"dropped connection", QByteArray()},
        {"garbage instead of HTTP", QByteArray("\x01\x02 not http at all\r\n\r\n")},
        {"truncated body",
         QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 5000\r\n\r\n") +
             documentText.toUtf8().left(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The response has to be set before the request is made; an empty one stands for closing
        // the connection without an answer.
        raw.setResponse(c.response);
        SyncService one(store);
        one.init(configFor(raw.url()));
        EXPECT_ONE_REASON(raisedText(one.downloadData()));
        EXPECT_FALSE(one.config()->lastSyncedAt);
        EXPECT_FALSE(awaitTask(one.testConnection()));
    }
}

TEST_F(SyncServiceTest, OversizedBodiesAreAbandoned) {
    RawHttpServer raw;
    const QByteArray body(3 * 1024 * 1024, 'x');
    // With a Content-Length the size is known before the body arrives. Without one it shows only
    // as the bytes come in, so the limit has to hold in both situations.
    for (const bool withLength : {true, false}) {
        SCOPED_TRACE(withLength);
        // Closing the connection marks the end of the body when no length is given.
        QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        if (withLength) {
            response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        }
        raw.setResponse(response + "\r\n" + body);
        SyncService one(store);
        // The limit of 1,048,576 bytes is a third of the 3,145,728 bytes sent, so the body passes
        // it long before its end.
        one.setMaxResponseBytes(1024 * 1024);
        one.init(configFor(raw.url()));
        EXPECT_PREFIX(raisedText(one.downloadData()), "服务器返回数据过大");
        // The limit applies to the answer to an upload too, even though its status of 200 would
        // otherwise mean success.
        EXPECT_PREFIX(raisedText(one.uploadData(documentText)), "服务器返回数据过大");
    }
}

TEST_F(SyncServiceTest, ABusyServerIsReportedInWords) {
    service.init(configFor(server.url()));
    // Unlike 500, which is reported by its number, 503 has a message of its own that asks the user
    // to try again. It is the same for uploads and downloads.
    server.answerAlways({503, "application/json", R"({"error":"busy"})"});
    EXPECT_EQ(raisedText(service.uploadData(documentText)), QStringLiteral("服务器繁忙，请稍后重试"));
    EXPECT_EQ(raisedText(service.downloadData()), QStringLiteral("服务器繁忙，请稍后重试"));
}

TEST_F(SyncServiceTest, ASilentServerTimesOut) {
    RawHttpServer raw;
    raw.setSilent(true);
    // Kept short because the test has to wait until the limit runs out.
    service.setTransferTimeout(std::chrono::milliseconds(300));
    service.init(configFor(raw.url()));
    EXPECT_ONE_REASON(raisedText(service.downloadData()));
    EXPECT_FALSE(awaitTask(service.testConnection()));
}

TEST_F(SyncServiceTest, AServerWithoutEtagsIsTreatedAsBefore) {
    testing::InMemoryPreferences preferences;
    // The service is given the address of a local object, which has to stay alive for each later
    // call that uses remembered tags.
    service.setEtagMemory(&preferences);
    service.init(configFor(server.url()));
    // The key is derived from the endpoint address, so a tag is remembered for one address and not
    // for the service as a whole.
    const QString key = SyncService::etagKey(server.url());
    // A tag remembered from an earlier server at this address is dropped when this one sends none.
    preferences.values.insert(key, QStringLiteral("\"old\""));
    // The first upload still names the old tag. Its answer brings no new one, so the entry is
    // removed, and the second upload goes out with If-None-Match instead of If-Match.
    ASSERT_TRUE(awaitTask(service.uploadData(documentText)));
    EXPECT_EQ(server.requests().back().header("If-Match"), QByteArray("\"old\""));
    EXPECT_FALSE(preferences.values.contains(key));
    ASSERT_TRUE(awaitTask(service.uploadData(documentText)));
    EXPECT_FALSE(server.requests().back().header("If-Match"));
    // Nothing remembered: the upload asks that nothing be stored there yet.
    EXPECT_EQ(server.requests().back().header("If-None-Match"), QByteArray("*"));

    // A 412 from a server is the conflict kind, not an "Upload failed" error.
    preferences.values.insert(key, QStringLiteral("\"seen\""));
    // Once set, this answer holds for each request until keepContract is called below.
    server.answerAlways({412, "application/json", R"({"error":"changed"})"});
    try {
        awaitTask(service.uploadData(documentText));
        ADD_FAILURE() << "no conflict raised";
    } catch (const SyncConflict& conflict) {
        // The conflict is caught by its own type, so a caller can tell it from other failures and
        // suggest downloading first. Any other exception would leave this block and fail the test.
        EXPECT_EQ(conflict.displayText(),
                  QStringLiteral("上传失败：服务器上的数据已被其他设备更新，请先下载"));
    }
    // Overwriting on purpose names nothing.
    server.keepContract();
    // The second argument asks for overwriting. Neither condition header is sent then, which
    // leaves the server nothing to compare and so no ground for a 412.
    ASSERT_TRUE(awaitTask(service.uploadData(documentText, true)));
    EXPECT_FALSE(server.requests().back().header("If-Match"));
    EXPECT_FALSE(server.requests().back().header("If-None-Match"));
}

}  // namespace
}  // namespace qm
