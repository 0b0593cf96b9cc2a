/*
 * Runs ConfigService against a temporary documents directory and checks the loaded values, the
 * files left on disk and the captured log lines. When the local file is missing, loading goes on
 * to the old location and then to the packaged asset, with built-in defaults if the asset cannot
 * be parsed. A configuration taken from the asset is also saved to the local path, so the outcome
 * depends on whether that directory exists. Call order matters too: a save before a load goes to
 * the old location, and setDataDirectory moves the file from the path current at that moment.
 */
#include "core/config/ConfigService.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/AwaitTask.h"
#include "support/LogCapture.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::LogCapture;

const QString source = QStringLiteral("ConfigService");

// A file that cannot be opened reads as empty, the same as an empty file, so tests that care about
// absence check QFile::exists.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent directories, so writing localPath also makes a later save by the service
// possible. The file is closed, and its data flushed, when the function returns. A failed ASSERT
// leaves this helper only, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Differs from the defaults in the server alone, which makes updateServer enough to tell which
// file a configuration came from.
AppConfig withServer(const QString& server) {
    AppConfig config;
    config.updateServer = server;
    return config;
}

class ConfigServiceTest : public ::testing::Test {
protected:
    QTemporaryDir documents;
    LogCapture logs;
    // The quill_mere_data directory is not created by the fixture; it exists once a test writes a
    // file into it.
    QString localPath() const {
        return documents.filePath(QStringLiteral("quill_mere_data/app_config.yaml"));
    }
    QString oldPath() const { return documents.filePath(QStringLiteral("app_config.yaml")); }
};

TEST_F(ConfigServiceTest, NoFilesLoadsTheAssetAndFailsToSaveIntoAMissingDirectory) {
    ConfigService service(documents.path());
    const AppConfig config = awaitTask(service.loadConfig());
    EXPECT_EQ(config, AppConfig{});
    EXPECT_EQ(service.config(), AppConfig{});
    EXPECT_FALSE(QFile::exists(localPath()));
    const QStringList expected{
        "INFO 开始加载应用配置",
        "DEBUG 检查本地配置文件: " + localPath(),
        "DEBUG 文件是否存在: false",
        "DEBUG 本地配置文件不存在，尝试从旧位置迁移...",
        "DEBUG 本地配置文件不存在，将使用默认配置",
        "DEBUG 从 assets 加载默认配置文件...",
        "DEBUG ✅ 默认配置加载成功，updateServer = \"\"",
    };
    const QStringList lines = logs.lines(source);
    // Fatal, because the indexing below needs the lines to exist: the seven expected ones, then at
    // least the save error and the closing success line. The failed save does not make the load
    // fail.
    ASSERT_GE(lines.size(), expected.size() + 2);
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    EXPECT_TRUE(lines[expected.size()].startsWith("ERROR 保存配置文件失败\n错误: "));
    EXPECT_EQ(lines.last(), "INFO 从默认配置加载成功");
}

TEST_F(ConfigServiceTest, LocalFileWins) {
    writeFile(localPath(), withServer("https://local/v1/update").toYamlString().toUtf8());
    // Both files are valid and name different servers, so the result shows which one was taken.
    writeFile(oldPath(), withServer("https://old").toYamlString().toUtf8());
    ConfigService service(documents.path());
    EXPECT_EQ(awaitTask(service.loadConfig()).updateServer, "https://local/v1/update");
    EXPECT_TRUE(
        logs.contains(source, "DEBUG ✅ 本地配置加载成功，updateServer = \"https://local/v1/update\""));
    EXPECT_EQ(logs.lines(source).last(), "INFO 从本地文件加载配置成功");
}

TEST_F(ConfigServiceTest, OldLocationIsReadButNeitherCopiedNorDeleted) {
    const QByteArray old = withServer("https://old").toYamlString().toUtf8();
    writeFile(oldPath(), old);
    ConfigService service(documents.path());
    EXPECT_EQ(awaitTask(service.loadConfig()).updateServer, "https://old");
    EXPECT_TRUE(logs.contains(source, "DEBUG 从旧位置找到配置文件: " + oldPath()));
    EXPECT_TRUE(logs.contains(source, "DEBUG ✅ 从旧位置加载配置成功，updateServer = \"https://old\""));
    // Comparing the bytes also rules out a rewrite of the old file in the current format.
    EXPECT_EQ(readFile(oldPath()), old);
    EXPECT_FALSE(QFile::exists(localPath()));
}

