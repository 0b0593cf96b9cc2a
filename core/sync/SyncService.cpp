#include "core/sync/SyncService.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include "common/QmError.h"
#include "core/backup/JsonText.h"
#include "core/sync/SyncConflict.h"
#include "crypto/Digest.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* tooLargeProperty = "qmResponseTooLarge";

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// application/json, text/json and any */*+json media type, parameters ignored.
bool isJsonContentType(const QByteArray& contentType) {
    const QByteArray mime = contentType.split(';').constFirst().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" ||
           (mime.contains('/') && mime.endsWith("+json"));
}

QmError general(const QString& message) {
    return QmError(message, QmError::Kind::general, QM_TRACE_HERE);
}

// The member's value, or nullptr when it is absent or null.
const Json* present(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

}  // namespace

SyncService::SyncService(CredentialStore& credentials, UuidGenerator uuid)
    : _credentials(credentials),
      _uuid(uuid ? std::move(uuid) : UuidGenerator(newUuid)),
      _network(std::make_unique<QNetworkAccessManager>()) {}

SyncService::~SyncService() = default;

void SyncService::init(SyncConfig config) {
    _config = std::move(config);
}

QString SyncService::etagKey(const QString& endpointUrl) {
    // Hashed: URLs hold characters that preferences keys may not.
    return QStringLiteral("sync_etag_") +
           QString::fromLatin1(Digest::sha256(endpointUrl.toUtf8()).toHex().left(32));
}

void SyncService::_rememberEtag(const QByteArray& etag) {
    if (!_etags || !_config) {
        return;
    }
    if (etag.isEmpty()) {
        _etags->remove(etagKey(_config->endpointUrl));
    } else {
        _etags->setString(etagKey(_config->endpointUrl), QString::fromLatin1(etag));
    }
}

void SyncService::rememberDownloaded(const SyncData& data) {
    _rememberEtag(data.etag);
}

void SyncService::_requireEnabled() const {
    if (!_config || !_config->enabled) {
        throw general(QStringLiteral("Sync is not enabled"));
    }
}

SyncHeaders SyncService::_buildHeaders() const {
    SyncHeaders headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const auto put = [&headers](const QString& name, const QString& value) {
        for (auto& header : headers) {
            if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
                header = {name, value};
                return;
            }
        }
        headers.append({name, value});
    };
    if (!_config) {
        return headers;
    }
    switch (_config->authType) {
        case SyncAuthType::bearer:
            if (_config->token) {
                put(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *_config->token);
            }
            break;
        case SyncAuthType::basic: {
            const QString credentials = _config->username.value_or(QString()) + QLatin1Char(':') +
                                        _config->password.value_or(QString());
            put(QStringLiteral("Authorization"),
                QStringLiteral("Basic ") + QString::fromLatin1(credentials.toUtf8().toBase64()));
            break;
        }
        case SyncAuthType::custom:
            if (_config->customHeaders) {
                for (const auto& [name, value] : *_config->customHeaders) {
                    put(name, value);
                }
            }
            break;
    }
    return headers;
}

QCoro::Task<QString> SyncService::_getDeviceId() {
    const std::optional<QString> stored = co_await _credentials.read(QString::fromLatin1(deviceIdKey));
    if (stored) {
        co_return *stored;
    }
    const QString created = _uuid();
    co_await _credentials.write(QString::fromLatin1(deviceIdKey), created);
    co_return created;
}

void SyncService::_updateLastSyncTime() {
    if (_config) {
        _config = _config->copyWith(Timestamp::now());
    }
}

QNetworkRequest SyncService::_request() const {
    QNetworkRequest request(QUrl(_config->endpointUrl));
    for (const auto& [name, value] : _buildHeaders()) {
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    }
    request.setTransferTimeout(int(_transferTimeout.count()));
    return request;
}

