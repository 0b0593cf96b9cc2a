/*
 * Checks the HTTP client against local servers: which redirects it follows and with which headers,
 * how large or slow an answer may be, and how failures are reported. Requests are started with
 * httpGet or httpSend and waited for with awaitTask, which hands back the response or throws the
 * error. The servers record what reached them, so tests can also check what was sent and not only
 * what came back. Redirect decisions and error mapping are plain functions and are tested without
 * a server.
 */
#include "core/net/HttpClient.h"

#include <gtest/gtest.h>

#include <QHttpServerResponse>
#include <QNetworkAccessManager>

#include "support/AwaitTask.h"
#include "support/TestHttpServer.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::TestHttpServer;
using testing::TricklingHttpServer;

// The location may be a bare path, which the client has to resolve against the URL it just asked,
// or a full URL to another server.
QHttpServerResponse redirectTo(int status, const QByteArray& location) {
    QHttpServerResponse response(QByteArray(""), QHttpServerResponse::StatusCode(status));
    response.addHeader("Location", location);
    return response;
}

// Carries two credential headers, a standard one and a custom one, so a client that strips only
// Authorization is caught.
HttpRequestOptions withSecrets() {
    HttpRequestOptions options;
    options.headers = {{"Authorization", "Bearer secret-token"}, {"X-Api-Key", "key"}};
    options.connectTimeout = 5s;
    options.receiveTimeout = 5s;
    return options;
}

TEST(RedirectPolicy, DecidesEveryRequestTheSameWay) {
    struct Case {
        const char* name;
        HttpMethod method;
        const char* from;
        const char* to;
        bool follow;
        bool keepHeaders;
    };
    const Case cases[] = {
        {"same host, other path", HttpMethod::get, "http://h:8080/a", "http://h:8080/b", true, true},
        {"host compared without case", HttpMethod::get, "https://Sync.Example/a", "https://sync.example/b",
         true, true},
        {"default port written out", HttpMethod::get, "https://h/a", "https://h:443/b", true, true},
        {"upgrade to https", HttpMethod::get, "http://h/a", "https://h/a", true, false},
        {"other host", HttpMethod::get, "https://h/a", "https://evil.example/a", true, false},
        {"other port", HttpMethod::get, "http://h:8080/a", "http://h:8081/a", true, false},
        {"down to plain http", HttpMethod::get, "https://h/a", "http://h/a", false, false},
        {"another scheme", HttpMethod::get, "http://h/a", "file:///etc/passwd", false, false},
        {"upload, same place", HttpMethod::post, "http://h/a", "http://h/a/", false, false},
        {"upload, upgrade", HttpMethod::post, "http://h/a", "https://h/a", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RedirectDecision decision = decideRedirect(c.method, QUrl(c.from), QUrl(c.to));
        EXPECT_EQ(decision.follow, c.follow);
        EXPECT_EQ(decision.keepHeaders, c.keepHeaders);
        // A refusal text is present exactly when the redirect is not followed, so callers can rely
        // on having a reason to show.
        EXPECT_EQ(decision.refusal.isEmpty(), c.follow);
    }
}

// GoogleTest builds a new fixture for each test, so both request logs start empty and can be
// counted exactly.
class HttpClientTest : public ::testing::Test {
protected:
    QNetworkAccessManager manager;
    TestHttpServer server;
    TestHttpServer other;  // another port: another place for credentials
};

TEST_F(HttpClientTest, GetFollowsRedirectsAndKeepsCredentialsOnTheirHostAndPort) {
    // The chain is /start (302, a path on the same server), /moved (307, a full URL on the other
    // port), then /landing with the answer.
    server.route("/start", [](const QHttpServerRequest&) { return redirectTo(302, "/moved"); });
    server.route("/moved", [this](const QHttpServerRequest&) {
        return redirectTo(307, (other.url() + "/landing").toUtf8());
    });
    other.serve("/landing", "arrived", "text/plain");

    const HttpResponse response = awaitTask(httpGet(manager, QUrl(server.url() + "/start"), withSecrets()));
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.body, "arrived");
    EXPECT_EQ(response.finalUrl, QUrl(other.url() + "/landing"));

    // Both hops on the first server must carry the credentials: a redirect within the same host
    // and port does not strip them.
    ASSERT_EQ(server.requests().size(), 2);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("Authorization"), "Bearer secret-token") << request.path.toStdString();
        EXPECT_EQ(request.header("X-Api-Key"), "key") << request.path.toStdString();
    }
    // Must be an ASSERT, because first() below needs a non-empty list.
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_FALSE(other.requests().first().header("Authorization"));
    EXPECT_FALSE(other.requests().first().header("X-Api-Key"));
}

