/*
 * Runs the real server program as a child process and tests it from outside: through the program's
 * own SyncService, through raw requests, through its log output and through the files it stores.
 * Most tests call startBearer() first, which starts the server and points the fixture's client at
 * it. SyncService shows what a user would meet, while rawExchange shows the status codes, headers
 * and odd requests that the client hides. Tests about timing or many connections hold their own
 * sockets, and some start further processes on a data folder.
 */
#include <sys/stat.h>

#include <csignal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <nlohmann/json.hpp>

#include "ServerTestSupport.h"
#include "common/QmError.h"
#include "core/sync/SyncConflict.h"
#include "core/sync/SyncService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "server/DocumentStore.h"
#include "support/AwaitTask.h"
#include "support/InMemoryPreferences.h"

namespace qm {
namespace {

using Json = nlohmann::ordered_json;
using server::DocumentStore;
using testing::awaitTask;
using testing::backupDocument;
using testing::envelope;
using ::testing::HasSubstr;
using testing::httpRequest;
using testing::rawExchange;
using testing::RunningServer;

// Ends with the option that wants a value, so whoever uses it must append the path of a token file
// next.
const QStringList bearerArgs{QStringLiteral("--auth"), QStringLiteral("bearer"),
                             QStringLiteral("--token-file")};

// The line break after the secret is not part of it, for the server takes one line end off. The
// file is flushed and closed when it goes out of scope, before the caller can start a server with
// the path.
QString writeSecretFile(const QTemporaryDir& dir, const QString& name, const QByteArray& secret) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(secret + "\n");
    return path;
}

// The address may be left empty and filled in later, which the tests do when the server is not
// running yet.
SyncConfig bearerConfig(const QString& url, const QString& token) {
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = url;
    config.authType = SyncAuthType::bearer;
    config.token = token;
    return config;
}

// The text of the error a task raised, or "" when it did not raise.
template <typename T>
QString raisedText(QCoro::Task<T> task) {
    // The task's result is dropped, since only success or the error's text matters here.
    // SyncConflict supplies its own text, so its handler stands before the general one.
    try {
        awaitTask(std::move(task));
    } catch (const SyncConflict& conflict) {
        return conflict.displayText();
    } catch (const std::exception& error) {
        return errorDisplayText(error);
    }
    return {};
}

// Each test gets a new fixture, hence an empty data folder and a client with an empty credential
// store. Nothing is started until the test asks for it, because the options differ.
class SyncServerTest : public ::testing::Test {
protected:
    // A server with bearer authentication (token "t0ken") on a fresh folder.
    void startBearer(QStringList extra = {}) {
        // Returns void because ASSERT_TRUE needs that. The assertion ends this helper and not the
        // test that called it.
        QStringList args = bearerArgs;
        args << writeSecretFile(secrets, QStringLiteral("token"), "t0ken") << extra;
        ASSERT_TRUE(server.start(args)) << server.process->output().toStdString();
        // The address is known only once the server is up, so the client is set up last.
        service.init(bearerConfig(server.process->url(), QStringLiteral("t0ken")));
    }
    // The whole value of the Authorization header, for requests that go around the client.
    QByteArray bearer() const { return "Bearer t0ken"; }

    QTemporaryDir secrets;
    RunningServer server;
    InMemoryCredentialStore store;
    // Built from the store, which therefore has to be declared above it.
    SyncService service{store};
};

TEST_F(SyncServerTest, UploadsAndDownloadsThroughTheProgramsOwnClient) {
    startBearer();
    // Nothing stored yet: 204, which the client reads as "nothing", and the connection test passes.
    EXPECT_FALSE(awaitTask(service.downloadData()));
    EXPECT_TRUE(awaitTask(service.testConnection()));
    // The same request by hand, since the client turns a 204 into "no data" and does not show that
    // the ETag is absent.
    const auto empty = rawExchange(server.process->port(),
                                   httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}}));
    EXPECT_EQ(empty.status, 204);
    EXPECT_FALSE(empty.headers.contains("etag"));

    // The second round shows that an upload replaces the current document and is not merely
    // accepted.
    for (int i = 1; i <= 2; ++i) {
        const QByteArray document = backupDocument(i);
        EXPECT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(document))));
        const auto downloaded = awaitTask(service.downloadData());
        ASSERT_TRUE(downloaded);
        EXPECT_EQ(downloaded->documentJson.toUtf8(), document);
    }
    // Served byte for byte, with a JSON type and the document's ETag.
    const auto answer = rawExchange(server.process->port(),
                                    httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}}));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, backupDocument(2));
    EXPECT_EQ(answer.headers.value("content-type"), "application/json");
    // The quotes are part of an ETag: 32 hexadecimal digits between them make 34 characters.
    EXPECT_THAT(answer.headers.value("etag").toStdString(), ::testing::MatchesRegex("\"[0-9a-f]{32}\""));
}

