#include <gtest/gtest.h>

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <chrono>
#include <memory>

#include "support/AwaitTask.h"
#include "support/TestHttpServer.h"

// The coroutines awaited here live inside Debian's QCoro libraries, built by
// another compiler than this program. Frames that the two compilers laid out
// differently would crash or corrupt the heap in these tests, which the
// sanitizer build runs as well.
namespace qm {
namespace {

using testing::awaitTask;
using testing::TestHttpServer;

// Many rounds, so a frame freed twice or written past its end shows.
constexpr int rounds = 50;

QCoro::Task<int> countTimeouts() {
    QTimer timer;
    timer.setSingleShot(true);
    int fired = 0;
    for (int i = 0; i < rounds; ++i) {
        timer.start(std::chrono::milliseconds(1));
        // The wrapper outlives the task: the library's coroutine keeps a pointer to it.
        const auto awaitable = qCoro(timer);
        QCoro::Task<> waiting = awaitable.waitForTimeout();
        co_await waiting;
        ++fired;
    }
    co_return fired;
}

TEST(LibraryCoroutines, TimerWaitsFromTheLibraryResumeHere) { EXPECT_EQ(awaitTask(countTimeouts()), rounds); }

QCoro::Task<QByteArray> fetch(QNetworkAccessManager* network, QString url) {
    std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(QUrl(url))));
    auto awaitable = qCoro(reply.get());
    QCoro::Task<bool> finishing = awaitable.waitForFinished(std::chrono::seconds(30));
    const bool finished = co_await finishing;
    if (!finished || reply->error() != QNetworkReply::NoError) {
        co_return QByteArray("failed: ") + reply->errorString().toUtf8();
    }
    QCoro::Task<QByteArray> reading = awaitable.readAll();
    const QByteArray body = co_await reading;
    co_return body;
}

QCoro::Task<int> fetchRepeatedly(QNetworkAccessManager* network, QString url, QByteArray expected) {
    int matching = 0;
    for (int i = 0; i < rounds; ++i) {
        QCoro::Task<QByteArray> fetching = fetch(network, url);
        const QByteArray body = co_await fetching;
        matching += body == expected ? 1 : 0;
    }
    co_return matching;
}

TEST(LibraryCoroutines, NetworkReplyWaitsFromTheLibraryResumeHere) {
    TestHttpServer server;
    const QByteArray body(4096, 'q');
    server.serve(QStringLiteral("/document"), body, "application/octet-stream");
    QNetworkAccessManager network;
    EXPECT_EQ(awaitTask(fetchRepeatedly(&network, server.url() + QStringLiteral("/document"), body)), rounds);
}

}  // namespace
}  // namespace qm