TEST_F(ConfigServiceTest, UnreadableLocalFileIsReplacedByTheAsset) {
    QByteArray noNetwork = withServer("https://x").toYamlString().toUtf8();
    // Cuts the network section and whatever follows it, which leaves parsable YAML with required
    // sections missing.
    noNetwork.truncate(noNetwork.indexOf("\nnetwork:"));
    // The explicit length of 10 is needed because the data starts with a zero byte, which would
    // otherwise end the string at once.
    const QByteArray cases[] = {noNetwork, "api: \"30\"\n", QByteArray("\x00\xff garbage", 10)};
    for (const QByteArray& bad : cases) {
        writeFile(localPath(), bad);
        // A capture of its own per case, so that messages from an earlier case cannot satisfy
        // these checks.
        LogCapture fresh;
        ConfigService service(documents.path());
        EXPECT_EQ(awaitTask(service.loadConfig()), AppConfig{});
        EXPECT_TRUE(fresh.contains(source, "WARNING 加载本地配置文件失败: "));
        // The directory exists here because writeFile made it, so the save succeeds and the bad
        // file is overwritten with the asset's exact bytes.
        EXPECT_EQ(readFile(localPath()), readFile(":/config/app_config.yaml"));
        EXPECT_TRUE(fresh.contains(source, "INFO 配置文件保存成功: " + localPath()));
    }
}

TEST_F(ConfigServiceTest, MissingUpdateServerKeyGivesAnEmptyServer) {
    QByteArray text = withServer("https://x").toYamlString().toUtf8();
    // Removes just the key's line; the api section stays, since a missing section would make the
    // file unreadable.
    text.replace("  update_server: \"https://x\"\n", "");
    writeFile(localPath(), text);
    ConfigService service(documents.path());
    EXPECT_EQ(awaitTask(service.loadConfig()).updateServer, QString());
}

TEST_F(ConfigServiceTest, BrokenAssetFallsBackToBuiltInDefaults) {
    const QString asset = documents.filePath("asset.yaml");
    writeFile(asset, "not: [a mapping");
    ConfigService service(documents.path(), asset);
    // A good asset would give equal values, so the warning below is what proves the fallback was
    // taken.
    EXPECT_EQ(service.loadDefaultConfig(), AppConfig{});
    EXPECT_TRUE(logs.contains(source, "WARNING 加载默认配置文件失败，使用硬编码默认值: FormatException: "));
}

TEST_F(ConfigServiceTest, SaveBeforeAnyLoadUsesTheOldLocation) {
    ConfigService service(documents.path());
    awaitTask(service.updateConfig(withServer("https://u")));
    // No load has run, so the path is still the old one, directly in the documents directory, and
    // the save needs no new directory.
    EXPECT_EQ(service.configPath(), oldPath());
    EXPECT_EQ(readFile(oldPath()), withServer("https://u").toYamlString().toUtf8());
    EXPECT_EQ(logs.lines(source).last(), "INFO 配置已更新");
}

TEST_F(ConfigServiceTest, SetDataDirectoryMovesTheFile) {
    writeFile(localPath(), withServer("https://moved").toYamlString().toUtf8());
    ConfigService service(documents.path());
    // Loading first makes localPath the current file, which is the one to be moved.
    awaitTask(service.loadConfig());
    const QString data = documents.filePath("elsewhere/deep/vault");
    const QString target = QDir(data).filePath("app_config.yaml");
    // An existing file at the target must give way to the moved one.
    writeFile(target, "stale");

    awaitTask(service.setDataDirectory(data));
    EXPECT_EQ(service.configPath(), target);
    EXPECT_FALSE(QFile::exists(localPath()));
    EXPECT_EQ(AppConfig::fromYamlText(readFile(target)).updateServer, "https://moved");
    EXPECT_TRUE(logs.contains(source, "INFO 配置文件迁移成功"));

    // Same directory again: nothing happens.
    LogCapture fresh;
    awaitTask(service.setDataDirectory(data));
    EXPECT_TRUE(fresh.lines(source).isEmpty());
}

TEST_F(ConfigServiceTest, SetDataDirectoryWithoutAFileOnlyChangesThePath) {
    ConfigService service(documents.path());
    awaitTask(service.loadConfig());  // the save into the missing directory failed
    const QString data = documents.filePath("vault");
    // With no file to move, the new path is still adopted, and neither a file nor a success
    // message is produced.
    awaitTask(service.setDataDirectory(data));
    EXPECT_EQ(service.configPath(), QDir(data).filePath("app_config.yaml"));
    EXPECT_FALSE(QFile::exists(QDir(data).filePath("app_config.yaml")));
    EXPECT_FALSE(logs.contains(source, "INFO 配置文件迁移成功"));
}

TEST_F(ConfigServiceTest, FailedMoveKeepsTheOldPath) {
    writeFile(localPath(), AppConfig{}.toYamlString().toUtf8());
    writeFile(documents.filePath("blocker"), "a file where a directory must go");
    ConfigService service(documents.path());
    awaitTask(service.loadConfig());
    // A regular file stands where the parent directory would have to be, so the target directory
    // cannot be created. The service logs the error and keeps both the old path and the file
    // there.
    awaitTask(service.setDataDirectory(documents.filePath("blocker/vault")));
    EXPECT_EQ(service.configPath(), localPath());
    EXPECT_TRUE(QFile::exists(localPath()));
    EXPECT_TRUE(logs.contains(source, "ERROR 迁移配置文件失败"));
}

}  // namespace
}  // namespace qm