// One server for each way of authenticating, each tried with a right client, a wrong one and a
// request without credentials.
TEST_F(SyncServerTest, EachAuthTypeAcceptsItsCredentialsAndRefusesWrongOnes) {
    struct Case {
        const char* name;
        QStringList args;
        QProcessEnvironment environment;
        SyncConfig right;
        SyncConfig wrong;
        QByteArray challenge;
    };
    // Starts from the system's environment, so the server process keeps the variables it needs to
    // run and gains just the secret.
    QProcessEnvironment passwordEnv = QProcessEnvironment::systemEnvironment();
    passwordEnv.insert(QStringLiteral("QUILLMERE_SYNC_PASSWORD"), QStringLiteral("pässword"));
    QProcessEnvironment headerEnv = QProcessEnvironment::systemEnvironment();
    headerEnv.insert(QStringLiteral("QUILLMERE_SYNC_HEADER_VALUE"), QStringLiteral("k3y"));
    QProcessEnvironment tokenEnv = QProcessEnvironment::systemEnvironment();
    tokenEnv.insert(QStringLiteral("QUILLMERE_SYNC_TOKEN"), QStringLiteral("from-env"));

    // Takes over the enabled flag from bearerConfig; the type and the credentials are then
    // replaced.
    SyncConfig basic = bearerConfig({}, {});
    basic.authType = SyncAuthType::basic;
    basic.username = QStringLiteral("alice");
    basic.password = QStringLiteral("pässword");
    SyncConfig basicWrong = basic;
    // Differs from the right password in one letter, "a" for "ä", so the comparison must not fold
    // accents.
    basicWrong.password = QStringLiteral("password");
    SyncConfig custom = bearerConfig({}, {});
    custom.authType = SyncAuthType::custom;
    custom.customHeaders =
        QList<QPair<QString, QString>>{{QStringLiteral("X-Sync-Key"), QStringLiteral("k3y")}};
    // The right value under another header name has to fail as well.
    SyncConfig customWrong = custom;
    customWrong.customHeaders =
        QList<QPair<QString, QString>>{{QStringLiteral("X-Other-Key"), QStringLiteral("k3y")}};

    // The first wrong token, "t0ke", is the right one without its last letter: a matching
    // beginning is not enough. The challenge names the scheme the server expects, and for the
    // custom type also the header.
    const Case cases[] = {
        {"bearer from a file",
         bearerArgs + QStringList{writeSecretFile(secrets, QStringLiteral("token"), "t0ken")},
         QProcessEnvironment::systemEnvironment(), bearerConfig({}, QStringLiteral("t0ken")),
         bearerConfig({}, QStringLiteral("t0ke")), "Bearer realm=\"quillmere-sync\""},
        {"bearer from the environment",
         {QStringLiteral("--auth"), QStringLiteral("bearer")},
         tokenEnv,
         bearerConfig({}, QStringLiteral("from-env")),
         bearerConfig({}, QStringLiteral("t0ken")),
         "Bearer realm=\"quillmere-sync\""},
        {"basic",
         {QStringLiteral("--auth"), QStringLiteral("basic"), QStringLiteral("--user"),
          QStringLiteral("alice")},
         passwordEnv,
         basic,
         basicWrong,
         "Basic realm=\"quillmere-sync\", charset=\"UTF-8\""},
        {"custom header",
         {QStringLiteral("--auth"), QStringLiteral("custom"), QStringLiteral("--header"),
          QStringLiteral("X-Sync-Key")},
         headerEnv,
         custom,
         customWrong,
         "Header realm=\"quillmere-sync\", name=\"X-Sync-Key\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningServer running;
        ASSERT_TRUE(running.start(c.args, c.environment)) << running.process->output().toStdString();
        // The cases are constant and were made before any port was known, so copies get the
        // address of the running server.
        SyncConfig right = c.right;
        right.endpointUrl = running.process->url();
        SyncConfig wrong = c.wrong;
        wrong.endpointUrl = running.process->url();

        // Uploading first gives the later checks a document that a refused upload could have
        // changed.
        SyncService good(store);
        good.init(right);
        EXPECT_TRUE(awaitTask(good.uploadData(QString::fromUtf8(backupDocument(1)))));
        EXPECT_TRUE(awaitTask(good.downloadData()));

        SyncService bad(store);
        bad.init(wrong);
        // The client's message says that the server returned status code 401, followed by more
        // text that is not checked.
        EXPECT_THAT(raisedText(bad.uploadData(QString::fromUtf8(backupDocument(2)))).toStdString(),
                    ::testing::StartsWith("Exception: 服务器返回状态码 401"));
        EXPECT_FALSE(awaitTask(bad.testConnection()));
        // Sent with no credentials at all, which has to bring the same challenge as wrong ones.
        const auto refused = rawExchange(running.process->port(), httpRequest("GET", "/api/v1/sync"));
        EXPECT_EQ(refused.status, 401);
        EXPECT_EQ(refused.headers.value("www-authenticate"), c.challenge);
        // The refused upload changed nothing.
        EXPECT_EQ(awaitTask(good.downloadData())->documentJson.toUtf8(), backupDocument(1));
    }
}

TEST_F(SyncServerTest, WrongGuessesAreSlowedDownButNeverLockOutTheRightCredential) {
    startBearer();
    const quint16 port = server.process->port();
    // Both requests are built once and differ in the token alone, so a different treatment can
    // only come from the credential.
    const QByteArray wrong = httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", "Bearer guess"}});
    const QByteArray right = httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}});
    // Behind a proxy a guesser and the household share one address.
    const QHostAddress shared(QStringLiteral("127.0.0.2"));
    constexpr int guesses = 12;
    // The sockets stay open in here, so the refused guesses are still connected while the right
    // token is tried. They are held by pointer because a QTcpSocket can be neither copied nor
    // moved.
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    for (int i = 0; i < guesses; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        // Sets the source address, which is what the server counts failures by.
        socket->bind(shared);
        socket->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write(wrong);
        // No event loop runs here, so the bytes leave the socket during this wait.
        ASSERT_TRUE(socket->waitForBytesWritten(5000));
        waiting.push_back(std::move(socket));
    }
    // Each refusal is logged while its delay grows; wait until the server has seen them all.
    const QString lastLine = QStringLiteral("refused credentials from 127.0.0.2 (%1 in a row)").arg(guesses);
    // The count in the last line proves that the twelve guesses have been judged before the right
    // token is sent. Without this wait the right one could arrive first and show nothing.
    ASSERT_TRUE(testing::waitForOutput(*server.process, lastLine)) << server.process->output().toStdString();
    EXPECT_THAT(server.process->output().toStdString(),
                HasSubstr("refused credentials from 127.0.0.2 (1 in a row): answering in 250 ms"));

    // The right token from the same address is answered at once, not refused.
    EXPECT_EQ(rawExchange(port, right, 5000, shared).status, 204);
    // The first guess still gets its 401.
    QByteArray answer;
    // An answer that came in the meantime is delivered by this wait. The first guess has the
    // shortest delay, so it is the one to look at.
    while (!answer.contains("\r\n\r\n") && waiting.front()->waitForReadyRead(5000)) {
        answer += waiting.front()->readAll();
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 401 ")) << answer.toStdString();
}

TEST_F(SyncServerTest, KeepsHistoryAndRestoresAnUploadWhileServing) {
    // With three kept and four uploaded, exactly one has to fall out.
    startBearer({QStringLiteral("--keep"), QStringLiteral("3")});
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(i)))));
    }
    const quint16 port = server.process->port();
    // Asks the server anew at each call, so the same lambda shows the history before and after the
    // restore.
    const auto historyNow = [port, this] {
        const auto list =
            rawExchange(port, httpRequest("GET", "/api/v1/sync/history", {}, {{"Authorization", bearer()}}));
        EXPECT_EQ(list.status, 200);
        return Json::parse(list.body.toStdString());
    };
    // Returns the whole answer, because some callers want the document and others the 404.
    const auto item = [port, this](int n) {
        return rawExchange(port, httpRequest("GET", "/api/v1/sync/history/" + QByteArray::number(n), {},
                                             {{"Authorization", bearer()}}));
    };
    const Json history = historyNow();
    ASSERT_EQ(history.size(), 3u);  // the oldest of four fell out
    // Uploads keep the numbers they got, newest first: 4, 3, 2.
    for (int i = 0; i < 3; ++i) {
        // Newest first: index 0 is upload 4, index 1 is upload 3, index 2 is upload 2.
        const Json& entry = history[std::size_t(i)];
        const int n = 4 - i;
        SCOPED_TRACE(n);
        EXPECT_EQ(entry["n"], n);
        // The device id is made by the client and kept in its credential store, so the expected
        // value is read from there.
        EXPECT_EQ(entry["device_id"], store.values().value(QStringLiteral("device_id")).toStdString());
        EXPECT_TRUE(entry["timestamp"].is_number_integer());
        // The size of the document itself, without the envelope it was sent in.
        EXPECT_EQ(entry["size"], backupDocument(n).size());
        const auto one = item(n);
        EXPECT_EQ(one.status, 200);
        EXPECT_EQ(one.body, backupDocument(n));
        // The list and the single document must name the same ETag, so that a client can use
        // either.
        EXPECT_EQ(one.headers.value("etag").toStdString(), entry["etag"].get<std::string>());
    }
    // Upload 1 has been dropped and upload 5 does not exist yet; both read as not found.
    EXPECT_EQ(item(1).status, 404);
    EXPECT_EQ(item(5).status, 404);

    // Roll back to upload 3, with the server running and after one more upload:
    // the number still names the same document.
    ASSERT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(5)))));
    // The history is 5, 4, 3 now, so upload 3 is the oldest still kept and can just be restored.
    EXPECT_EQ(item(3).body, backupDocument(3));
    // A second process works on the same data folder while the server goes on running; the server
    // has to pick up the change without a restart.
    QProcess restore;
    restore.start(QStringLiteral(QM_SERVER_PATH),
                  {QStringLiteral("restore"), QStringLiteral("3"), QStringLiteral("--data"), server.data()});
    ASSERT_TRUE(restore.waitForFinished(20000));
    // The restored document gets a new number, 6, and upload 3 is not renumbered.
    EXPECT_EQ(restore.exitCode(), 0) << restore.readAllStandardError().toStdString();
    EXPECT_THAT(restore.readAllStandardOutput().toStdString(),
                HasSubstr("is the current document again as upload 6"));

    const auto restored = awaitTask(service.downloadData());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->documentJson.toUtf8(), backupDocument(3));
    // One more entry pushes out the oldest again: 5, 4, 3 becomes 6, 5, 4.
    const Json after = historyNow();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0]["n"], 6);
    // The earlier list was 4, 3, 2, so its index 1 is upload 3. The same document has the same
    // ETag under its new number.
    EXPECT_EQ(after[0]["etag"], history[1]["etag"]);
    EXPECT_EQ(after[1]["n"], 5);

    // Number 9 was not given to an upload, so the command has to fail and say so through its exit
    // code.
    QProcess missing;
    missing.start(QStringLiteral(QM_SERVER_PATH),
                  {QStringLiteral("restore"), QStringLiteral("9"), QStringLiteral("--data"), server.data()});
    ASSERT_TRUE(missing.waitForFinished(20000));
    EXPECT_NE(missing.exitCode(), 0);
}

