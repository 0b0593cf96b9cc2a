/*
 * Serves configuration files from a local HTTP server and checks whether ConfigUpdater applies
 * them. The fixture's service keeps its file in a temporary directory, and the updater writes
 * through that service, so one result can be checked in three places: the service's state, the
 * file's bytes and the captured log. Every test starts from stored defaults at version 1.0.0.
 */
#include "core/config/ConfigUpdater.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/config/ConfigService.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

const QString source = QStringLiteral("ConfigUpdater");

// Builds the body from the defaults, so it differs from the local file just in version and
// max_connections. The searched texts must match toYamlString() exactly, because replace() does
// nothing when it finds no match.
QByteArray serverFile(const QString& version, qint64 maxConnections = 7) {
    AppConfig config;
    config.networkMaxConnections = maxConnections;
    QString text = config.toYamlString();
    if (version.isEmpty()) {
        text.replace("app:\n  name: \"Quillmere\"\n  version: \"1.0.0\"\n", "");
    } else {
        text.replace("version: \"1.0.0\"", "version: \"" + version + "\"");
    }
    return text.toUtf8();
}

class ConfigUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override { awaitTask(service.updateConfig(AppConfig{})); }
    QByteArray localFile() const {
        QFile file(*service.configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool update(const QString& path = "/config.yaml") {
        return awaitTask(updater.updateConfigFromServer(server.url() + path));
    }

    // Declaration order matters: the directory must exist before the service takes its path, and
    // the service before the updater.
    QTemporaryDir documents;
    ConfigService service{documents.path()};
    ConfigUpdater updater{service, 5s};
    testing::TestHttpServer server;
};

TEST_F(ConfigUpdaterTest, AnyOtherVersionReplacesTheLocalFile) {
    // 0.9.0 is older than the local 1.0.0 and is still applied: versions are compared for
    // difference, not order. A missing version is logged as 0.0.0.
    for (const QString& version : {QStringLiteral("2.0.0"), QStringLiteral("0.9.0"), QString()}) {
        SCOPED_TRACE(version.toStdString());
        // Back to the defaults, or the 7 left by the previous round would hide an update that did
        // nothing.
        awaitTask(service.updateConfig(AppConfig{}));
        server.serve("/config.yaml", serverFile(version), "text/plain; charset=utf-8");
        testing::LogCapture logs;
        EXPECT_TRUE(update());
        EXPECT_EQ(service.currentConfig().networkMaxConnections, 7);
        const QString shown = version.isEmpty() ? "0.0.0" : version;
        EXPECT_TRUE(logs.contains(source, "INFO 发现新配置版本: 1.0.0 -> " + shown));
        EXPECT_EQ(logs.lines(source).last(), "INFO 配置更新成功");
        EXPECT_TRUE(localFile().contains("  version: \"1.0.0\"\n"));
        EXPECT_TRUE(localFile().contains("  max_connections: 7\n"));
    }
}

TEST_F(ConfigUpdaterTest, SameVersionIsNotApplied) {
    server.serve("/config.yaml", serverFile("1.0.0"), "application/x-yaml");
    testing::LogCapture logs;
    EXPECT_FALSE(update());
    EXPECT_EQ(service.currentConfig(), AppConfig{});
    EXPECT_EQ(logs.lines(source).last(), "INFO 配置版本相同，无需更新: 1.0.0");
}

TEST_F(ConfigUpdaterTest, BadAnswersChangeNothing) {
    QByteArray noNetwork = serverFile("2.0.0");
    noNetwork.truncate(noNetwork.indexOf("\nnetwork:"));
    struct Case {
        const char* name;
        int status;
        QByteArray contentType;
        QByteArray body;
        QString line;
    };
    // 201 is refused although it is a success code. The garbage body needs an explicit length
    // because it begins with a NUL byte.
    const Case cases[] = {
        {"404", 404, "text/plain", "missing", "ERROR 更新配置失败"},
        {"201", 201, "text/plain", serverFile("2.0.0"), "ERROR 下载配置文件失败: HTTP 201"},
        {"json", 200, "application/json", serverFile("2.0.0"), "ERROR 更新配置失败"},
        {"wrong shape", 200, "text/plain", noNetwork, "ERROR 更新配置失败"},
        {"list", 200, "text/plain", "- 1\n- 2\n", "ERROR 更新配置失败"},
        {"garbage", 200, "text/plain", QByteArray("\x00\xff\xfe{{{", 7), "ERROR 更新配置失败"},
        {"quoted int", 200, "text/plain",
         serverFile("2.0.0").replace("max_connections: 7", "max_connections: \"7\""), "ERROR 更新配置失败"},
        {"huge", 200, "text/plain", QByteArray(ConfigUpdater::maxFileSize + 1, '#'), "ERROR 更新配置失败"},
    };
    // Taken once, so a change made by one case also shows in those after it.
    const QByteArray before = localFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.serve("/config.yaml", c.body, c.contentType, c.status);
        testing::LogCapture logs;
        EXPECT_FALSE(update());
        EXPECT_TRUE(logs.lines(source).last().startsWith(c.line)) << logs.lines(source).last().toStdString();
        EXPECT_EQ(service.currentConfig(), AppConfig{});
        EXPECT_EQ(localFile(), before);
    }
}

}  // namespace
}  // namespace qm