TEST_F(HttpClientTest, AnUploadAnsweredWithARedirectFailsAndIsNeverResent) {
    // The target really exists, so a client that followed the redirect would get an answer and end
    // at ADD_FAILURE instead of failing for some other reason.
    server.serve("/elsewhere", "{}", "application/json");
    // 307 and 308 are included although HTTP lets a client repeat the method and body for them;
    // here they fail like the rest.
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const QString path = QStringLiteral("/upload-%1").arg(status);
        server.route(path, [status](const QHttpServerRequest&) { return redirectTo(status, "/elsewhere"); });
        try {
            awaitTask(
                httpSend(manager, HttpMethod::post, QUrl(server.url() + path), "{\"x\":1}", withSecrets()));
            // ADD_FAILURE lets the loop go on to the next status, where FAIL would leave the test.
            ADD_FAILURE() << "the upload counted as sent";
        } catch (const HttpClientError& error) {
            EXPECT_EQ(error.httpKind(), HttpErrorKind::badResponse);
            EXPECT_EQ(error.statusCode(), status);
            EXPECT_TRUE(error.message().contains(QString::number(status))) << error.message().toStdString();
        }
    }
    // The log covers all five uploads. A redirect turned into a GET, as is usual for 303, would
    // show up here by its method and its path.
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.method, "POST") << request.path.toStdString();
        EXPECT_NE(request.path, "/elsewhere");
    }
}

TEST_F(HttpClientTest, RedirectLoopsEnd) {
    server.route("/loop", [](const QHttpServerRequest&) { return redirectTo(302, "/loop"); });
    HttpRequestOptions options = withSecrets();
    options.maxRedirects = 3;
    EXPECT_THROW(awaitTask(httpGet(manager, QUrl(server.url() + "/loop"), options)), HttpClientError);
    // The first request plus three followed redirects makes four; the redirect in the fourth
    // answer is the one refused.
    EXPECT_EQ(server.requests().size(), 4);
}