TEST_F(SyncServerTest, RestoreShowsADeviceIdWithoutDrivingTheTerminal) {
    startBearer();
    // The escape character and "]0;" begin a terminal's set-title sequence, which the bell
    // character ends. U+202E turns the direction of the text after it, so printed raw it would
    // change how the line reads.
    const QString hostile = QStringLiteral("ok\x1b]0;owned\x07\u202Eevil");
    // Sent by hand, because the client puts in a device id of its own. The server accepts the odd
    // id as it is; the care is taken when it is shown.
    ASSERT_EQ(rawExchange(server.process->port(),
                          httpRequest("POST", "/api/v1/sync", envelope(backupDocument(1), hostile),
                                      {{"Authorization", bearer()}}))
                  .status,
              200);
    QProcess restore;
    restore.start(QStringLiteral(QM_SERVER_PATH),
                  {QStringLiteral("restore"), QStringLiteral("1"), QStringLiteral("--data"), server.data()});
    ASSERT_TRUE(restore.waitForFinished(20000));
    const QString shown = QString::fromUtf8(restore.readAllStandardOutput());
    EXPECT_EQ(restore.exitCode(), 0) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QChar(0x1b)));
    EXPECT_FALSE(shown.contains(QChar(0x07)));
    EXPECT_FALSE(shown.contains(QChar(0x202E)));
    EXPECT_TRUE(shown.contains(QStringLiteral("device ok\\x1b]0;owned\\x07\\u{202e}evil,")))
        << shown.toStdString();
}

TEST_F(SyncServerTest, UploadsNamingAnOlderDocumentAreRefusedWith412) {
    startBearer();
    const quint16 port = server.process->port();
    // "Only if nothing is stored yet": true for the first upload only.
    const auto first = rawExchange(port, httpRequest("POST", "/api/v1/sync", envelope(backupDocument(1)),
                                                     {{"Authorization", bearer()}, {"If-None-Match", "*"}}));
    ASSERT_EQ(first.status, 200);
    // Kept with its quotes, as If-Match wants it back in that form.
    const QByteArray firstTag = first.headers.value("etag");
    ASSERT_FALSE(firstTag.isEmpty());
    // The body of the answer repeats the header's ETag, quotes included.
    EXPECT_EQ(Json::parse(first.body.toStdString())["etag"], firstTag.toStdString());
    // The stored document is still the first one, so naming it lets this upload through.
    const auto second = rawExchange(port, httpRequest("POST", "/api/v1/sync", envelope(backupDocument(2)),
                                                      {{"Authorization", bearer()}, {"If-Match", firstTag}}));
    ASSERT_EQ(second.status, 200);
    const QByteArray secondTag = second.headers.value("etag");
    EXPECT_NE(secondTag, firstTag);

    // A device that last saw the first document may not overwrite the second.
    const auto stale = rawExchange(port, httpRequest("POST", "/api/v1/sync", envelope(backupDocument(3)),
                                                     {{"Authorization", bearer()}, {"If-Match", firstTag}}));
    // The refusal carries the ETag of what is stored now, so a client learns what it missed
    // without another request.
    EXPECT_EQ(stale.status, 412);
    EXPECT_EQ(stale.headers.value("etag"), secondTag);
    // Nor may one that has seen nothing at all, or that names the stored document as unwanted.
    for (const QByteArray& unwanted : {QByteArray("*"), secondTag, firstTag + ", " + secondTag}) {
        SCOPED_TRACE(unwanted.toStdString());
        const auto unseen =
            rawExchange(port, httpRequest("POST", "/api/v1/sync", envelope(backupDocument(3)),
                                          {{"Authorization", bearer()}, {"If-None-Match", unwanted}}));
        EXPECT_EQ(unseen.status, 412);
        EXPECT_EQ(unseen.headers.value("etag"), secondTag);
    }
    // The first document is no longer stored, so the condition holds. The upload sends document 2
    // again, and the same bytes keep the same ETag, which is checked below.
    EXPECT_EQ(rawExchange(port, httpRequest("POST", "/api/v1/sync", envelope(backupDocument(2)),
                                            {{"Authorization", bearer()}, {"If-None-Match", firstTag}}))
                  .status,
              200);
    const auto served =
        rawExchange(port, httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}}));
    // The refused uploads carried document 3, so finding document 2 here shows that they left
    // nothing behind.
    EXPECT_EQ(served.body, backupDocument(2));
    EXPECT_EQ(served.headers.value("etag"), secondTag);
    // Without If-Match an upload overwrites, as clients that know no ETags expect.
    EXPECT_EQ(rawExchange(port, httpRequest("POST", "/api/v1/sync", envelope(backupDocument(3)),
                                            {{"Authorization", bearer()}}))
                  .status,
              200);
}