QCoro::Task<SyncService::Response> SyncService::_finish(QNetworkReply* reply, bool allowPreconditionFailed) {
    // The reply goes with this task, whatever way it ends.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(
        reply, [](QNetworkReply* r) { r->deleteLater(); });
    const qint64 limit = _maxResponseBytes;
    QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
            if ((received > limit || total > limit) && !reply->property(tooLargeProperty).toBool()) {
                reply->setProperty(tooLargeProperty, true);
                reply->abort();
            }
        });

    co_await reply;

    if (reply->property(tooLargeProperty).toBool()) {
        throw general(QStringLiteral("服务器返回数据过大（超过 %1 字节）").arg(limit));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        throw general(reply->errorString());
    }
    Response response;
    response.status = status.toInt();
    if (allowPreconditionFailed && response.status == 412) {
        co_return response;
    }
    if (response.status < 200 || response.status > 299) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        throw general(reason.isEmpty()
                          ? QStringLiteral("服务器返回状态码 %1").arg(response.status)
                          : QStringLiteral("服务器返回状态码 %1 (%2)").arg(response.status).arg(reason));
    }
    if (reply->error() != QNetworkReply::NoError) {
        // A success status followed by a broken transfer: the body is incomplete.
        throw general(reply->errorString());
    }
    response.contentType = reply->rawHeader("Content-Type");
    response.etag = reply->rawHeader("ETag");
    response.body = reply->readAll();
    co_return response;
}

QCoro::Task<bool> SyncService::uploadData(QString text, bool overwrite) {
    _requireEnabled();
    bool conflict = false;
    try {
        const QString deviceId = co_await _getDeviceId();
        Json envelope = Json::object();
        envelope["device_id"] = deviceId.toStdString();
        envelope["timestamp"] = QDateTime::currentMSecsSinceEpoch() / 1000;
        envelope["encrypted_data"] = text.toStdString();
        envelope["version"] = "1.0";
        QNetworkRequest request = _request();
        const std::optional<QString> seen =
            _etags && !overwrite ? _etags->getString(etagKey(_config->endpointUrl)) : std::nullopt;
        if (seen && !seen->isEmpty()) {
            request.setRawHeader("If-Match", seen->toLatin1());
        }
        QNetworkReply* reply = _network->post(request, jsontext::compact(envelope));
        const Response response = co_await _finish(reply, true);
        if (response.status == 412) {
            conflict = true;
        } else if (response.status == 200 || response.status == 201) {
            _rememberEtag(response.etag);
            _updateLastSyncTime();
            co_return true;
        } else {
            co_return false;
        }
    } catch (const std::exception& error) {
        throw general(QStringLiteral("Upload failed: ") + errorDisplayText(error));
    }
    if (conflict) {
        throw SyncConflict();
    }
    co_return false;
}

QCoro::Task<std::optional<SyncData>> SyncService::downloadData() {
    _requireEnabled();
    try {
        QNetworkReply* reply = _network->get(_request());
        const Response response = co_await _finish(reply);
        if (response.status != 200 || response.body.isEmpty()) {
            // Nothing stored there: an ETag remembered from before names nothing.
            _rememberEtag({});
            co_return std::nullopt;
        }
        Json body;
        if (isJsonContentType(response.contentType)) {
            body = jsontext::parse(response.body);
            if (body.is_null()) {
                co_return std::nullopt;
            }
        } else {
            body = Json(response.body.toStdString());
        }
        _updateLastSyncTime();

        if (!body.is_object()) {
            throw general(QStringLiteral("服务器返回数据格式错误：期望 JSON 对象，实际收到 ") +
                          jsontext::typeName(body));
        }
        SyncData data{QString::fromUtf8(jsontext::compact(body)), response.etag};

        const Json* encrypted = present(body, "data");
        const Json* nonce = encrypted && encrypted->is_object() ? present(*encrypted, "nonce") : nullptr;
        const Json* exportedAt = present(body, "exportedAt");
        const Json* version = present(body, "version");
        if (!nonce || !exportedAt || !version) {
            throw general(QStringLiteral("服务器返回数据格式不完整，缺少必需字段"));
        }
        if (!nonce->is_string() || !exportedAt->is_string() || !version->is_string()) {
            throw general(QStringLiteral("服务器返回数据类型错误：nonce/version/exportedAt 必须是字符串"));
        }
        const QString exportedAtText = QString::fromStdString(exportedAt->get<std::string>());
        if (!parseTimeText(exportedAtText)) {
            throw QmError(QStringLiteral("Invalid date format\n") + exportedAtText, QmError::Kind::format,
                          QM_TRACE_HERE);
        }
        co_return data;
    } catch (const std::exception& error) {
        throw general(QStringLiteral("Download failed: ") + errorDisplayText(error));
    }
}

QCoro::Task<bool> SyncService::testConnection() {
    try {
        co_await downloadData();
        co_return true;
    } catch (...) {
        co_return false;
    }
}

}  // namespace qm
