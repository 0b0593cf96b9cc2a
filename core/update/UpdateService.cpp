/*
 * Asks the update server for its current offer and turns the reply, or whatever went wrong, into
 * an UpdateCheckResult. checkUpdate sends the installed version, platform and architecture as
 * headers to the server address plus "/check". A 200 reply is parsed and compared with the
 * installed version, a 204 means there is nothing newer, and another status is thrown into the
 * same catch that handles network trouble. That catch logs the error and lets friendlyErrorMessage
 * choose the user's text.
 */
#include "core/update/UpdateService.h"

#include <QCoreApplication>
#include <QSysInfo>

#include "common/QmError.h"
#include "core/config/ConfigService.h"
#include "core/json/JsonText.h"
#include "core/logging/LogService.h"
#include "core/net/HttpClient.h"
#include "platform/AppPackageInfo.h"

namespace qm {

namespace {

const QString source = QStringLiteral("UpdateService");

LogService& log() {
    return LogService::instance();
}

}  // namespace

// The server address is read from the configuration once, here. A later configuration change does
// not reach this object; a new one has to be built.
UpdateService::UpdateService()
    : UpdateService(ConfigService::instance().currentConfig().updateServer,
                    std::make_shared<AppPackageInfo>()) {}

// Supplies the default timeouts through a separate overload. Options{} as a default argument
// inside the class would need the member initializers of Options before the enclosing class is
// complete.
UpdateService::UpdateService(QString updateServer, std::shared_ptr<const PackageInfo> packageInfo)
    : UpdateService(std::move(updateServer), std::move(packageInfo), Options{}) {}

UpdateService::UpdateService(QString updateServer, std::shared_ptr<const PackageInfo> packageInfo,
                             Options options)
    : _updateServer(std::move(updateServer)), _packageInfo(std::move(packageInfo)), _options(options) {
    log().d(QStringLiteral("UpdateService initialized"), source);
    log().d(QStringLiteral("ConfigService.config.updateServer = \"%1\"").arg(_updateServer), source);
    const auto& path = ConfigService::instance().configPath();
    log().d(QStringLiteral("Config file path: ") + path.value_or(QStringLiteral("null")), source);
}

AppVersion UpdateService::_currentVersion() const {
    return AppVersion::fromString(_packageInfo->version());
}

// The three named systems are chosen at compile time; other builds report the kernel name that Qt
// finds at run time.
QString UpdateService::platformName() {
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}

QString UpdateService::architectureName() {
    // This is the architecture of the running system, not of the build, so a 32-bit program on
    // 64-bit Windows can report x64. Only the two names that differ from the server's spelling are
    // translated.
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64")) {
        return QStringLiteral("x64");
    }
    if (cpu == QLatin1String("i386")) {
        return QStringLiteral("x86");
    }
    return cpu;  // "arm64", "arm", ...
}

QCoro::Task<UpdateCheckResult> UpdateService::checkUpdate() {
    if (_updateServer.isEmpty()) {
        log().i(QStringLiteral("更新服务器未配置，跳过更新检查"), source);
        // An unconfigured server is not treated as a failure: errorMessage stays empty, so the
        // caller sees the same result as for an installation that is up to date.
        co_return UpdateCheckResult{.hasUpdate = false, .currentVersion = _currentVersion()};
    }
    std::optional<QString> failure;
    try {
        log().i(QStringLiteral("开始检查更新..."), source);
        // The text is kept beside the parsed version because the request header sends it exactly
        // as the package information gives it.
        const QString currentText = _packageInfo->version();
        const AppVersion current = AppVersion::fromString(currentText);

        HttpRequestOptions options;
        options.connectTimeout = _options.connectTimeout;
        options.receiveTimeout = _options.receiveTimeout;
        // The limit is 1 << 20, which is 1,048,576 bytes.
        options.maxBodySize = maxResponseSize;
        options.headers = {{"Content-Type", "application/json"},
                           {"X-App-Version", currentText.toUtf8()},
                           {"X-Platform", platformName().toUtf8()},
                           {"X-Architecture", architectureName().toUtf8()}};
        const HttpResponse response =
            co_await httpGet(_http, QUrl(_updateServer + QStringLiteral("/check")), std::move(options));

        if (response.statusCode == 200) {
            const jsontext::Json json = jsontext::parse(response.body);
            UpdateInfo info = UpdateInfo::fromJson(json);
            log().i(QStringLiteral("收到更新信息: ") + info.versionText, source);
            // Compared before info is moved into the result, since the move may empty it. An offer
            // that is not newer is still returned in updateInfo, so callers must test hasUpdate
            // and not just whether updateInfo is present. With 1.2.0 installed and 1.2.0 offered,
            // hasUpdate is false and updateInfo is filled.
            const bool newer = info.version.isNewerThan(current);
            co_return UpdateCheckResult{
                .hasUpdate = newer, .updateInfo = std::move(info), .currentVersion = current};
        }
        if (response.statusCode == 204) {
            log().i(QStringLiteral("当前已是最新版本"), source);
            co_return UpdateCheckResult{.hasUpdate = false, .currentVersion = current};
        }
        // This is a plain QmError of the general kind, so it passes the HTTP, socket, protocol and
        // format branches of friendlyErrorMessage and gets the last text there, which includes the
        // status.
        throw QmError(
            QCoreApplication::translate("UpdateService", "检查更新失败: HTTP %1").arg(response.statusCode),
            QmError::Kind::general, QM_TRACE_HERE);
    } catch (const std::exception& error) {
        log().e(QStringLiteral("检查更新失败"), source, error);
        failure = friendlyErrorMessage(error);
    }
    // Runs outside the try block. If reading the installed version was what failed above, it
    // raises again here and this time reaches the caller.
    co_return UpdateCheckResult{
        .hasUpdate = false, .currentVersion = _currentVersion(), .errorMessage = failure};
}