TEST_F(SyncServerTest, TwoDevicesNeverOverwriteEachOtherUnknowingly) {
    startBearer();
    const SyncConfig config = bearerConfig(server.process->url(), QStringLiteral("t0ken"));
    // One device's lasting state. sync() makes a new service each time, as after a restart of the
    // program, so what a device knows of the server has to come from its preferences. The service
    // holds a pointer to them, so the device must outlive it.
    struct Device {
        InMemoryCredentialStore credentials;
        testing::InMemoryPreferences preferences;
        std::unique_ptr<SyncService> sync() {
            auto service = std::make_unique<SyncService>(credentials);
            service->setEtagMemory(&preferences);
            return service;
        }
    };
    Device a;
    Device b;
    // Returns "" for an upload that went through and the conflict's text for one that was refused.
    const auto upload = [&config](Device& device, int seed, bool overwrite = false) {
        auto service = device.sync();
        service->init(config);
        return raisedText(service->uploadData(QString::fromUtf8(backupDocument(seed)), overwrite));
    };

    // Downloads without calling rememberDownloaded, so looking at the stored document does not
    // change what the device remembers.
    const auto served = [&config](Device& device) {
        auto service = device.sync();
        service->init(config);
        return awaitTask(service->downloadData())->documentJson.toUtf8();
    };

    EXPECT_EQ(upload(a, 1), QString());  // first upload: nothing stored, nothing replaced
    // The upload leaves the new document's ETag in the preferences, and it equals the one the
    // server's own code computes from the same bytes.
    EXPECT_EQ(a.preferences.values.value(SyncService::etagKey(config.endpointUrl)).toLatin1(),
              DocumentStore::etagOf(backupDocument(1)));
    // b, set up afterwards, has never seen a's document: it may not replace it unknowingly.
    EXPECT_EQ(upload(b, 2), SyncConflict::text());
    // The refused upload has not replaced document 1.
    EXPECT_EQ(served(b), backupDocument(1));
    // The third argument leaves out the check, and the document replaced belongs to a.
    EXPECT_EQ(upload(b, 2, true), QString());  // on purpose it may
    // a last saw document 1; the server holds 2 now.
    EXPECT_EQ(upload(a, 3), SyncConflict::text());
    // A download by a, which still does not make a remember document 2, as the next step needs.
    EXPECT_EQ(served(a), backupDocument(2));

    // A download alone changes nothing until its content was taken in.
    auto download = a.sync();
    download->init(config);
    const auto data = awaitTask(download->downloadData());
    // Refused although the same device has just downloaded document 2: fetching it is no proof
    // that its content was merged.
    EXPECT_EQ(upload(a, 3), SyncConflict::text());
    // Writes the ETag to the preferences, which is how the separate service made by the next
    // upload comes to know it.
    download->rememberDownloaded(*data);
    EXPECT_EQ(upload(a, 3), QString());

    // b is behind now; it may still overwrite on purpose, and then remembers its own.
    EXPECT_EQ(upload(b, 4), SyncConflict::text());
    // The server holds 3 while b remembers 2. Overwriting on purpose also stores the ETag of
    // document 4, so the plain upload after it is no conflict.
    EXPECT_EQ(upload(b, 4, true), QString());
    EXPECT_EQ(upload(b, 5), QString());

    // Another endpoint starts with nothing remembered.
    SyncConfig elsewhere = config;
    // One slash more is enough to make another key. Just the keys are compared and nothing is sent
    // to this address.
    elsewhere.endpointUrl = config.endpointUrl + QStringLiteral("/");
    EXPECT_NE(SyncService::etagKey(elsewhere.endpointUrl), SyncService::etagKey(config.endpointUrl));
}

TEST_F(SyncServerTest, ADamagedNewestUploadDoesNotStopTheHousehold) {
    startBearer();
    // Two uploads, so that an intact one remains after the newest is damaged.
    ASSERT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(1)))));
    ASSERT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(2)))));
    // The server has to be down before the file is touched, because the damage is meant to be
    // found at the next start.
    EXPECT_EQ(server.process->terminate(), 0);
    // The disk flips a byte of the newest upload while the server is down.
    QFile newest(server.data() + QStringLiteral("/uploads/00000000000000000002.upload"));
    // ReadWrite keeps the content, whereas opening with WriteOnly alone would empty the file.
    ASSERT_TRUE(newest.open(QIODevice::ReadWrite));
    // Overwrites one byte near the end and leaves the length as it was, so the size alone cannot
    // give the damage away.
    ASSERT_TRUE(newest.seek(newest.size() - 5));
    newest.write("X");
    newest.close();

    // The token file from startBearer() still lies in the secrets folder and is used again.
    ASSERT_TRUE(server.restart(bearerArgs + QStringList{secrets.filePath(QStringLiteral("token"))}))
        << server.process->output().toStdString();
    // The server comes up all the same and tells the operator which file is damaged and how many
    // of how many are.
    EXPECT_THAT(server.process->output().toStdString(),
                ::testing::AllOf(HasSubstr("damaged upload file"), HasSubstr("00000000000000000002.upload"),
                                 HasSubstr("1 of 2 stored uploads are damaged")));
    const quint16 port = server.process->port();
    const auto served =
        rawExchange(port, httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}}));
    EXPECT_EQ(served.status, 200);
    // The newest intact upload takes the place of the damaged one.
    EXPECT_EQ(served.body, backupDocument(1));
    const auto history =
        rawExchange(port, httpRequest("GET", "/api/v1/sync/history", {}, {{"Authorization", bearer()}}));
    EXPECT_EQ(history.status, 200);
    // A damaged upload is left out of the history too, so one entry remains of two.
    EXPECT_EQ(Json::parse(history.body.toStdString()).size(), 1u);
    // A device that has the intact document uploads over it as usual.
    const auto upload = rawExchange(
        port, httpRequest("POST", "/api/v1/sync", envelope(backupDocument(3)),
                          {{"Authorization", bearer()}, {"If-Match", served.headers.value("etag")}}));
    EXPECT_EQ(upload.status, 200);
    // The restarted server may listen on another port, so the client gets the address again.
    service.init(bearerConfig(server.process->url(), QStringLiteral("t0ken")));
    EXPECT_EQ(awaitTask(service.downloadData())->documentJson.toUtf8(), backupDocument(3));
}

TEST_F(SyncServerTest, RefusesBadUploadsAndKeepsTheStoredDocument) {
    startBearer();
    const quint16 port = server.process->port();
    // The document that has to survive all the refused uploads.
    ASSERT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(1)))));
    const QByteArray good = envelope(backupDocument(2));
    // Works on a copy of a good envelope, so each case breaks one thing. If the text to replace
    // were not found, the body would stay valid and the case would fail on its status.
    const auto replaced = [&good](const char* from, const char* to) {
        QByteArray body = good;
        return body.replace(from, to);
    };
    const auto withDocument = [](QByteArray document) { return envelope(document); };
    struct Case {
        const char* name;
        QByteArray body;
        const char* reason;
    };
    // The pattern for the version includes the closing brace and unescaped quotes. It therefore
    // matches the end of the envelope alone, and not the version inside the document, whose quotes
    // are escaped there. The envelope used as its own document has a version but no exportedAt, so
    // that is what gets reported.
    const Case cases[] = {
        {"not JSON", "device_id=a&timestamp=1", "not valid JSON"},
        {"a JSON array", "[1,2]", "must be a JSON object"},
        {"device id a number", replaced("\"device-a\"", "7"), "device_id must be a string"},
        {"timestamp a string", replaced("1714572202", "\"1714572202\""), "timestamp must be an integer"},
        {"timestamp in milliseconds as a fraction", replaced("1714572202", "1714572202.5"),
         "timestamp must be an integer"},
        {"version missing", replaced(",\"version\":\"1.0\"}", "}"), "version must be a string"},
        {"another envelope version", replaced(",\"version\":\"1.0\"}", ",\"version\":\"2.0\"}"),
         "version must be"},
        {"encrypted_data an object", R"({"device_id":"a","timestamp":1,"encrypted_data":{},"version":"1.0"})",
         "encrypted_data must be a string"},
        {"encrypted_data not JSON", withDocument("not json"), "encrypted_data is not valid JSON"},
        {"encrypted_data the envelope itself", withDocument(good),
         "encrypted_data: exportedAt must be a string"},
        {"document without data", withDocument(R"({"version":"1.0","exportedAt":"2024-05-01T14:03:22.123"})"),
         "data must be an object"},
        {"nonce a number",
         withDocument(R"({"version":"1.0","exportedAt":"2024-05-01T14:03:22.123",)"
                      R"("data":{"nonce":1,"ciphertext":"","tag":""}})"),
         "data.nonce must be a string"},
        {"export time not a date",
         withDocument(
             R"({"version":"1.0","exportedAt":"yesterday","data":{"nonce":"","ciphertext":"","tag":""}})"),
         "exportedAt must be a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer =
            rawExchange(port, httpRequest("POST", "/api/v1/sync", c.body, {{"Authorization", bearer()}}));
        EXPECT_EQ(answer.status, 400);
        EXPECT_EQ(answer.headers.value("content-type"), "application/json");
        // With exceptions turned off, text that is not JSON gives a discarded value, which is not
        // an object; the assertion after this reports it instead of a throw.
        const Json error = Json::parse(answer.body.toStdString(), nullptr, false);
        ASSERT_TRUE(error.is_object());
        EXPECT_THAT(error.value("error", ""), HasSubstr(c.reason));
    }
    EXPECT_EQ(awaitTask(service.downloadData())->documentJson.toUtf8(), backupDocument(1));
}

