/*
 * The tests check how UpdateService turns a server's answer into an UpdateCheckResult. The helper
 * check() builds a service for a base address and awaits checkUpdate, which requests "/check"
 * below that address. A usable answer is compared with the current version, while a failure
 * becomes a readable errorMessage with no update info. The last test calls friendlyErrorMessage
 * directly for errors that are awkward to provoke over a connection.
 */
#include "core/update/UpdateService.h"

#include <gtest/gtest.h>

#include "common/QmError.h"
#include "core/net/HttpClient.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "support/UpdateTestSupport.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::TestHttpServer;
using testing::TricklingHttpServer;

const QString source = QStringLiteral("UpdateService");

// Builds a new service for each call, so no state passes between checks. The service is a local,
// which works because awaitTask delivers the result before the function returns. The one timeout
// fills both timeout settings.
UpdateCheckResult check(const QString& server, const QString& current = "1.2.0",
                        std::chrono::milliseconds timeout = 30s) {
    UpdateService service(server, std::make_shared<testing::FixedPackageInfo>(current), {timeout, timeout});
    return awaitTask(service.checkUpdate());
}

QByteArray body(const nlohmann::ordered_json& json) {
    return QByteArray::fromStdString(json.dump());
}

// 1.10.0 against 1.2.0 shows that the parts are compared as numbers: as plain text, "1.10.0" would
// sort before "1.2.0" and the update would be missed.
TEST(UpdateServiceTest, NewerServerVersionIsAnUpdateAndTheRequestCarriesTheHeaders) {
    TestHttpServer server;
    server.serve("/v1/update/check", body(testing::updateJson("1.10.0")), "application/json");
    testing::LogCapture logs;
    const UpdateCheckResult result = check(server.url() + "/v1/update");
    EXPECT_TRUE(result.hasUpdate);
    ASSERT_TRUE(result.updateInfo);
    EXPECT_EQ(result.updateInfo->versionText, "1.10.0");
    EXPECT_EQ(result.updateInfo->changelog, "修复若干问题");
    EXPECT_EQ(result.currentVersion.toString(), "1.2.0");
    EXPECT_FALSE(result.errorMessage);

    // Must hold before first() is called, which needs a non-empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("X-App-Version"), QByteArray("1.2.0"));
    EXPECT_EQ(request.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(request.header("X-Platform"), UpdateService::platformName().toUtf8());
    EXPECT_EQ(request.header("X-Architecture"), UpdateService::architectureName().toUtf8());
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
    // The checks above compare the headers with the service's own functions and would accept
    // whatever those return. On this platform the literal values are pinned as well.
    EXPECT_EQ(request.header("X-Platform"), QByteArray("linux"));
    EXPECT_EQ(request.header("X-Architecture"), QByteArray("x64"));
#endif
    EXPECT_TRUE(logs.contains(source, "INFO 收到更新信息: 1.10.0"));
}

// A pre-release ranks below the release with the same numbers, so 1.2.0-beta is older than 1.2.0.
// The parsed info is returned all the same, and callers must go by hasUpdate rather than by the
// presence of updateInfo.
TEST(UpdateServiceTest, PreReleaseOfTheSameVersionIsNotNewerButKeepsTheInfo) {
    TestHttpServer server;
    server.serve("/check", body(testing::updateJson("1.2.0-beta")), "application/json");
    const UpdateCheckResult result = check(server.url());
    EXPECT_FALSE(result.hasUpdate);
    ASSERT_TRUE(result.updateInfo);
    EXPECT_EQ(result.updateInfo->version.preRelease, "beta");
}

TEST(UpdateServiceTest, NoContentMeansUpToDate) {
    TestHttpServer server;
    // 204 with no body is a regular answer, so neither info nor an error may be set.
    server.serve("/check", {}, {}, 204);
    testing::LogCapture logs;
    const UpdateCheckResult result = check(server.url());
    EXPECT_FALSE(result.hasUpdate);
    EXPECT_FALSE(result.updateInfo);
    EXPECT_FALSE(result.errorMessage);
    EXPECT_TRUE(logs.contains(source, "INFO 当前已是最新版本"));
}

// An unset server counts as "nothing to check" and not as an error; the current version is still
// filled in.
TEST(UpdateServiceTest, EmptyServerMakesNoRequest) {
    testing::LogCapture logs;
    const UpdateCheckResult result = check(QString());
    EXPECT_FALSE(result.hasUpdate);
    EXPECT_FALSE(result.errorMessage);
    EXPECT_EQ(result.currentVersion.toString(), "1.2.0");
    EXPECT_EQ(logs.lines(source).last(), "INFO 更新服务器未配置，跳过更新检查");
}

TEST(UpdateServiceTest, FailuresBecomeFriendlyTexts) {
    // Three broken documents follow. A missing key ends as a TypeError text, while a date or
    // version that is present but can't be parsed ends as the data format text.
    auto withoutChangelog = testing::updateJson("2.0.0");
    withoutChangelog.erase("changelog");
    auto badDate = testing::updateJson("2.0.0");
    badDate["releaseDate"] = "soon";
    auto badVersion = testing::updateJson("two");

    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString expected;  // prefix
    };
    // 202 is a success status but not one the service accepts, so it falls to the general text.
    // The garbage row passes its length of 8 because the first byte is NUL and would otherwise end
    // the string. "[1,2,3]" is valid JSON with the wrong root type, hence TypeError and not the
    // format text. The 300 nested brackets are balanced, so their depth is what gets them refused.
    const Case cases[] = {
        {"404", 404, "nope", "更新服务不可用 (HTTP 404)：服务器地址可能未配置或不存在"},
        {"503", 503, "", "服务暂时不可用 (HTTP 503)：服务器维护中，请稍后重试"},
        {"502", 502, "", "服务暂时不可用 (HTTP 502)：服务器维护中，请稍后重试"},
        {"500", 500, "", "服务器内部错误 (HTTP 500)：更新服务器出现故障"},
        {"418", 418, "", "服务器返回错误 (HTTP 418)："},
        {"202", 202, "", "检查更新时发生错误：Exception: 检查更新失败: HTTP 202"},
        {"no changelog", 200, body(withoutChangelog), "检查更新时发生错误：TypeError: "},
        {"bad date", 200, body(badDate), "数据格式错误：服务器返回的数据格式不正确"},
        {"bad version", 200, body(badVersion), "数据格式错误：服务器返回的数据格式不正确"},
        {"garbage", 200, QByteArray("\x00\xff<html>", 8), "数据格式错误：服务器返回的数据格式不正确"},
        {"json list", 200, "[1,2,3]", "检查更新时发生错误：TypeError: "},
        {"huge", 200, QByteArray(UpdateService::maxResponseSize + 10, 'x'),
         "数据格式错误：服务器返回的数据格式不正确"},
        // Refused before anything is built from it.
        {"nested past 256 levels", 200, QByteArray(300, '[') + QByteArray(300, ']'),
         "数据格式错误：服务器返回的数据格式不正确"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.serve("/check", c.body, "application/json", c.status);
        testing::LogCapture logs;
        const UpdateCheckResult result = check(server.url());
        EXPECT_FALSE(result.hasUpdate);
        EXPECT_FALSE(result.updateInfo);
        EXPECT_EQ(result.currentVersion.toString(), "1.2.0");
        ASSERT_TRUE(result.errorMessage);
        // Compares the beginning only, since some texts go on with details of the underlying
        // error.
        EXPECT_TRUE(result.errorMessage->startsWith(c.expected)) << result.errorMessage->toStdString();
        EXPECT_TRUE(logs.contains(source, "ERROR 检查更新失败\n错误: "));
    }
}

TEST(UpdateServiceTest, TransportFailuresBecomeFriendlyTexts) {
    TricklingHttpServer silent;
    // The headers are held back for 5000 ms and the check waits 300 ms, so the timeout comes
    // first.
    silent.setScript({.body = "{}", .headerDelayMs = 5000});
    EXPECT_EQ(check(silent.url(), "1.2.0", 300ms).errorMessage, "连接超时：服务器响应时间过长，请稍后重试");

    TricklingHttpServer dropping;
    dropping.setScript({.dropBeforeHeaders = true});
    EXPECT_EQ(check(dropping.url()).errorMessage, "网络连接失败：请检查网络连接或服务器地址");

    quint16 closedPort = 0;
    {
        // Listening on port 0 lets the system pick a free port. The probe closes at the end of the
        // block, so the number then belongs to a port where nothing should be listening and the
        // connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    EXPECT_EQ(check(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)).errorMessage,
              "网络连接失败：无法连接到更新服务器，请检查网络连接");
}

TEST(UpdateServiceTest, FriendlyTextOfOtherErrors) {
    // A cancelled request drops the error's own message "x", whereas the kinds below append theirs
    // after a fixed prefix.
    EXPECT_EQ(UpdateService::friendlyErrorMessage(HttpClientError(HttpErrorKind::cancel, "x")), "请求已取消");
    EXPECT_EQ(UpdateService::friendlyErrorMessage(HttpClientError(HttpErrorKind::badCertificate, "bad cert")),
              "请求失败：bad cert");
    EXPECT_EQ(UpdateService::friendlyErrorMessage(HttpClientError(HttpErrorKind::unknown, "odd")),
              "网络错误：odd");
    EXPECT_EQ(UpdateService::friendlyErrorMessage(SocketError("network is down")),
              "网络连接失败：无法访问更新服务器，请检查网络设置");
    EXPECT_EQ(UpdateService::friendlyErrorMessage(HttpProtocolError("bad status line")),
              "HTTP错误：bad status line");
    EXPECT_EQ(UpdateService::friendlyErrorMessage(QmError::state("gone")),
              "检查更新时发生错误：Bad state: gone");
}

}  // namespace
}  // namespace qm