// The cap holds while bytes arrive: a large body is never buffered whole,
// and a length announced past the cap is refused before any of it is read.
TEST(HttpClientLimits, BodiesAreCappedWhileTheyArrive) {
    QNetworkAccessManager manager;
    const QByteArray body(8 * 1024 * 1024, 'x');
    struct Case {
        const char* name;
        bool sendLength;
        int intervalMs;
        qint64 sentAtMost;
    };
    // Without a length the client has to count: the cap of 256 KiB is four chunks of 64 KiB, so
    // the fifth passes it. The bound of 4 MiB leaves room for data already in socket buffers. With
    // a length the header alone decides, so not one body byte may have been sent.
    const Case cases[] = {
        {"no length given", false, 1, body.size() / 2},
        {"length announced", true, 2000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TricklingHttpServer trickle;
        trickle.setScript(
            {.body = body, .sendLength = c.sendLength, .chunkSize = 64 * 1024, .intervalMs = c.intervalMs});
        HttpRequestOptions options;
        options.maxBodySize = 256 * 1024;
        EXPECT_THROW(awaitTask(httpGet(manager, QUrl(trickle.url() + "/big"), options)), HttpBodyTooLarge);
        EXPECT_LE(trickle.bodyBytesSent(), c.sentAtMost);
    }
}

// A sink that fills up like a disk: the write that reaches the end is cut
// short without a reason, as the system does; the next one fails with it.
class FillingSink : public QIODevice {
public:
    // Opens itself, because QIODevice refuses writes to a device that is not open.
    explicit FillingSink(qint64 room) : _room(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override {
        if (_room == 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        // Taking at most what is left keeps _room from going below zero. The call that uses up the
        // room returns a short count and sets no error string; that happens only on the next call.
        const qint64 taken = std::min(length, _room);
        _room -= taken;
        return taken;
    }

private:
    qint64 _room;
};

TEST(HttpClientSink, AFullSinkFailsWithTheSystemsReason) {
    QNetworkAccessManager manager;
    TricklingHttpServer trickle;
    trickle.setScript(
        {.body = QByteArray(256 * 1024, 'x'), .sendLength = true, .chunkSize = 64 * 1024, .intervalMs = 1});
    // 102407 bytes of room for a body of 262144. If the chunks arrive whole, the first 65536 fit
    // and leave 36871, so the second is cut in the middle.
    FillingSink sink(100 * 1024 + 7);
    HttpRequestOptions options;
    options.sink = &sink;
    try {
        awaitTask(httpGet(manager, QUrl(trickle.url() + "/file"), options));
        FAIL() << "a full sink went unnoticed";
    } catch (const QmError& error) {
        // The sink gives this reason only on the write after the short one, so the client has to
        // try the remainder again; stopping at the short count would leave it without the cause.
        EXPECT_EQ(error.message(), QStringLiteral("Cannot write downloaded data: No space left on device"));
    }
}

TEST(HttpClientLimits, ATricklingServerCannotHoldARequestPastTheTotalLimit) {
    QNetworkAccessManager manager;
    TricklingHttpServer trickle;
    // One byte every 20 ms would take about 2000 seconds for the whole body, and only some 15
    // bytes fit into the 300 ms allowed below.
    trickle.setScript({.body = QByteArray(100000, 'x'), .chunkSize = 1, .intervalMs = 20});
    HttpRequestOptions options;
    options.receiveTimeout = 5s;  // never silent that long
    options.totalTimeout = 300ms;
    try {
        awaitTask(httpGet(manager, QUrl(trickle.url() + "/slow"), options));
        ADD_FAILURE() << "the trickle was waited for";
    } catch (const HttpClientError& error) {
        // The total limit shares its kind with the silence limit, so only the message tells the
        // two apart.
        EXPECT_EQ(error.httpKind(), HttpErrorKind::receiveTimeout);
        EXPECT_TRUE(error.message().contains("complete answer")) << error.message().toStdString();
    }
    EXPECT_LT(trickle.bodyBytesSent(), 100000);
}

// Each failure Qt reports lands in the kind its callers tell apart.
TEST(HttpClientErrors, TransportFailuresBecomeTheirKinds) {
    // Flattens exception type, HTTP kind and socket flag into one value, so each row of the table
    // needs a single expectation.
    enum class Kind { protocol, socket, timeout, refused, closed, other };
    const struct {
        QNetworkReply::NetworkError code;
        Kind kind;
    } cases[] = {
        {QNetworkReply::ProtocolFailure, Kind::protocol},
        {QNetworkReply::ProtocolUnknownError, Kind::protocol},
        {QNetworkReply::ProtocolInvalidOperationError, Kind::protocol},
        {QNetworkReply::TemporaryNetworkFailureError, Kind::socket},
        {QNetworkReply::NetworkSessionFailedError, Kind::socket},
        {QNetworkReply::UnknownNetworkError, Kind::socket},
        {QNetworkReply::TimeoutError, Kind::timeout},
        {QNetworkReply::ConnectionRefusedError, Kind::refused},
        {QNetworkReply::HostNotFoundError, Kind::refused},
        {QNetworkReply::RemoteHostClosedError, Kind::closed},
        {QNetworkReply::ContentNotFoundError, Kind::other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        Kind kind = Kind::other;
        QString message;
        try {
            // The mapping returns the exception without throwing it; rethrowing is how its real
            // type can be told.
            std::rethrow_exception(httpErrorOf(c.code, QStringLiteral("what Qt said")));
        } catch (const HttpProtocolError& error) {
            kind = Kind::protocol;
            message = error.message();
        } catch (const SocketError& error) {
            kind = Kind::socket;
            message = error.message();
        } catch (const HttpClientError& error) {
            // Here kind stays other unless a branch below matches. ContentNotFoundError must match
            // none of them, while RemoteHostClosedError must be neither a connection timeout nor a
            // connection error and still name a socket as its cause.
            message = error.message();
            if (error.httpKind() == HttpErrorKind::connectionTimeout) {
                kind = Kind::timeout;
            } else if (error.httpKind() == HttpErrorKind::connectionError) {
                kind = Kind::refused;
            } else if (error.causedBySocket()) {
                kind = Kind::closed;
            }
        }
        EXPECT_EQ(kind, c.kind);
        // Whatever the kind, Qt's own text must remain in the message.
        EXPECT_TRUE(message.contains(QStringLiteral("what Qt said"))) << message.toStdString();
    }
}

}  // namespace
}  // namespace qm