TEST_F(SyncServerTest, OthersAreAnsweredWhileALargeUploadIsChecked) {
    startBearer();
    ASSERT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(1)))));
    const quint16 port = server.process->port();
    // An envelope with 200,000 members besides its own (a client may add what it likes).
    QByteArray body = envelope(backupDocument(2));
    // Takes off the closing brace so that members can be added, and the brace goes back on after
    // the loop. The members are "m0":0, "m1":1 and so on, each with a name of its own.
    body.chop(1);
    for (int i = 0; i < 200000; ++i) {
        body += ",\"m" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    body += '}';
    QTcpSocket upload;
    upload.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(upload.waitForConnected(5000));
    upload.write(httpRequest("POST", "/api/v1/sync", body, {{"Authorization", bearer()}}));
    // Pushes the whole body out, since nothing else drives the socket. The answer is not read yet.
    while (upload.bytesToWrite() > 0 && upload.waitForBytesWritten(10000)) {
    }
    // Give the server the moment it needs to take the body in and start checking it.
    QThread::msleep(300);

    // Sent while the upload's own answer is still outstanding. If checking held up the server for
    // longer than rawExchange waits, the status would be 0.
    const auto other =
        rawExchange(port, httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}}));
    EXPECT_EQ(other.status, 200);

    QByteArray answer;
    // The limit is generous because the check of the large body may take long on a slow machine.
    while (!answer.contains("\r\n\r\n") && upload.waitForReadyRead(60000)) {
        answer += upload.readAll();
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.left(300).toStdString();
    // The additional members were ignored and not stored: the document comes back without them.
    EXPECT_EQ(awaitTask(service.downloadData())->documentJson.toUtf8(), backupDocument(2));
}

TEST_F(SyncServerTest, AtMostTwoUploadsAtOnceOthersAreToldToComeBack) {
    startBearer();
    const quint16 port = server.process->port();
    const QByteArray body = envelope(backupDocument(1));
    // Two uploads whose bodies are still on the way: the server has let them in
    // once it asks for the body (100 Continue).
    std::vector<std::unique_ptr<QTcpSocket>> slow;
    // Two is the number of uploads the server lets in together, so these fill the places.
    for (int i = 0; i < 2; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(socket->waitForConnected(5000));
        // Written by hand because the body must be held back: the head announces it and asks for
        // leave to send it.
        socket->write(
            "POST /api/v1/sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t0ken\r\n"
            "Expect: 100-continue\r\nContent-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n");
        QByteArray received;
        while (!received.contains("\r\n\r\n") && socket->waitForReadyRead(5000)) {
            received += socket->readAll();
        }
        // The interim 100 proves that this upload holds its place. Without waiting for it, the
        // third upload could arrive before the first two were let in.
        ASSERT_TRUE(received.startsWith("HTTP/1.1 100 ")) << received.toStdString();
        slow.push_back(std::move(socket));
    }

    // Carries right credentials and a good body, so the lack of a place is the one reason to
    // refuse it.
    const auto busy = rawExchange(port, httpRequest("POST", "/api/v1/sync", envelope(backupDocument(2)),
                                                    {{"Authorization", bearer()}}));
    EXPECT_EQ(busy.status, 503);
    // Retry-After is in seconds and tells a client when to try again. The client's message below
    // means that the server is busy and the upload should be tried later.
    EXPECT_EQ(busy.headers.value("retry-after"), "5");
    // The program's own client says so in words.
    EXPECT_EQ(raisedText(service.uploadData(QString::fromUtf8(backupDocument(2)))),
              QStringLiteral("Exception: 服务器繁忙，请稍后重试"));
    // Downloads are not held up.
    EXPECT_EQ(rawExchange(port, httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}})).status,
              204);

    // One upload ends: the next one is taken.
    slow.front()->write(body);
    // The waits below also send the body that was just queued.
    QByteArray done;
    while (!done.contains("\r\n\r\n") && slow.front()->waitForReadyRead(10000)) {
        done += slow.front()->readAll();
    }
    EXPECT_TRUE(done.startsWith("HTTP/1.1 200 ")) << done.toStdString();
    // The second slow upload has still not sent its body, so this one goes into the place the
    // first has freed.
    EXPECT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(3)))));
}

// Every answer's status on one connection, until the server closes it.
QList<int> statusesUntilClosed(quint16 port, const QByteArray& requests) {
    // Unlike rawExchange, which takes one answer, this collects everything that comes over the
    // connection. It returns an empty list when it cannot connect.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    socket.write(requests);
    QByteArray received;
    // Also ends after 10 seconds without data, so a server that wrongly keeps the connection does
    // not hang the test.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000)) {
        received += socket.readAll();
    }
    // Data that came together with the close may still be in the buffer.
    received += socket.readAll();
    QList<int> statuses;
    // Looks for status lines in the whole stream without separating heads from bodies, so it suits
    // answers whose bodies do not contain such a line.
    static const QRegularExpression statusLine(QStringLiteral("HTTP/1\\.1 (\\d{3}) "));
    for (auto it = statusLine.globalMatch(QString::fromLatin1(received)); it.hasNext();) {
        statuses.append(it.next().captured(1).toInt());
    }
    return statuses;
}

TEST_F(SyncServerTest, RequestsPipelinedBehindARefusedOneAreAnswered) {
    startBearer();
    const QByteArray auth = "Authorization: Bearer t0ken\r\n";
    // Five requests sent in one go, each to get a different status: an unknown path, no
    // credentials, a method that is not offered, an expectation the server does not know, and a
    // good one. The last asks to close, which ends the reading.
    const QByteArray requests =
        "GET /elsewhere HTTP/1.1\r\nHost: x\r\n" + auth + "\r\n" +
        "GET /api/v1/sync HTTP/1.1\r\nHost: x\r\n\r\n" + "DELETE /api/v1/sync HTTP/1.1\r\nHost: x\r\n" +
        auth + "\r\n" + "GET /api/v1/sync HTTP/1.1\r\nHost: x\r\nExpect: later\r\n" + auth + "\r\n" +
        "GET /api/v1/sync HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + auth + "\r\n";
    // The answers have to come in the order of the requests. If a refusal ended the connection or
    // left bytes of its request unread, the later statuses would be missing or wrong.
    EXPECT_EQ(statusesUntilClosed(server.process->port(), requests), (QList<int>{404, 401, 405, 417, 204}));
}

