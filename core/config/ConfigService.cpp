/*
 * Keeps one current configuration in memory together with the path of the YAML file behind it.
 * Loading falls through a chain of sources, where a step that yields nothing hands over to the
 * next, and the result becomes the current configuration. The file path is settled once, by
 * whichever of loading, saving or choosing a data directory comes first, and later operations
 * reuse it. Exceptions are caught and logged inside each operation, so callers get a usable
 * configuration instead of an error.
 */
#include "core/config/ConfigService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/QmError.h"
#include "common/WholeFile.h"
#include "core/logging/LogService.h"
#include "core/storage/DataDirectory.h"

// The packaged default lives in a resource of this static library; naming its
// initialiser here makes the linker keep it in every program.
static void initPackagedAssets() {
    // The macro declares an external function, so it must expand outside any namespace; inside qm
    // the linker would look for a symbol that does not exist.
    Q_INIT_RESOURCE(assets);
}

namespace qm {

namespace {

const QString source = QStringLiteral("ConfigService");

LogService& log() {
    return LogService::instance();
}

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw QmError(QStringLiteral("Cannot open file, path = '%1' (%2)").arg(path, file.errorString()),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
    return file.readAll();
}

// Whole file or nothing: a reader never sees half a configuration.
void writeWholeFile(const QString& path, const QByteArray& bytes) {
    // An engaged optional carries the error text and an empty one means success, so the test is
    // for failure.
    if (const std::optional<QString> failure = wholefile::write(path, bytes)) {
        throw QmError(QStringLiteral("Cannot write file, path = '%1' (%2)").arg(path, *failure),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
}

// The quotes mark where the value begins and ends in the log, so a blank server or stray spaces
// can be seen.
QString quotedServer(const AppConfig& config) {
    return QLatin1Char('"') + config.updateServer + QLatin1Char('"');
}

}  // namespace

ConfigService& ConfigService::instance() {
    // Created on the first call and never deleted, so references to it stay valid even while other
    // static objects are being destroyed at exit.
    static ConfigService* service =
        new ConfigService(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return *service;
}

ConfigService::ConfigService(QString documentsDirectory, QString assetPath)
    : _documentsDirectory(std::move(documentsDirectory)), _assetPath(std::move(assetPath)) {
    initPackagedAssets();
}

QString ConfigService::_oldLocation() const {
    return QDir(_documentsDirectory).filePath(QString::fromLatin1(fileName));
}

// Nothing is awaited here, so the file work runs on the calling thread before the task is handed
// back.
QCoro::Task<AppConfig> ConfigService::loadConfig() {
    log().i(QStringLiteral("开始加载应用配置"), source);
    try {
        if (auto local = _loadLocalConfigFile()) {
            _config = *local;
            log().i(QStringLiteral("从本地文件加载配置成功"), source);
            co_return *local;
        }
        AppConfig defaults = loadDefaultConfig();
        _config = defaults;
        // A failed save is logged inside the call and does not throw, so the defaults are still
        // returned and stay current for this run.
        _saveLocalConfigFile(defaults);
        log().i(QStringLiteral("从默认配置加载成功"), source);
        co_return defaults;
    } catch (const std::exception& error) {
        log().e(QStringLiteral("加载配置失败，使用默认配置"), source, error);
    }
    // Reached only when something above threw; the assignment replaces whatever the failed attempt
    // may have left in _config.
    _config = AppConfig{};
    co_return *_config;
}

// An empty result stands for both "no file" and "could not be read or parsed"; loadConfig treats
// the two alike and goes on to the packaged default.
std::optional<AppConfig> ConfigService::_loadLocalConfigFile() {
    try {
        // A path already chosen by setDataDirectory wins. Otherwise the path is stored before the
        // file is known to exist, so a later save goes to the data directory even when nothing was
        // found there.
        if (!_configPath) {
            _configPath =
                QDir(defaultDataDirectory(_documentsDirectory)).filePath(QString::fromLatin1(fileName));
        }
        const QString path = *_configPath;
        log().d(QStringLiteral("检查本地配置文件: ") + path, source);
        const bool exists = QFileInfo(path).isFile();
        log().d(
            QStringLiteral("文件是否存在: ") + (exists ? QStringLiteral("true") : QStringLiteral("false")),
            source);
        if (exists) {
            log().d(QStringLiteral("✅ 找到本地配置文件，正在加载..."), source);
            const AppConfig config = AppConfig::fromYamlText(readWholeFile(path));
            log().d(QStringLiteral("✅ 本地配置加载成功，updateServer = ") + quotedServer(config), source);
            return config;
        }
        log().d(QStringLiteral("本地配置文件不存在，尝试从旧位置迁移..."), source);
        if (auto old = _tryLoadFromOldLocation()) {
            return old;
        }
        log().d(QStringLiteral("本地配置文件不存在，将使用默认配置"), source);
    } catch (const std::exception& error) {
        log().w(QStringLiteral("加载本地配置文件失败: ") + errorDisplayText(error), source);
    }
    return std::nullopt;
}

// Only reads: the old file stays where it is and _configPath is untouched, so the next save writes
// to the path chosen by the caller. Errors are caught here, which makes a damaged old file count
// as none.
std::optional<AppConfig> ConfigService::_tryLoadFromOldLocation() {
    const QString path = _oldLocation();
    try {
        if (!QFileInfo(path).isFile()) {
            return std::nullopt;
        }
        log().d(QStringLiteral("从旧位置找到配置文件: ") + path, source);
        const AppConfig config = AppConfig::fromYamlText(readWholeFile(path));
        log().d(QStringLiteral("✅ 从旧位置加载配置成功，updateServer = ") + quotedServer(config), source);
        return config;
    } catch (const std::exception& error) {
        log().w(QStringLiteral("从旧位置加载配置失败: ") + errorDisplayText(error), source);
    }
    return std::nullopt;
}

AppConfig ConfigService::loadDefaultConfig() {
    try {
        log().d(QStringLiteral("从 assets 加载默认配置文件..."), source);
        const AppConfig config = AppConfig::fromYamlText(readWholeFile(_assetPath));
        log().d(QStringLiteral("✅ 默认配置加载成功，updateServer = ") + quotedServer(config), source);
        return config;
    } catch (const std::exception& error) {
        log().w(QStringLiteral("加载默认配置文件失败，使用硬编码默认值: ") + errorDisplayText(error), source);
    }
    return AppConfig{};
}

void ConfigService::_saveLocalConfigFile(const AppConfig& config) {
    try {
        // Applies when a save comes before any load or setDataDirectory, as when updateConfig is
        // the first call; the file then goes directly into the documents folder.
        if (!_configPath) {
            _configPath = _oldLocation();
        }
        // No directory is created here: the data directory is made by storage.
        writeWholeFile(*_configPath, config.toYamlString().toUtf8());
        log().i(QStringLiteral("配置文件保存成功: ") + *_configPath, source);
    } catch (const std::exception& error) {
        log().e(QStringLiteral("保存配置文件失败"), source, error);
    }
}

QCoro::Task<> ConfigService::updateConfig(AppConfig config) {
    // Memory is updated before the disk, so if the save fails the new values still hold until the
    // program ends.
    _config = config;
    _saveLocalConfigFile(config);
    log().i(QStringLiteral("配置已更新"), source);
    // With nothing to await, this statement is what makes the function a coroutine and produces
    // its task.
    co_return;
}

QCoro::Task<> ConfigService::setDataDirectory(QString path) {
    try {
        const QString newPath = QDir(path).filePath(QString::fromLatin1(fileName));
        // No path means no file has been loaded or saved yet, so there is nothing to move; the
        // next loadConfig looks in the new place.
        if (!_configPath) {
            _configPath = newPath;
            co_return;
        }
        // Compares cleaned paths because one file can be spelled two ways:
        // "/data/x/../app_config.yaml" and "/data/app_config.yaml" both clean to the latter.
        // Without this, the file would be written onto itself and then removed as the old copy.
        if (QDir::cleanPath(*_configPath) == QDir::cleanPath(newPath)) {
            co_return;
        }
        const QString oldPath = *_configPath;
        log().i(QStringLiteral("迁移配置文件到数据目录"), source);
        log().d(QStringLiteral("从: ") + oldPath, source);
        log().d(QStringLiteral("到: ") + newPath, source);
        if (QFileInfo(oldPath).isFile()) {
            const QString directory = QFileInfo(newPath).absolutePath();
            // mkpath also succeeds when the directory is already there, so false is a real
            // failure.
            if (!QDir().mkpath(directory)) {
                throw QmError(QStringLiteral("Cannot create directory, path = '%1'").arg(directory),
                              QmError::Kind::general, QM_TRACE_HERE);
            }
            // The copy must be complete before the original is removed; if writing throws, the old
            // file is still intact.
            writeWholeFile(newPath, readWholeFile(oldPath));
            if (!QFile::remove(oldPath)) {
                throw QmError(QStringLiteral("Cannot delete file, path = '%1'").arg(oldPath),
                              QmError::Kind::general, QM_TRACE_HERE);
            }
            log().i(QStringLiteral("配置文件迁移成功"), source);
        }
        // Switched last, so any exception above leaves the service on the old path. With no old
        // file to move, only the path changes.
        _configPath = newPath;
    } catch (const std::exception& error) {
        log().e(QStringLiteral("迁移配置文件失败"), source, error);
    }
}

}  // namespace qm
