/*
 * The tests run UpdateDownloader against a scripted local HTTP server and check the
 * DownloadResult, the progress reports, the log lines and the files left in the download
 * directory. Each fixture test builds an UpdateInfo for the server's address, awaits
 * downloadUpdate and then inspects what came back. The expected checksum and size are set apart
 * from the bytes that are served, which lets a case make them disagree. Two further tests call the
 * static helpers for file names and progress texts, without a server.
 */
#include "core/update/UpdateDownloader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "support/UpdateTestSupport.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::TricklingHttpServer;

const QString source = QStringLiteral("UpdateDownloader");

// The product gives a run of 256 distinct byte values, and the shifted index alters the pattern
// every 128 bytes so that neighbouring blocks differ. Byte 0 is 0 and byte 1 is 131, while byte
// 256 is 0 ^ 2 = 2 instead of 0 again. A lost or swapped block therefore changes the content.
QByteArray payload(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char((i * 131) ^ (i >> 7));
    }
    return bytes;
}

// The checksum comes from content but the size from fileSize, so a caller can announce a size that
// the content doesn't have, or 0 for no size check.
UpdateInfo infoFor(const QString& url, const QByteArray& content, qint64 fileSize) {
    UpdateInfo info = UpdateInfo::fromJson(testing::updateJson("2.0.0", url, fileSize));
    info.md5Checksum = testing::md5Hex(content).toUpper();  // case does not matter
    return info;
}

class UpdateDownloaderTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString directory() const { return temp.filePath("updates"); }
    // The initializer calls directory(), which reads temp, so temp has to stay declared above this
    // member.
    UpdateDownloader downloader{directory(), {5s, 5s}};
    // A directory that was never created lists as empty, so a refusal before any file is written
    // passes the same check as one that cleans up afterwards.
    QStringList files() const { return QDir(directory()).entryList(QDir::Files); }
};

TEST_F(UpdateDownloaderTest, DownloadsVerifiesAndReportsProgress) {
    const QByteArray content = payload(300000);
    TricklingHttpServer server;
    // 300000 bytes in chunks of 65536 make four full chunks and a last one of 37856, so the body
    // arrives in several pieces.
    server.setScript({.body = content, .chunkSize = 64 * 1024, .intervalMs = 5});
    QList<DownloadProgress> reports;
    testing::LogCapture logs;
    const DownloadResult result = awaitTask(downloader.downloadUpdate(
        infoFor(server.url() + "/releases/setup-2.0.0.exe?token=abc", content, content.size()),
        [&](const DownloadProgress& p) { reports.append(p); }));
    // Stops the test on failure, because filePath is an optional that is dereferenced below.
    ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
    EXPECT_EQ(result.fileName, "setup-2.0.0.exe");
    EXPECT_EQ(result.filePath, QDir(directory()).filePath("setup-2.0.0.exe"));
    QFile file(*result.filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), content);
    // The final name must be the sole entry, so a partial file under another visible name would
    // fail here.
    EXPECT_EQ(files(), QStringList{"setup-2.0.0.exe"});
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last().received, content.size());
    EXPECT_EQ(reports.last().total, content.size());
    EXPECT_DOUBLE_EQ(reports.last().progress, 1.0);
    EXPECT_TRUE(logs.contains(source, "INFO 开始下载更新: 2.0.0"));
    EXPECT_TRUE(logs.contains(source, "INFO 下载完成: " + *result.filePath));
}

TEST_F(UpdateDownloaderTest, WithoutLengthNoProgressIsReportedAndZeroSizeAcceptsAnyLength) {
    const QByteArray content = payload(5000);
    TricklingHttpServer server;
    // With no length sent and a fileSize of 0 there is no total to measure against, so the
    // callback must stay silent. The 5000 bytes are still accepted because their MD5 matches.
    server.setScript({.body = content, .sendLength = false, .chunkSize = 1000, .intervalMs = 2});
    int reports = 0;
    const DownloadResult result = awaitTask(downloader.downloadUpdate(
        infoFor(server.url() + "/a/b/tool.msi", content, 0), [&](const DownloadProgress&) { ++reports; }));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(reports, 0);
}

