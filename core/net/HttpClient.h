#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QNetworkReply>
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
    badResponse,  // a status outside 200 to 299, a redirect not followed included
    cancel,
    connectionError,
    unknown,
};

// A failure reported by the HTTP client. It reads as a general error with
// Qt's own description; the kind and status let callers word it for people.
class HttpClientError : public QmError {
public:
    HttpClientError(HttpErrorKind kind, const QString& message, int statusCode = 0, bool socketCause = false,
                    QString reasonPhrase = {});

    HttpErrorKind httpKind() const { return _httpKind; }
    int statusCode() const { return _statusCode; }
    // The server's words after the status code ("Not Found"), when it sent any.
    const QString& reasonPhrase() const { return _reasonPhrase; }
    // The transport broke (connection reset or closed) rather than HTTP itself.
    bool causedBySocket() const { return _socketCause; }

private:
    HttpErrorKind _httpKind;
    int _statusCode;
    bool _socketCause;
    QString _reasonPhrase;
};

// Qt found the answer broken as HTTP (its protocol failures).
class HttpProtocolError : public QmError {
public:
    explicit HttpProtocolError(const QString& message) : QmError(message, Kind::general) {}
};

// The local network stack failed before any server was involved (no network,
// a broken network session).
class SocketError : public QmError {
public:
    explicit SocketError(const QString& message) : QmError(message, Kind::general) {}
};

// The body passed the caller's cap while it arrived; reading stopped there.
class HttpBodyTooLarge : public QmError {
public:
    explicit HttpBodyTooLarge(qint64 limit);
    qint64 limit() const { return _limit; }

private:
    qint64 _limit;
};

// The error a transport failure Qt reports becomes: time-outs, certificates,
// cancels and refused connections are HttpClientError kinds; local network
// failures SocketError; protocol failures HttpProtocolError.
std::exception_ptr httpErrorOf(QNetworkReply::NetworkError code, const QString& message);

enum class HttpMethod { get, post };

// Whether and how one redirect is followed. Decided here only, for every
// request the program sends.
struct RedirectDecision {
    bool follow = false;
    // Authorization and the caller's other headers go along only while every
    // hop stays on the first host and port.
    bool keepHeaders = false;
    QString refusal;  // why it is not followed
};

// A request with a body is never re-sent (a POST answered with a redirect
// fails); a GET follows within its scheme or from http to https, never from
// https to http or to another scheme.
RedirectDecision decideRedirect(HttpMethod method, const QUrl& from, const QUrl& to);

struct HttpRequestOptions {
    // Until the request is sent.
    std::chrono::milliseconds connectTimeout{30000};
    // Longest silence while waiting for and receiving the response.
    std::chrono::milliseconds receiveTimeout{30000};
    // The whole exchange, redirects included: a server that trickles a byte
    // now and then cannot hold a request longer than this.
    std::chrono::milliseconds totalTimeout{std::chrono::minutes(5)};
    // Sent with the request, and with redirects only to the same host and port.
    QList<QPair<QByteArray, QByteArray>> headers;
    // A body beyond this size is refused as soon as it passes it (-1: no limit).
    qint64 maxBodySize = -1;
    // When set, the body of the final answer is written here as it arrives
    // instead of kept.
    QIODevice* sink = nullptr;
    // Bytes received and expected (-1 when the server gives no length).
    std::function<void(qint64, qint64)> onProgress;
    std::shared_ptr<CancelToken> cancelToken;
    // Redirects followed before giving up.
    int maxRedirects = 10;
};

struct HttpResponse {
    int statusCode = 0;
    QByteArray contentType;
    QByteArray etag;  // the ETag header, empty when none was sent
    QByteArray body;  // empty when streamed to a sink
    QUrl finalUrl;    // where the answer came from after redirects
};

// One request with time-outs, cancellation, a size cap and the redirect
// policy above. Raises HttpClientError for transport failures and statuses
// outside 200 to 299 (a redirect not followed included), HttpProtocolError,
// SocketError, HttpBodyTooLarge, and QmError when the sink refuses data.
QCoro::Task<HttpResponse> httpSend(QNetworkAccessManager& manager, HttpMethod method, QUrl url,
                                   QByteArray body, HttpRequestOptions options);

QCoro::Task<HttpResponse> httpGet(QNetworkAccessManager& manager, QUrl url, HttpRequestOptions options);

}  // namespace qm
