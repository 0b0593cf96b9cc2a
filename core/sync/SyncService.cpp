/*
 * Uploads the vault document to the configured server and downloads it again, using ETags to
 * notice when another device changed it in between. Both directions first require an enabled
 * config, then go through _send, which adds the headers and limits and turns failures into
 * readable errors. An upload names the ETag last remembered for the address and remembers the one
 * it gets back. A download only hands its ETag to the caller, who confirms it through
 * rememberDownloaded. The config, including its last sync time, is held in memory and has to be
 * set with init first.
 */
#include "core/sync/SyncService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>
#include <QUuid>
#include <exception>

#include "common/QmError.h"
#include "core/async/WorkerTask.h"
#include "core/json/JsonText.h"
#include "core/security/CredentialKeys.h"
#include "core/sync/SyncConflict.h"
#include "crypto/Digest.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// application/json, text/json and any */*+json media type, parameters ignored.
bool isJsonContentType(const QByteArray& contentType) {
    // Splitting yields at least one part even for an empty header, so constFirst has something to
    // return. "application/problem+json; charset=utf-8" is cut to "application/problem+json" and
    // matches by its suffix.
    const QByteArray mime = contentType.split(';').constFirst().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" ||
           (mime.contains('/') && mime.endsWith("+json"));
}

QmError general(const QString& message) {
    return QmError(message, QmError::Kind::general, QM_TRACE_HERE);
}

// Whether the exchange failed with this HTTP status.
bool failedWithStatus(const std::exception_ptr& failure, int status) {
    // Rethrowing is the way to learn the type behind an exception_ptr. Failures without a server
    // response, such as a timeout, give false.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpClientError& error) {
        return error.httpKind() == HttpErrorKind::badResponse && error.statusCode() == status;
    } catch (...) {
        return false;
    }
}

// The words people read for a failed exchange; anything else keeps its own text.
QmError describe(const std::exception_ptr& failure) {
    // Handlers are tried from top to bottom, so the specific types stand ahead of std::exception.
    // Something thrown that matches none of them leaves this function as it is.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpBodyTooLarge& error) {
        return general(QCoreApplication::translate("SyncService", "服务器返回数据过大（超过 %1 字节）")
                           .arg(error.limit()));
    } catch (const HttpClientError& error) {
        // Without a bad response there is no status to explain, so the error is passed on with its
        // own text.
        if (error.httpKind() != HttpErrorKind::badResponse) {
            return error;
        }
        const int status = error.statusCode();
        if (status == 503) {
            // The server takes only a few uploads at once and asks to come back shortly.
            return general(QCoreApplication::translate("SyncService", "服务器繁忙，请稍后重试"));
        }
        // Status 404 with the reason "Not Found" ends in "404 (Not Found)"; without a reason only
        // the number is shown.
        QString text = error.reasonPhrase().isEmpty()
                           ? QCoreApplication::translate("SyncService", "服务器返回状态码 %1").arg(status)
                           : QCoreApplication::translate("SyncService", "服务器返回状态码 %1 (%2)")
                                 .arg(status)
                                 .arg(error.reasonPhrase());
        if (status >= 300 && status <= 399) {
            // Never re-sent elsewhere: the address itself needs correcting.
            text +=
                QCoreApplication::translate("SyncService", "：重定向未跟随，请把同步地址改为重定向后的地址");
        }
        return general(text);
    } catch (const QmError& error) {
        return error;
    } catch (const std::exception& error) {
        return general(QString::fromUtf8(error.what()));
    }
}

// The member's value, or nullptr when it is absent or null.
const Json* present(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// A downloaded body read as JSON (or as one text when the server did not
// call it JSON), with its compact text when it is an object.
struct DownloadedBody {
    Json document;
    QString text;
};

DownloadedBody readBody(const QByteArray& bytes, bool isJson) {
    DownloadedBody read;
    // A body not declared as JSON becomes a single JSON string, which downloadData then refuses at
    // its object check.
    read.document = isJson ? jsontext::parse(bytes) : Json(bytes.toStdString());
    if (read.document.is_object()) {
        // The text is written anew from the parsed document, so it need not match the received
        // bytes in spacing. It stays empty for anything but an object.
        read.text = QString::fromUtf8(jsontext::compact(read.document));
    }
    return read;
}

}  // namespace

// An empty generator is replaced by newUuid, so _getDeviceId can call _uuid without testing it.
SyncService::SyncService(CredentialStore& credentials, UuidGenerator uuid)
    : _credentials(credentials), _uuid(uuid ? std::move(uuid) : UuidGenerator(newUuid)) {}

SyncService::~SyncService() = default;

// Replaces the whole config, last sync time included. Remembered ETags stay, as they are stored by
// address and not in the config.
void SyncService::init(SyncConfig config) {
    _config = std::move(config);
}