TEST_F(UpdateDownloaderTest, RefusedDownloadsLeaveNoFile) {
    const QByteArray content = payload(4000);
    // The address differs from the test server's. The expected error names the missing checksum
    // and not a failed connection, so the checksum has to be looked at before the network.
    UpdateInfo noChecksum = infoFor("http://127.0.0.1:1/setup.exe", content, content.size());
    noChecksum.md5Checksum.reset();
    UpdateInfo emptyChecksum = noChecksum;
    emptyChecksum.md5Checksum = "";

    struct Case {
        const char* name;
        TricklingHttpServer::Script script;
        // A function rather than a value, since the server and its address don't exist until the
        // loop creates them.
        std::function<UpdateInfo(const QString&)> info;
        QString error;
    };
    // The MD5 case serves 3999 correct bytes plus "!", again 4000 in total. The size check passes
    // and only the hash can refuse it: the real last byte is 0x42, the served one 0x21. The
    // doubled body is sent without a length, so its excess shows only in the bytes received.
    const Case cases[] = {
        {"fewer bytes than fileSize",
         {.body = content.left(3000)},
         [&](const QString& url) { return infoFor(url + "/setup.exe", content, content.size()); },
         "Exception: 下载失败：文件大小不匹配"},
        {"more bytes than fileSize",
         {.body = content + content, .sendLength = false},
         [&](const QString& url) { return infoFor(url + "/setup.exe", content, content.size()); },
         "Exception: 下载失败：文件大小不匹配"},
        {"md5 mismatch",
         {.body = payload(3999) + "!"},
         [&](const QString& url) { return infoFor(url + "/setup.exe", content, content.size()); },
         "Exception: 下载失败：文件校验失败，MD5 与更新信息不一致"},
        {"no checksum",
         {.body = content},
         [&](const QString&) { return noChecksum; },
         "Exception: 下载失败：更新信息缺少MD5校验值，无法验证安装文件"},
        {"empty checksum",
         {.body = content},
         [&](const QString&) { return emptyChecksum; },
         "Exception: 下载失败：更新信息缺少MD5校验值，无法验证安装文件"},
        {"no file name",
         {.body = content},
         [&](const QString& url) { return infoFor(url + "/", content, 0); },
         "Exception: 下载失败：下载地址不包含有效的文件名"},
        {"server error",
         {.status = 404, .body = "missing"},
         [&](const QString& url) { return infoFor(url + "/setup.exe", content, 0); },
         "Exception: "},
    };
    // One downloader serves all the cases, so each failure must also leave it ready for the next
    // download.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TricklingHttpServer server;
        server.setScript(c.script);
        testing::LogCapture logs;
        const DownloadResult result = awaitTask(downloader.downloadUpdate(c.info(server.url())));
        EXPECT_FALSE(result.success);
        EXPECT_FALSE(result.filePath);
        ASSERT_TRUE(result.error);
        EXPECT_TRUE(result.error->startsWith(c.error)) << result.error->toStdString();
        EXPECT_TRUE(logs.contains(source, "ERROR 下载失败"));
        EXPECT_TRUE(files().isEmpty()) << files().join(",").toStdString();
    }
}

TEST_F(UpdateDownloaderTest, CancelAfterSomeProgress) {
    const QByteArray content = payload(200000);
    TricklingHttpServer server;
    // 2000 bytes every 20 ms would take about two seconds for the whole body, which leaves ample
    // time to cancel from the callback once 6000 bytes are in.
    server.setScript({.body = content, .chunkSize = 2000, .intervalMs = 20});
    testing::LogCapture logs;
    bool cancelled = false;
    const DownloadResult result = awaitTask(downloader.downloadUpdate(
        infoFor(server.url() + "/setup.exe", content, content.size()), [&](const DownloadProgress& p) {
            // The flag keeps a later report from cancelling a second time. The call is made from
            // inside the progress callback, so cancelDownload must work while a download is
            // reporting.
            if (p.received >= 6000 && !cancelled) {
                cancelled = true;
                downloader.cancelDownload();
            }
        }));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, "下载已取消");
    EXPECT_TRUE(logs.contains(source, "INFO 下载已取消"));
    // Shows that the transfer itself stopped, and not just that its result was discarded.
    EXPECT_LT(server.bodyBytesSent(), content.size());
    EXPECT_TRUE(files().isEmpty());
    downloader.cancelDownload();  // nothing running: no effect
}

TEST(UpdateDownloaderNames, SafeBaseNames) {
    struct Case {
        const char* url;
        const char* name;
    };
    // Encoded separators become underscores: "..%2F..%2Fevil.exe" reads as "../../evil.exe" and
    // ends as ".._.._evil.exe", a single name that can't climb out of the directory. Slashes in
    // the query don't count as path separators. A last segment of ".." or nothing gives an empty
    // name.
    const Case cases[] = {
        {"https://h/releases/setup-2.0.0.exe", "setup-2.0.0.exe"},
        {"https://h/dl/setup.exe?sig=abc&x=/etc/passwd", "setup.exe"},
        {"https://h/dl/..%2F..%2Fevil.exe", ".._.._evil.exe"},
        {"https://h/dl/a%5Cb.exe", "a_b.exe"},
        {"https://h/dl/..", ""},
        {"https://h/", ""},
        {"https://h/dl/setup.exe#frag", "setup.exe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateDownloader::safeFileName(c.url), QString::fromUtf8(c.name)) << c.url;
    }
}

TEST(UpdateDownloaderNames, ProgressTexts) {
    struct Case {
        qint64 received;
        qint64 total;
        int ms;
        const char* speed;
        const char* remaining;
    };
    // Minutes are rounded up: 3 MiB in 2 s is 1.5 MB/s, the remaining 297 MiB need 198 s, and 3.3
    // minutes show as 4. The last two rows sit on either side of the switch from seconds to
    // minutes, with 60 s and 59 s left. Zero bytes received give no speed to divide by, hence the
    // placeholder text.
    const Case cases[] = {
        {0, 1000, 500, "0.0 KB/s", "计算中..."},
        {512 * 1024, 1024 * 1024, 1000, "512.0 KB/s", "1 秒"},
        {3 * 1024 * 1024, 300 * 1024 * 1024, 2000, "1.5 MB/s", "4 分钟"},
        {1024, 60 * 1024 + 1024, 1000, "1.0 KB/s", "1 分钟"},
        {1024, 59 * 1024 + 1024, 1000, "1.0 KB/s", "59 秒"},
    };
    for (const auto& c : cases) {
        const DownloadProgress p =
            DownloadProgress::measure(c.received, c.total, std::chrono::milliseconds(c.ms));
        EXPECT_EQ(p.speed, QString::fromUtf8(c.speed)) << c.received;
        EXPECT_EQ(p.remainingTime, QString::fromUtf8(c.remaining)) << c.received;
    }
    // A default object has its own start values; its speed text is "0 KB/s", not the "0.0 KB/s"
    // that measure gives for zero bytes.
    const DownloadProgress initial;
    EXPECT_EQ(initial.total, 100);
    EXPECT_EQ(initial.speed, "0 KB/s");
}

}  // namespace
}  // namespace qm
