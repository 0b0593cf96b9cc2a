#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

#include "common/QmError.h"

class QIODevice;
class QNetworkAccessManager;

namespace qm {

// Cancels one running request from outside it.
class CancelToken : public QObject {
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return _cancelled; }

signals:
    void cancelled();

private:
    bool _cancelled = false;
};

enum class HttpErrorKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,  // a status outside 200 to 299
    cancel,
    connectionError,
    unknown,
};

// A failure reported by the HTTP client. It reads as a general error with
// Qt's own description; the kind and status let callers word it for people.
class HttpClientError : public QmError {
public:
    HttpClientError(HttpErrorKind kind, const QString& message, int statusCode = 0, bool socketCause = false);

    HttpErrorKind httpKind() const { return _httpKind; }
    int statusCode() const { return _statusCode; }
    // The transport broke (connection reset or closed) rather than HTTP itself.
    bool causedBySocket() const { return _socketCause; }

private:
    HttpErrorKind _httpKind;
    int _statusCode;
    bool _socketCause;
};

struct HttpRequestOptions {
    // Until the request is sent.
    std::chrono::milliseconds connectTimeout{30000};
    // Longest silence while waiting for and receiving the response.
    std::chrono::milliseconds receiveTimeout{30000};
    QList<QPair<QByteArray, QByteArray>> headers;
    // A body beyond this size is refused, kept or streamed (-1: no limit).
    qint64 maxBodySize = -1;
    // When set, the body is written here as it arrives instead of kept.
    QIODevice* sink = nullptr;
    // Bytes received and expected (-1 when the server gives no length).
    std::function<void(qint64, qint64)> onProgress;
    std::shared_ptr<CancelToken> cancelToken;
};

struct HttpResponse {
    int statusCode = 0;
    QByteArray contentType;
    QByteArray body;  // empty when streamed to a sink
};

// GET with time-outs, cancellation and an optional sink. Raises
// HttpClientError for transport failures and statuses outside 200 to 299,
// and QmError when the sink refuses data or the body is too large.
QCoro::Task<HttpResponse> httpGet(QNetworkAccessManager& manager, QUrl url, HttpRequestOptions options);

}  // namespace qm