TEST_F(SyncServerTest, AnHttp10ClientAskingForKeepAliveIsToldItIsKept) {
    startBearer();
    const quint16 port = server.process->port();
    // HTTP/1.0 closes after an answer by default, so a client that wants the connection kept has
    // to ask for it and needs to be told that it is.
    const QByteArray keepAlive =
        "GET /api/v1/sync HTTP/1.0\r\nConnection: keep-alive\r\nAuthorization: Bearer t0ken\r\n\r\n";
    // Returns although the connection stays open, because a 204 is complete with its head.
    const auto kept = rawExchange(port, keepAlive);
    EXPECT_EQ(kept.status, 204);
    EXPECT_EQ(kept.headers.value("connection"), "keep-alive");
    // Two on one connection, the last without keep-alive: both answered, then closed.
    EXPECT_EQ(statusesUntilClosed(
                  port, keepAlive + "GET /api/v1/sync HTTP/1.0\r\nAuthorization: Bearer t0ken\r\n\r\n"),
              (QList<int>{204, 204}));
}

TEST_F(SyncServerTest, ListeningOnEveryIpv6AddressTakesIpv4Too) {
    // Port 0 lets the system choose a free one; the real port is then read from the process.
    startBearer({QStringLiteral("--listen"), QStringLiteral("[::]:0")});
    EXPECT_TRUE(server.process->url().startsWith(QStringLiteral("http://[::]:")))
        << server.process->url().toStdString();
    const quint16 port = server.process->port();
    const QByteArray get = httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}});
    EXPECT_EQ(rawExchange(port, get).status, 204);  // over 127.0.0.1
    QTcpSocket v6;
    v6.connectToHost(QHostAddress::LocalHostIPv6, port);
    // The IPv4 part has been checked by now, so a machine without IPv6 skips only the rest.
    if (!v6.waitForConnected(3000)) {
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    v6.write(get);
    QByteArray answer;
    while (!answer.contains("\r\n\r\n") && v6.waitForReadyRead(5000)) {
        answer += v6.readAll();
    }
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 204 ")) << answer.toStdString();
}

TEST_F(SyncServerTest, RefusesBodiesOverTheCapBeforeReadingThem) {
    // 4K means 4096 bytes. The 5000 announced below are over that, and so is the document with
    // 8000 bytes of padding, while 3000 leave room for the JSON around them.
    startBearer({QStringLiteral("--max-body-size"), QStringLiteral("4K")});
    const quint16 port = server.process->port();
    // Only the head is sent: the answer comes without waiting for 5000 bytes.
    const QByteArray head =
        "POST /api/v1/sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t0ken\r\n"
        "Content-Type: application/json\r\nContent-Length: 5000\r\n\r\n";
    // The missing body will not come, so a server that waited for it would give no 413 in these 5
    // seconds.
    const auto answer = rawExchange(port, head, 5000);
    EXPECT_EQ(answer.status, 413);
    // The refusal names the limit in bytes, so the sender can see how much is allowed.
    EXPECT_THAT(answer.body.toStdString(), HasSubstr("4096"));
    // The client's own upload of a big document fails the same way.
    EXPECT_THAT(raisedText(service.uploadData(QString::fromUtf8(backupDocument(1, 8000)))).toStdString(),
                HasSubstr("服务器返回状态码 413"));
    // Just under the cap is fine.
    EXPECT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(1, 3000)))));
}

TEST_F(SyncServerTest, SilentAndEndlessClientsAreCutOff) {
    // Two limits are under test: 1 second without a byte, and 3 seconds for a request as a whole.
    startBearer({QStringLiteral("--idle-timeout"), QStringLiteral("1"), QStringLiteral("--request-timeout"),
                 QStringLiteral("3")});
    const quint16 port = server.process->port();
    // Sends half a head and then nothing.
    const auto silent = rawExchange(port, "GET /api/v1/sync HTTP/1.1\r\nHost:", 6000);
    // Half a head is cut off with a proper 408 and not with a bare close.
    EXPECT_EQ(silent.status, 408);
    // Connects and sends nothing at all.
    EXPECT_EQ(rawExchange(port, {}, 6000).status, 408);

    // Trickles a body, never silent for long, but takes longer than allowed in all.
    QTcpSocket trickle;
    trickle.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(trickle.waitForConnected(5000));
    trickle.write(
        "POST /api/v1/sync HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t0ken\r\nContent-Length: "
        "100\r\n\r\n");
    QElapsedTimer clock;
    clock.start();
    QByteArray received;
    // A byte at least every 400 ms stays below the idle limit of 1 second, so only the limit for
    // the whole request can end this. At that pace 100 bytes would take about 40 seconds, so the
    // body is not complete before the loop ends at 8.
    while (clock.elapsed() < 8000 && !received.contains("\r\n\r\n")) {
        trickle.write("a");
        trickle.waitForReadyRead(400);
        received += trickle.readAll();
    }
    EXPECT_TRUE(received.startsWith("HTTP/1.1 408")) << received.toStdString();
    // Shows that the idle limit of 1 second did not strike. The bound lies below 3 seconds because
    // this clock starts after the connection was made, later than the server may have started
    // counting.
    EXPECT_GE(clock.elapsed(), 2500);

    // The server still serves others.
    EXPECT_FALSE(awaitTask(service.downloadData()));
}

TEST_F(SyncServerTest, IdleConnectionsAreCappedAndCutOffUnderALowDescriptorLimit) {
    // Uses a process of its own and not the fixture's, because the limit on open files has to be
    // set before the start.
    testing::SyncServerProcess limited(
        QStringLiteral(QM_SERVER_PATH),
        bearerArgs + QStringList{writeSecretFile(secrets, QStringLiteral("token"), "t0ken"),
                                 QStringLiteral("--data"), secrets.filePath(QStringLiteral("data")),
                                 QStringLiteral("--head-timeout"), QStringLiteral("3")});
    // 80 open files leave room for 48 connections; 32 of them from one address.
    limited.setOpenFileLimit(80);
    ASSERT_TRUE(limited.start()) << limited.output().toStdString();
    // The server works out the lower number itself and says so; no option asks for 48.
    EXPECT_THAT(limited.output().toStdString(), HasSubstr("serving at most 48 connections at once"));
    const quint16 port = limited.port();
    const QByteArray get = httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}});

    // Connections that never send a byte, 40 from each address.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // Returns false instead of asserting, since ASSERT macros cannot be used in a function that
    // returns a value.
    const auto openIdle = [&idle, port](const char* from) {
        for (int i = 0; i < 40; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(QString::fromLatin1(from)));
            socket->connectToHost(QHostAddress::LocalHost, port);
            // Connecting succeeds even for those the server closes right afterwards, so a refused
            // place does not show here.
            if (!socket->waitForConnected(5000)) {
                return false;
            }
            idle.push_back(std::move(socket));
        }
        return true;
    };
    // Of these 40 the server keeps 32, its limit for one address, which leaves 48 - 32 = 16 places
    // for others.
    ASSERT_TRUE(openIdle("127.0.0.2"));
    // One address cannot take every place: the household is served.
    EXPECT_EQ(rawExchange(port, get).status, 204);
    // The second address fills the 16 places left, fewer than the 32 it could have had. After that
    // the total is the limit that counts.
    ASSERT_TRUE(openIdle("127.0.0.3"));
    // Now every place is taken: a new connection is closed at once, and that is logged.
    EXPECT_EQ(rawExchange(port, get, 5000, QHostAddress(QStringLiteral("127.0.0.4"))).status, 0);
    EXPECT_TRUE(testing::waitForOutput(limited, QStringLiteral("connection limit reached")))
        << limited.output().toStdString();

    // Heads that do not come within the time are answered 408 and their places freed.
    QDeadlineTimer deadline(20000);
    int status = 0;
    // Asks again every 200 ms, because the places come free only when the 3 seconds for the heads
    // have passed. Until then a request may find no place and gives status 0.
    while (status != 204 && !deadline.hasExpired()) {
        QThread::msleep(200);
        status = rawExchange(port, get, 5000).status;
    }
    EXPECT_EQ(status, 204);
    QByteArray cutOff;
    // The first idle socket is among the 32 that were let in, so it was cut off for its silence
    // and not for want of a place.
    while (!cutOff.contains("\r\n\r\n") && idle.front()->waitForReadyRead(5000)) {
        cutOff += idle.front()->readAll();
    }
    EXPECT_TRUE(cutOff.startsWith("HTTP/1.1 408 ")) << cutOff.toStdString();
}

