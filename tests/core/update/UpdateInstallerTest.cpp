/*
 * The tests drive UpdateInstaller with a real file on disk, a local HTTP server for the
 * configuration and a recording opener in place of the system's. installUpdate first verifies the
 * file against the UpdateInfo, then tries to refresh the configuration, and finally hands the path
 * to the opener. A failed verification or a refusal by the opener makes the result false, while
 * trouble with the configuration does not. Log lines are compared because they show which step was
 * reached.
 */
#include "core/update/UpdateInstaller.h"

#include <gtest/gtest.h>

#include <QSemaphore>
#include <QThreadPool>

#include <QFile>
#include <QTemporaryDir>

#include "common/QmError.h"
#include "core/config/ConfigService.h"
#include "platform/FileOpener.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "support/UpdateTestSupport.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

const QString source = QStringLiteral("UpdateInstaller");

class UpdateInstallerTest : public ::testing::Test {
protected:
    // Leaves a file whose size and MD5 both match info, so a test can break one property at a
    // time. Closing the file flushes the bytes before the installer reads them.
    void SetUp() override {
        QFile file(installerPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        info = UpdateInfo::fromJson(testing::updateJson("2.0.0", "http://x/setup.exe", content.size()));
        info.md5Checksum = testing::md5Hex(content);
    }
    QString installerPath() const { return temp.filePath("setup.exe"); }
    AppConfig configWithServer(const QString& server) {
        AppConfig config;
        config.updateServer = server;
        return config;
    }

    // Members are built in this order and destroyed in reverse. config needs the path from temp,
    // and installer takes both opener and config, so installer has to stay last.
    QTemporaryDir temp;
    QByteArray content = "MZ installer bytes";
    UpdateInfo info;
    testing::TestHttpServer server;
    ConfigService config{temp.filePath("docs")};
    // The fixture keeps its own shared pointer so that tests can change the answer and read the
    // opened paths after the installer has been given the opener.
    std::shared_ptr<testing::RecordingOpener> opener = std::make_shared<testing::RecordingOpener>();
    UpdateInstaller installer{opener, config, 5s};
};

TEST_F(UpdateInstallerTest, RefreshesTheConfigurationThenOpensTheFile) {
    AppConfig offered = configWithServer(server.url() + "/v1/update");
    offered.networkMaxConnections = 3;
    QString text = offered.toYamlString();
    // Raises the version in the served text above the 1.0.0 it was written with. If toYamlString
    // formatted that line differently, nothing would be replaced and the served file would offer
    // no newer version.
    text.replace("version: \"1.0.0\"", "version: \"1.1.0\"");
    server.serve("/v1/config/app_config.yaml", text.toUtf8(), "text/yaml");
    // Stores the server address first, because the installer derives the configuration address
    // from it: /v1/update becomes /v1/config/app_config.yaml.
    awaitTask(config.updateConfig(configWithServer(server.url() + "/v1/update")));

    testing::LogCapture logs;
    EXPECT_TRUE(awaitTask(installer.installUpdate(installerPath(), info)));
    EXPECT_EQ(opener->opened, QStringList{installerPath()});
    // The local configuration was stored without this value being set, so the 3 shows that the
    // served file was applied.
    EXPECT_EQ(config.currentConfig().networkMaxConnections, 3);
    // Comparing the whole list also fixes the order: the configuration is refreshed before the
    // setup program starts.
    EXPECT_EQ(logs.lines(source),
              (QStringList{"INFO 开始安装更新: " + installerPath(),
                           "INFO 检查配置更新: " + server.url() + "/v1/config/app_config.yaml",
                           "INFO 应用配置已自动更新", "INFO 安装 Windows 更新", "INFO 成功启动安装程序"}));
}

TEST_F(UpdateInstallerTest, ConfigurationTroubleDoesNotStopTheInstall) {
    awaitTask(config.updateConfig(configWithServer(server.url())));  // no /v1/update: asked as is, 404
    testing::LogCapture logs;
    // The 404 ends in an info line, and the install carries on to success.
    EXPECT_TRUE(awaitTask(installer.installUpdate(installerPath(), info)));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path, "/");
    EXPECT_TRUE(logs.contains(source, "INFO 配置无需更新或更新失败"));
}

TEST_F(UpdateInstallerTest, RefusesMissingOrUnverifiedFiles) {
    UpdateInfo swapped = info;
    swapped.md5Checksum = testing::md5Hex("something else");
    UpdateInfo unchecked = info;
    unchecked.md5Checksum.reset();
    // The MD5 stays correct here, so the size, off by one byte, is the sole reason for refusal.
    UpdateInfo wrongSize = info;
    wrongSize.fileSize = content.size() + 1;
    struct Case {
        const char* name;
        QString path;
        UpdateInfo info;
        QString line;
    };
    // A missing file has its own log line. A wrong hash, an absent hash and a wrong size share
    // one, so an absent checksum counts as a failed check and not as permission.
    const Case cases[] = {
        {"vanished", temp.filePath("gone.exe"), info, "ERROR 更新文件不存在: " + temp.filePath("gone.exe")},
        {"swapped", installerPath(), swapped, "ERROR 安装文件校验失败，拒绝安装: " + installerPath()},
        {"unchecked", installerPath(), unchecked, "ERROR 安装文件校验失败，拒绝安装: " + installerPath()},
        {"wrong size", installerPath(), wrongSize, "ERROR 安装文件校验失败，拒绝安装: " + installerPath()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture logs;
        EXPECT_FALSE(awaitTask(installer.installUpdate(c.path, c.info)));
        EXPECT_TRUE(logs.contains(source, c.line));
    }
    EXPECT_TRUE(opener->opened.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

// Hashing a large installer must not freeze the window: the check runs on a
// worker, so the call hands back a pending task even when the file is refused
// before any network step.
TEST_F(UpdateInstallerTest, ChecksumIsComputedOffTheCallingThread) {
    UpdateInfo swapped = info;
    swapped.md5Checksum = testing::md5Hex("something else");
    // Every worker busy until the call has returned: a hash done inside the
    // call would finish it anyway, one done on a worker cannot have started.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    static QSemaphore gate;  // outlives a worker that is late to take its permit
    for (int i = 0; i < workers; ++i) {
        // Each job takes one permit and gives up after five seconds, so the pool frees itself even
        // if the call below should block and the release come late.
        pool->start([] { gate.tryAcquire(1, 5000); });
    }
    QCoro::Task<bool> install = installer.installUpdate(installerPath(), swapped);
    // With each worker held, the task can't have finished unless the hash ran inside the call.
    EXPECT_FALSE(install.isReady());
    // Releases one permit per blocked job; fewer would leave some workers waiting for their
    // timeout and could delay the hash.
    gate.release(workers);
    EXPECT_FALSE(awaitTask(std::move(install)));
    EXPECT_TRUE(opener->opened.isEmpty());
}

TEST_F(UpdateInstallerTest, SystemRefusalIsReported) {
    opener->answer = {false, "no association"};
    testing::LogCapture logs;
    EXPECT_FALSE(awaitTask(installer.installUpdate(installerPath(), info)));
    EXPECT_TRUE(logs.contains(source, "ERROR 启动安装程序失败: no association"));

    // This failure takes another path and logs another line, yet the caller still just receives
    // false.
    opener->raise = true;
    EXPECT_FALSE(awaitTask(installer.installUpdate(installerPath(), info)));
    EXPECT_TRUE(logs.contains(source, "ERROR Windows 更新安装失败"));
}

}  // namespace
}  // namespace qm