// Each address has its own key, so after a change of server the old server's ETag is not sent to
// the new one. The key uses the first 32 of the 64 hex digits.
QString SyncService::etagKey(const QString& endpointUrl) {
    // Hashed: URLs hold characters that preferences keys may not.
    return QStringLiteral("sync_etag_") +
           QString::fromLatin1(Digest::sha256(endpointUrl.toUtf8()).toHex().left(32));
}

// An empty ETag deletes the remembered one, after which the next upload that does not overwrite is
// sent as if nothing had been seen. Without _etags nothing is kept.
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

// Separate from downloadData so that a document counts as seen only once the caller says so. Until
// then an upload still names the earlier ETag, and the server can refuse it. The address comes
// from the current config, so call this before init sets another one.
void SyncService::rememberDownloaded(const SyncData& data) {
    _rememberEtag(data.etag);
}

// Has to pass before _send, which uses _config without testing it. Callers run it outside their
// try block, so this error arrives unwrapped.
void SyncService::_requireEnabled() const {
    if (!_config || !_config->enabled) {
        throw general(QStringLiteral("Sync is not enabled"));
    }
}

SyncHeaders SyncService::_buildHeaders() const {
    SyncHeaders headers{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    // Header names are case-insensitive in HTTP. A custom "content-type" therefore replaces the
    // default entry instead of adding a second one, and of two custom headers with the same name
    // the later value wins.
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
            // With no token stored, the request goes out without an Authorization header.
            if (_config->token) {
                put(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *_config->token);
            }
            break;
        case SyncAuthType::basic: {
            // A missing user name or password counts as empty, but the colon is always there.
            // "user" and "pass" become "user:pass", encoded as "dXNlcjpwYXNz".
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

// An id already in the credential store is reused, so the server sees the same device_id across
// uploads. A new one is created only when none is stored, and the write is awaited first: if it
// raises, the upload ends before sending an id that was not kept.
QCoro::Task<QString> SyncService::_getDeviceId() {
    if (_deviceId) {
        co_return *_deviceId;
    }
    const std::optional<QString> stored = co_await _credentials.read(CredentialKeys::deviceId);
    if (stored) {
        co_return *stored;
    }
    const QString created = _uuid();
    co_await _credentials.write(CredentialKeys::deviceId, created);
    co_return created;
}

// Changes only the config held here; nothing is saved.
void SyncService::_updateLastSyncTime() {
    if (_config) {
        _config = _config->copyWith(Timestamp::now());
    }
}

// One exchange with the configured address. Failures are raised in the words of describe, except a
// 412 when the caller allows it, which comes back as a response.
QCoro::Task<HttpResponse> SyncService::_send(HttpMethod method, QByteArray body,
                                             std::optional<QPair<QByteArray, QByteArray>> precondition,
                                             bool allowPreconditionFailed) {
    HttpRequestOptions options;
    for (const auto& [name, value] : _buildHeaders()) {
        options.headers.append({name.toUtf8(), value.toUtf8()});
    }
    if (precondition) {
        options.headers.append(*precondition);
    }
    options.connectTimeout = _transferTimeout;
    options.receiveTimeout = _transferTimeout;
    // A larger reply fails with HttpBodyTooLarge, which describe reports together with the limit.
    options.maxBodySize = _maxResponseBytes;
    const QUrl url(_config->endpointUrl);
    std::exception_ptr failure;
    HttpResponse response;
    try {
        response = co_await httpSend(_network, method, url, std::move(body), std::move(options));
    } catch (...) {
        // Kept as a pointer because failedWithStatus and describe each rethrow it to look at its
        // type.
        failure = std::current_exception();
    }
    // For an upload with a condition, 412 is an expected answer. The response built here carries
    // the status alone, with no body or ETag.
    if (failure && allowPreconditionFailed && failedWithStatus(failure, 412)) {
        HttpResponse refused;
        refused.statusCode = 412;
        co_return refused;
    }
    if (failure) {
        throw describe(failure);
    }
    co_return response;
}

// True means the server answered 200 or 201. False means another status that did not count as a
// failure, in which case neither the ETag nor the sync time changes. A refused condition raises
// SyncConflict, and other standard exceptions from the exchange become a general QmError.
QCoro::Task<bool> SyncService::uploadData(QString text, bool overwrite) {
    _requireEnabled();
    bool conflict = false;
    try {
        const QString deviceId = co_await _getDeviceId();
        Json envelope = Json::object();
        envelope["device_id"] = deviceId.toStdString();
        // Whole seconds: 1700000000999 ms is sent as 1700000000.
        envelope["timestamp"] = QDateTime::currentMSecsSinceEpoch() / 1000;
        envelope["encrypted_data"] = text.toStdString();
        envelope["version"] = "1.0";
        // Names the document this upload replaces: the one last seen here, or
        // none at all when nothing was seen, so a newly set-up installation
        // never replaces another device's vault unknowingly.
        std::optional<QPair<QByteArray, QByteArray>> precondition;
        // With overwrite set, or without _etags, the request carries no condition, so no earlier
        // ETag can hold it back.
        if (_etags && !overwrite) {
            const std::optional<QString> seen = _etags->getString(etagKey(_config->endpointUrl));
            precondition = seen ? qMakePair(QByteArrayLiteral("If-Match"), seen->toLatin1())
                                : qMakePair(QByteArrayLiteral("If-None-Match"), QByteArrayLiteral("*"));
        }
        QByteArray body = jsontext::compact(envelope);
        QCoro::Task<HttpResponse> sending =
            _send(HttpMethod::post, std::move(body), std::move(precondition), true);
        const HttpResponse response = co_await sending;
        if (response.statusCode == 412) {
            conflict = true;
        } else if (response.statusCode == 200 || response.statusCode == 201) {
            // The uploaded document is now the one last seen, so the next upload from here can
            // name it without a download in between.
            _rememberEtag(response.etag);
            _updateLastSyncTime();
            co_return true;
        } else {
            co_return false;
        }
    } catch (const std::exception& error) {
        // The caller names the operation ("上传失败: "); the error keeps its own words.
        throw general(errorMessageText(error));
    }
    // Thrown only after the try block: SyncConflict is a std::exception, and the handler above
    // would turn it into a general error that front-ends could not tell apart.
    if (conflict) {
        throw SyncConflict();
    }
    co_return false;
}

// Returns nothing when the server holds no document. Otherwise the document's shape is checked,
// but nothing is decrypted.
QCoro::Task<std::optional<SyncData>> SyncService::downloadData() {
    _requireEnabled();
    try {
        QByteArray noBody;
        QCoro::Task<HttpResponse> fetching = _send(HttpMethod::get, std::move(noBody), std::nullopt, false);
        const HttpResponse response = co_await fetching;
        // Covers a 204 as well as a 200 without a body.
        if (response.statusCode != 200 || response.body.isEmpty()) {
            // Nothing stored there: an ETag remembered from before names nothing.
            _rememberEtag(QByteArray());
            co_return std::nullopt;
        }
        // A large vault's document takes a while to parse: on a worker.
        const bool isJson = isJsonContentType(response.contentType);
        // The lambda holds its own QByteArray, so the worker does not depend on this coroutine's
        // local response.
        std::function<DownloadedBody()> read = [bytes = response.body, isJson] {
            return readBody(bytes, isJson);
        };
        QCoro::Task<DownloadedBody> reading = runOnWorker<DownloadedBody>(std::move(read));
        const DownloadedBody downloaded = co_await reading;
        const Json& body = downloaded.document;
        // A JSON null also means that nothing is stored, and it returns before the sync time is
        // touched.
        if (isJson && body.is_null()) {
            co_return std::nullopt;
        }
        _updateLastSyncTime();

        if (!body.is_object()) {
            throw general(QCoreApplication::translate("SyncService",
                                                      "服务器返回数据格式错误：期望 JSON 对象，实际收到 ") +
                          jsontext::typeName(body));
        }
        SyncData data{downloaded.text, response.etag};

        const Json* encrypted = present(body, "data");
        // If data is not an object, nonce stays null and the document is reported as incomplete.
        // The accepted shape is an object with data.nonce, exportedAt and version, all three of
        // them strings.
        const Json* nonce = encrypted && encrypted->is_object() ? present(*encrypted, "nonce") : nullptr;
        const Json* exportedAt = present(body, "exportedAt");
        const Json* version = present(body, "version");
        if (!nonce || !exportedAt || !version) {
            throw general(
                QCoreApplication::translate("SyncService", "服务器返回数据格式不完整，缺少必需字段"));
        }
        if (!nonce->is_string() || !exportedAt->is_string() || !version->is_string()) {
            throw general(QCoreApplication::translate(
                "SyncService", "服务器返回数据类型错误：nonce/version/exportedAt 必须是字符串"));
        }
        const QString exportedAtText = QString::fromStdString(exportedAt->get<std::string>());
        // The parsed time is discarded; parsing only proves that the text is a valid date-time.
        if (!parseTimeText(exportedAtText)) {
            throw QmError(QStringLiteral("Invalid date format\n") + exportedAtText, QmError::Kind::format,
                          QM_TRACE_HERE);
        }
        co_return data;
    } catch (const std::exception& error) {
        // Whatever its kind inside the try block, a standard exception leaves here as a general
        // error, including the format error raised just above.
        throw general(errorMessageText(error));
    }
}

// Performs a complete download, with the same effects on the sync time and the remembered ETag. A
// server with nothing stored counts as reachable, while a disabled config or a malformed document
// gives false.
QCoro::Task<bool> SyncService::testConnection() {
    try {
        co_await downloadData();
        co_return true;
    } catch (...) {
        co_return false;
    }
}

}  // namespace qm