// Runs the program to its end and reads the exit code and the error output, as an operator or a
// start script would see them.
TEST_F(SyncServerTest, RefusesToStartWithoutSafeAuthentication) {
    struct Case {
        const char* name;
        QStringList args;
        const char* message;
    };
    const QString token = writeSecretFile(secrets, QStringLiteral("token"), "t0ken");
    // Holds nothing but a line break, which leaves no secret once it is taken off.
    const QString emptyFile = writeSecretFile(secrets, QStringLiteral("empty"), "");
    // The certificate case uses the token file as its certificate; that does no harm, as the
    // missing --key is reported first.
    const Case cases[] = {
        {"no authentication chosen", {}, "refusing to serve without authentication"},
        {"no authentication on a network address",
         {QStringLiteral("--no-auth"), QStringLiteral("--listen"), QStringLiteral("0.0.0.0:0")},
         "only on a loopback address"},
        {"a token on the command line",
         {QStringLiteral("--auth"), QStringLiteral("bearer"), QStringLiteral("--token"), QStringLiteral("x")},
         "never taken from the command line"},
        {"an empty token file", bearerArgs + QStringList{emptyFile}, "no secret"},
        {"a missing token file", bearerArgs + QStringList{secrets.filePath(QStringLiteral("nope"))},
         "cannot read"},
        {"basic without a user",
         {QStringLiteral("--auth"), QStringLiteral("basic"), QStringLiteral("--password-file"), token},
         "--user NAME"},
        {"a certificate without its key", bearerArgs + QStringList{token, QStringLiteral("--cert"), token},
         "--cert and --key go together"},
    };
    // A token set on the developer's machine would otherwise supply the secret that some cases
    // need to be absent.
    QProcessEnvironment clean = QProcessEnvironment::systemEnvironment();
    clean.remove(QStringLiteral("QUILLMERE_SYNC_TOKEN"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.setProcessEnvironment(clean);
        QStringList args = c.args;
        args << QStringLiteral("--data") << secrets.filePath(QStringLiteral("data"));
        process.start(QStringLiteral(QM_SERVER_PATH), args);
        // A server that started after all would not exit, so this wait would run out and fail the
        // test.
        ASSERT_TRUE(process.waitForFinished(20000));
        // Exit code 2 is for command lines that are refused, apart from the 1 for a certificate
        // that does not fit its key.
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_THAT(process.readAllStandardError().toStdString(), HasSubstr(c.message));
    }
}

TEST_F(SyncServerTest, LoopbackWithoutAuthenticationSaysSoAndServes) {
    ASSERT_TRUE(server.start({QStringLiteral("--no-auth")})) << server.process->output().toStdString();
    SyncConfig config = bearerConfig(server.process->url(), {});
    // Clears the token altogether, where bearerConfig had set an empty one.
    config.token.reset();
    service.init(config);
    EXPECT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(1)))));
    // Serving openly is allowed on a loopback address, but the operator is told what it means.
    EXPECT_THAT(server.process->output().toStdString(), HasSubstr("only this machine can connect"));
}

TEST_F(SyncServerTest, StoresPrivatelyLogsEachRequestWithoutSecretsAndStopsOnSigterm) {
    startBearer();
    ASSERT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(1)))));
    ASSERT_TRUE(awaitTask(service.downloadData()));
    // The answer is not needed here; the request is there for its line in the log, and waiting for
    // the answer keeps the three lines in order.
    rawExchange(server.process->port(),
                httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", "Bearer wrong"}}));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(server.data()).constData(), &info), 0);
    // The mask leaves the permission bits and drops the file type. 0700 gives the folder to its
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const QString uploads = server.data() + QStringLiteral("/uploads");
    const QStringList files = QDir(uploads).entryList(QDir::Files);
    // One upload makes exactly one file, so no temporary file may remain beside it.
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(::stat(QFile::encodeName(uploads + QLatin1Char('/') + files.front()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The log is read after the process has ended, so it includes the last lines.
    EXPECT_EQ(server.process->terminate(), 0);
    const QString output = server.process->output();
    // The spaces around the path pick the request lines, where it stands between method and
    // status, and pass over lines that merely mention the address.
    const QStringList requests = output.split(QLatin1Char('\n')).filter(QStringLiteral(" /api/v1/sync "));
    ASSERT_EQ(requests.size(), 3) << output.toStdString();
    // The whole line is matched once, with client, method, path, status, bytes in and out, and
    // duration; for the others the method and status are enough.
    EXPECT_THAT(
        requests[0].toStdString(),
        ::testing::MatchesRegex(".* 127\\.0\\.0\\.1 POST /api/v1/sync 200 in=[0-9]+ out=[0-9]+ [0-9]+ms"));
    EXPECT_THAT(requests[1].toStdString(), HasSubstr("GET /api/v1/sync 200"));
    EXPECT_THAT(requests[2].toStdString(), HasSubstr("GET /api/v1/sync 401"));
    // Neither the right token, nor a wrong one, nor anything from the document may get into the
    // log. A wrong token counts too, as it is often a mistyped right one.
    EXPECT_THAT(output.toStdString(), ::testing::Not(HasSubstr("t0ken")));
    EXPECT_THAT(output.toStdString(), ::testing::Not(HasSubstr("wrong")));
    EXPECT_THAT(output.toStdString(), ::testing::Not(HasSubstr("quillmere-encrypted")));
    EXPECT_THAT(output.toStdString(), HasSubstr("stopped"));
}

TEST_F(SyncServerTest, StopsCleanlyOnHangupAndIgnoresBrokenPipes) {
    startBearer();
    ::kill(pid_t(server.process->processId()), SIGPIPE);
    // SIGPIPE ends a process by default, so an answer here means that the server ignores it.
    EXPECT_EQ(rawExchange(server.process->port(),
                          httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}}))
                  .status,
              204);
    ::kill(pid_t(server.process->processId()), SIGHUP);
    // SIGHUP would also end a process by default, but without a word; the line in the log proves
    // an orderly stop.
    EXPECT_TRUE(testing::waitForOutput(*server.process, QStringLiteral("stopped")))
        << server.process->output().toStdString();
}

