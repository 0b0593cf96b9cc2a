/*
 * Downloads a YAML configuration, checks it step by step and hands it to ConfigService, which
 * makes it current and saves it. The checks run from cheap to costly: HTTP status, content type,
 * parsing, top-level shape, version, then the full read into AppConfig. A refusal at any of them
 * ends in a log entry and false, before the service is touched.
 */
#include "core/config/ConfigUpdater.h"

#include <yaml-cpp/yaml.h>

#include <QStringDecoder>

#include "common/QmError.h"
#include "core/config/ConfigService.h"
#include "core/logging/LogService.h"
#include "core/net/HttpClient.h"

namespace qm {

namespace {

const QString source = QStringLiteral("ConfigUpdater");

LogService& log() {
    return LogService::instance();
}

}  // namespace

// The service is held by reference and must outlive the updater.
ConfigUpdater::ConfigUpdater(ConfigService& service, std::chrono::milliseconds receiveTimeout)
    : _service(service), _receiveTimeout(receiveTimeout) {}

ConfigUpdater::ConfigUpdater() : ConfigUpdater(ConfigService::instance()) {}

QCoro::Task<bool> ConfigUpdater::updateConfigFromServer(QString url) {
    try {
        log().i(QStringLiteral("开始从服务器更新配置: ") + url, source);
        HttpRequestOptions options;
        options.receiveTimeout = _receiveTimeout;
        options.maxBodySize = maxFileSize;
        // The coroutine suspends here and afterwards still uses _http and _service, so the updater
        // must stay alive until the task finishes.
        const HttpResponse response = co_await httpGet(_http, QUrl(url), std::move(options));
        if (response.statusCode != 200) {
            log().e(QStringLiteral("下载配置文件失败: HTTP %1").arg(response.statusCode), source);
            co_return false;
        }
        // JSON is largely valid YAML and could pass the parser below, so it is refused by its
        // declared type; "application/json; charset=utf-8" matches too.
        if (response.contentType.toLower().contains("json")) {
            throw QmError(QStringLiteral("Configuration arrived as JSON, not as YAML text"),
                          QmError::Kind::type, QM_TRACE_HERE);
        }
        QStringDecoder decoder(QStringDecoder::Utf8);
        decoder.decode(response.body);
        if (decoder.hasError()) {
            throw QmError(QStringLiteral("Invalid UTF-8 byte"), QmError::Kind::format, QM_TRACE_HERE);
        }
        // Declared outside the inner try because it is used after it; that block only turns parser
        // exceptions into the format error used elsewhere.
        YAML::Node root;
        try {
            root = YAML::Load(response.body.toStdString());
        } catch (const YAML::Exception& error) {
            throw QmError(QString::fromStdString(error.what()), QmError::Kind::format, QM_TRACE_HERE);
        }
        // An empty body parses to a null node and is refused here.
        if (!root.IsMap()) {
            throw QmError(QStringLiteral("Configuration is not a YAML mapping"), QmError::Kind::type,
                          QM_TRACE_HERE);
        }

        // Stays in place when app is no mapping or its version is missing or not a scalar. As
        // "0.0.0" differs from "1.0.0", such a file is still installed.
        QString version = QStringLiteral("0.0.0");
        // Lookups through a const node cannot add keys to the tree that fromYaml reads later.
        const YAML::Node& readOnly = root;
        if (const YAML::Node app = readOnly["app"]; app.IsDefined() && app.IsMap()) {
            if (const YAML::Node value = app["version"]; value.IsDefined() && value.IsScalar()) {
                version = QString::fromStdString(value.Scalar());
            }
        }
        const QString current = QString::fromLatin1(AppConfig::writerVersion);
        // A plain text comparison with no ordering: against "1.0.0", both "1.1.0" and "0.9.0"
        // count as different and are installed.
        if (version == current) {
            log().i(QStringLiteral("配置版本相同，无需更新: ") + version, source);
            co_return false;
        }
        log().i(QStringLiteral("发现新配置版本: ") + current + QStringLiteral(" -> ") + version, source);
        // Read in full before anything is replaced: a bad file changes nothing.
        AppConfig config = AppConfig::fromYaml(root);
        co_await _service.updateConfig(std::move(config));
        log().i(QStringLiteral("配置更新成功"), source);
        co_return true;
    } catch (const std::exception& error) {
        log().e(QStringLiteral("更新配置失败"), source, error);
    }
    co_return false;
}

}  // namespace qm
