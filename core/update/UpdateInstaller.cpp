/*
 * Decides whether a downloaded installer may be started and, if so, starts it. installUpdate
 * checks that the file exists, then its size and MD5, lets _updateAppConfig refresh the
 * configuration, and only then passes the path to the opener. A failed check ends the run before
 * the configuration is touched, while a failed refresh does not stop the installation. Failures
 * are logged and come back as plain false, so the caller learns no reason from the result.
 */
#include "core/update/UpdateInstaller.h"

#include <QFileInfo>

#include "common/QmError.h"
#include "core/config/ConfigService.h"
#include "core/logging/LogService.h"
#include "core/update/UpdateDownloader.h"
#include "platform/DesktopFileOpener.h"

namespace qm {

namespace {

const QString source = QStringLiteral("UpdateInstaller");

LogService& log() {
    return LogService::instance();
}

}  // namespace

UpdateInstaller::UpdateInstaller(std::shared_ptr<FileOpener> opener, ConfigService& configService,
                                 std::chrono::milliseconds configTimeout)
    : _opener(std::move(opener)),
      _configService(configService),
      _configUpdater(configService, configTimeout) {}

UpdateInstaller::UpdateInstaller()
    : UpdateInstaller(std::make_shared<DesktopFileOpener>(), ConfigService::instance()) {}

QCoro::Task<bool> UpdateInstaller::installUpdate(QString filePath, UpdateInfo info) {
    try {
        log().i(QStringLiteral("开始安装更新: ") + filePath, source);
        if (!QFileInfo(filePath).isFile()) {
            log().e(QStringLiteral("更新文件不存在: ") + filePath, source);
            co_return false;
        }
        // Trimmed and in lower case because the comparison below is an exact string match. A
        // missing or blank checksum becomes an empty string and is refused, so an update described
        // without an MD5 cannot be installed.
        const QString expectedMd5 = info.md5Checksum.value_or(QString()).trimmed().toLower();
        // A fileSize of 0 or less means that no size was given, and then the MD5 alone decides.
        // The size test is cheap and comes first, so a mismatch skips hashing the file.
        bool intact =
            !expectedMd5.isEmpty() && (info.fileSize <= 0 || QFileInfo(filePath).size() == info.fileSize);
        if (intact) {
            const QString actualMd5 = co_await UpdateDownloader::md5OfFileInBackground(filePath);
            intact = actualMd5 == expectedMd5;
        }
        if (!intact) {
            log().e(QStringLiteral("安装文件校验失败，拒绝安装: ") + filePath, source);
            co_return false;
        }

        co_await _updateAppConfig();

        // This local reference keeps the opener alive while the coroutine is suspended in open.
        const std::shared_ptr<FileOpener> opener = _opener;
        try {
            log().i(QStringLiteral("安装 Windows 更新"), source);
            const FileOpener::Result opened = co_await opener->open(filePath);
            if (opened.success) {
                log().i(QStringLiteral("成功启动安装程序"), source);
                co_return true;
            }
            log().e(QStringLiteral("启动安装程序失败: ") + opened.message, source);
            co_return false;
        } catch (const std::exception& error) {
            log().e(QStringLiteral("Windows 更新安装失败"), source, error);
        }
        co_return false;
    } catch (const std::exception& error) {
        log().e(QStringLiteral("安装更新失败"), source, error);
    }
    co_return false;
}

QCoro::Task<> UpdateInstaller::_updateAppConfig() {
    try {
        // Only the first "/v1/update" is swapped: a server address ending in /v1/update becomes
        // one ending in /v1/config/app_config.yaml. An address without that marker is used
        // unchanged.
        QString url = _configService.currentConfig().updateServer;
        const QString marker = QStringLiteral("/v1/update");
        if (const qsizetype at = url.indexOf(marker); at >= 0) {
            url.replace(at, marker.size(), QStringLiteral("/v1/config/app_config.yaml"));
        }
        log().i(QStringLiteral("检查配置更新: ") + url, source);
        const bool updated = co_await _configUpdater.updateConfigFromServer(url);
        log().i(updated ? QStringLiteral("应用配置已自动更新") : QStringLiteral("配置无需更新或更新失败"),
                source);
    } catch (const std::exception& error) {
        log().w(QStringLiteral("配置更新失败，继续安装更新: ") + errorDisplayText(error), source);
    }
}

}  // namespace qm