TEST_F(SyncServerTest, ADownloadCutOffIsLoggedAsSuch) {
    startBearer();
    // Larger than the socket buffers hold, so the answer is still going out when the client leaves.
    ASSERT_TRUE(awaitTask(service.uploadData(QString::fromUtf8(backupDocument(1, 24 * 1024 * 1024)))));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.process->port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // An ordinary download; what matters is that the client leaves before it has everything.
    socket.write(httpRequest("GET", "/api/v1/sync", {}, {{"Authorization", bearer()}}));
    QByteArray received;
    // Reads until the head is there and no further, so that the status is known while most of the
    // body is still to come.
    while (!received.contains("\r\n\r\n") && socket.waitForReadyRead(10000)) {
        received += socket.read(4096);
    }
    ASSERT_TRUE(received.startsWith("HTTP/1.1 200 "));
    // Closes at once and drops what is buffered, instead of finishing the connection in good
    // order.
    socket.abort();
    // The 200 was sent before the client left and cannot be taken back, so the log adds "cut-off"
    // to tell this download from a complete one.
    EXPECT_TRUE(
        testing::waitForOutput(*server.process, QStringLiteral("GET /api/v1/sync 200 cut-off in=0 out=")))
        << server.process->output().toStdString();
}

// A self-signed certificate for 127.0.0.1 and its key, made by the openssl
// command with these -newkey arguments; false when that failed.
bool makeCertificate(const QString& openssl, const QStringList& newKey, const QString& cert,
                     const QString& key) {
    QProcess make;
    // -nodes leaves the key without a passphrase, which nobody could type in here, and -subj
    // answers what the command would otherwise ask. The address stands in subjectAltName because
    // that is where clients look when they check it.
    make.start(openssl,
               QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                   QStringList{QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                               QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                               QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Also false when the command could not be started or took longer than 30 seconds.
    return make.waitForFinished(30000) && make.exitCode() == 0;
}

TEST_F(SyncServerTest, ServesHttpsWithTheGivenCertificate) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        GTEST_SKIP() << "needs the openssl command to make a certificate";
    }
    // Two kinds of key, because a server may load the one and fail on the other.
    const QList<QPair<const char*, QStringList>> keyTypes{
        {"EC P-256",
         {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
          QStringLiteral("ec_paramgen_curve:prime256v1")}},
        {"Ed25519", {QStringLiteral("-newkey"), QStringLiteral("ed25519")}},
    };
    const QString token = writeSecretFile(secrets, QStringLiteral("token"), "t0ken");
    for (const auto& [name, newKey] : keyTypes) {
        SCOPED_TRACE(name);
        // Named after the key type, so the second round does not overwrite the files of the first.
        const QString cert = secrets.filePath(QStringLiteral("cert-%1.pem").arg(QLatin1String(name)));
        const QString key = secrets.filePath(QStringLiteral("key-%1.pem").arg(QLatin1String(name)));
        ASSERT_TRUE(makeCertificate(openssl, newKey, cert, key));

        RunningServer running;
        ASSERT_TRUE(running.start(
            bearerArgs + QStringList{token, QStringLiteral("--cert"), cert, QStringLiteral("--key"), key}))
            << running.process->output().toStdString();
        EXPECT_TRUE(running.process->url().startsWith(QStringLiteral("https://127.0.0.1:")));
        // The client trusts this certificate only for this test.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        // The default configuration holds for the whole process, so a copy is changed and the old
        // one kept to be put back.
        QSslConfiguration trusting = before;
        trusting.addCaCertificates(cert);
        QSslConfiguration::setDefaultConfiguration(trusting);
        // Made after the default was changed, so that its connections can use the added
        // certificate.
        SyncService tls(store);
        tls.init(bearerConfig(running.process->url(), QStringLiteral("t0ken")));
        EXPECT_TRUE(awaitTask(tls.uploadData(QString::fromUtf8(backupDocument(1)))));
        const auto downloaded = awaitTask(tls.downloadData());
        // Put back before the assertion, which would leave the test on failure and let later tests
        // go on trusting this certificate.
        QSslConfiguration::setDefaultConfiguration(before);
        ASSERT_TRUE(downloaded);
        EXPECT_EQ(downloaded->documentJson.toUtf8(), backupDocument(1));
        // Plain HTTP on the TLS port gets nowhere, and the operator reads why.
        EXPECT_EQ(rawExchange(running.process->port(), httpRequest("GET", "/api/v1/sync"), 3000).status, 0);
        EXPECT_TRUE(
            testing::waitForOutput(*running.process, QStringLiteral("TLS handshake with 127.0.0.1 failed")))
            << running.process->output().toStdString();
    }
}

TEST_F(SyncServerTest, RefusesToStartWithACertificateThatIsNotTheKeys) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        GTEST_SKIP() << "needs the openssl command to make a certificate";
    }
    // Both pairs are of the same type, so the mismatch lies in the keys themselves and not in
    // their kind.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1")};
    ASSERT_TRUE(makeCertificate(openssl, ec, secrets.filePath(QStringLiteral("one.pem")),
                                secrets.filePath(QStringLiteral("one.key"))));
    ASSERT_TRUE(makeCertificate(openssl, ec, secrets.filePath(QStringLiteral("two.pem")),
                                secrets.filePath(QStringLiteral("two.key"))));
    // The certificate of the first pair with the key of the second: each file is good by itself,
    // and only comparing them shows the error.
    QProcess process;
    process.start(
        QStringLiteral(QM_SERVER_PATH),
        bearerArgs + QStringList{writeSecretFile(secrets, QStringLiteral("token"), "t0ken"),
                                 QStringLiteral("--cert"), secrets.filePath(QStringLiteral("one.pem")),
                                 QStringLiteral("--key"), secrets.filePath(QStringLiteral("two.key")),
                                 QStringLiteral("--data"), secrets.filePath(QStringLiteral("data"))});
    ASSERT_TRUE(process.waitForFinished(20000));
    // The command line is in order here, so the exit code is 1 and not the 2 for wrong usage.
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_THAT(process.readAllStandardError().toStdString(), HasSubstr("does not belong to the key"));
}

TEST_F(SyncServerTest, AnswersVersionAndHelp) {
    for (const char* option : {"--version", "--help"}) {
        QProcess process;
        // Needs neither authentication nor a data folder; both options answer and exit before
        // anything is served.
        process.start(QStringLiteral(QM_SERVER_PATH), {QString::fromLatin1(option)});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0);
        const std::string shown = process.readAllStandardOutput().toStdString();
        EXPECT_THAT(shown, HasSubstr("quillmere-sync-server"));
        // Only the help has to carry these texts. They tie it to the behaviour tested above, so a
        // change to a status or an option should be made in the help as well.
        if (qstrcmp(option, "--help") == 0) {
            // What a client meets besides 200: the preconditions, the slow-down, the limits.
            for (const char* told : {"ETag", "If-Match", "If-None-Match: *", "412", "401 after a delay",
                                     "503", "--max-connections", "--head-timeout", "keeps its number"}) {
                EXPECT_THAT(shown, HasSubstr(told));
            }
        }
    }
}

}  // namespace
}  // namespace qm