// Tests the error types in a fixed order, and the first match decides. HTTP client errors are
// split further by their kind, and whatever matches no branch gets a general text with the error's
// own description.
QString UpdateService::friendlyErrorMessage(const std::exception& error) {
    if (const auto* http = dynamic_cast<const HttpClientError*>(&error)) {
        // Every case returns and there is no default, so the compiler can warn when a new
        // HttpErrorKind is not handled.
        switch (http->httpKind()) {
            case HttpErrorKind::connectionTimeout:
            case HttpErrorKind::sendTimeout:
            case HttpErrorKind::receiveTimeout:
                return QCoreApplication::translate("UpdateService",
                                                   "连接超时：服务器响应时间过长，请稍后重试");
            case HttpErrorKind::badCertificate:
                return QCoreApplication::translate("UpdateService", "请求失败：") + http->message();
            case HttpErrorKind::badResponse: {
                const int status = http->statusCode();
                if (status == 404) {
                    return QCoreApplication::translate(
                        "UpdateService", "更新服务不可用 (HTTP 404)：服务器地址可能未配置或不存在");
                }
                if (status == 500) {
                    return QCoreApplication::translate("UpdateService",
                                                       "服务器内部错误 (HTTP 500)：更新服务器出现故障");
                }
                if (status == 502 || status == 503) {
                    return QCoreApplication::translate("UpdateService",
                                                       "服务暂时不可用 (HTTP %1)：服务器维护中，请稍后重试")
                        .arg(status);
                }
                // arg fills in the status before the message is appended, so a "%1" inside the
                // message stays as it is. A 403, for example, arrives here because only 404, 500,
                // 502 and 503 have texts of their own.
                return QCoreApplication::translate("UpdateService", "服务器返回错误 (HTTP %1)：")
                           .arg(status) +
                       http->message();
            }
            case HttpErrorKind::cancel:
                return QCoreApplication::translate("UpdateService", "请求已取消");
            case HttpErrorKind::connectionError:
                return QCoreApplication::translate("UpdateService",
                                                   "网络连接失败：无法连接到更新服务器，请检查网络连接");
            case HttpErrorKind::unknown:
                // A failure of unknown kind is still reported as a connection problem when a
                // socket error caused it; otherwise the error's message is shown.
                if (http->causedBySocket()) {
                    return QCoreApplication::translate("UpdateService",
                                                       "网络连接失败：请检查网络连接或服务器地址");
                }
                return QCoreApplication::translate("UpdateService", "网络错误：") + http->message();
        }
    }
    if (dynamic_cast<const SocketError*>(&error) != nullptr) {
        return QCoreApplication::translate("UpdateService",
                                           "网络连接失败：无法访问更新服务器，请检查网络设置");
    }
    if (const auto* protocol = dynamic_cast<const HttpProtocolError*>(&error)) {
        return QCoreApplication::translate("UpdateService", "HTTP错误：") + protocol->message();
    }
    // Only the format kind means unreadable data. QmErrors of other kinds go on to the general
    // text below.
    if (const auto* qmError = dynamic_cast<const QmError*>(&error);
        qmError && qmError->kind() == QmError::Kind::format) {
        return QCoreApplication::translate("UpdateService", "数据格式错误：服务器返回的数据格式不正确");
    }
    return QCoreApplication::translate("UpdateService", "检查更新时发生错误：") + errorDisplayText(error);
}

}  // namespace qm
