/*
 * Runs a GET on Qt's network stack and turns its signals into one awaited result or one exception.
 * The lambdas in httpGet() share its locals by reference: they record why a request was stopped,
 * move arriving bytes to the sink or the response, and restart a single watchdog timer. A
 * time-out, a cancellation and a failure of our own each set their flag and abort the reply, which
 * ends the await. Only then are the flags, the status and the transport error weighed, in that
 * order.
 */
#include "core/update/HttpClient.h"

#include <QCoroNetworkReply>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <optional>

namespace qm {

void CancelToken::cancel() {
    if (_cancelled) {
        return;
    }
    // Set before the signal so that slots already see the token as cancelled. A second call
    // returns early and emits nothing.
    _cancelled = true;
    emit cancelled();
}

HttpClientError::HttpClientError(HttpErrorKind kind, const QString& message, int statusCode, bool socketCause)
    : QmError(message, QmError::Kind::general),
      _httpKind(kind),
      _statusCode(statusCode),
      _socketCause(socketCause) {}

namespace {

// Sorts Qt's error codes into our kinds. HTTP status errors such as 404 fall to the default
// branch, but httpGet() tests the status first and reports them as badResponse.
HttpClientError fromReply(const QNetworkReply& reply) {
    const QString message = reply.errorString();
    switch (reply.error()) {
        case QNetworkReply::TimeoutError:
            return HttpClientError(HttpErrorKind::connectionTimeout, message);
        case QNetworkReply::SslHandshakeFailedError:
            return HttpClientError(HttpErrorKind::badCertificate, message);
        case QNetworkReply::OperationCanceledError:
            return HttpClientError(HttpErrorKind::cancel, message);
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
        case QNetworkReply::UnknownProxyError:
            return HttpClientError(HttpErrorKind::connectionError, message);
        case QNetworkReply::RemoteHostClosedError:
            return HttpClientError(HttpErrorKind::unknown, message, 0, true);
        default:
            return HttpClientError(HttpErrorKind::unknown, message);
    }
}

}  // namespace

QCoro::Task<HttpResponse> httpGet(QNetworkAccessManager& manager, QUrl url, HttpRequestOptions options) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : options.headers) {
        request.setRawHeader(name, value);
    }

    // The token emits its signal once, so one cancelled earlier would never stop a request started
    // now.
    if (options.cancelToken && options.cancelToken->isCancelled()) {
        throw HttpClientError(HttpErrorKind::cancel, QStringLiteral("Request cancelled"));
    }

    QPointer<QNetworkReply> reply = manager.get(request);
    HttpResponse response;
    std::optional<HttpErrorKind> timedOut;
    bool cancelled = false;
    std::optional<QmError> ownFailure;
    bool sending = true;
    qint64 received = 0;
    QTimer watchdog;
    watchdog.setSingleShot(true);

    // The first failure is kept. It is stored before abort(), because aborting can emit signals at
    // once and those handlers look at it.
    const auto fail = [&](QmError error) {
        if (!ownFailure) {
            ownFailure = std::move(error);
        }
        reply->abort();
    };
    const auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || ownFailure) {
            return;
        }
        // Tested before writing, so the sink never holds more than the limit. With a limit of 1000
        // and 900 received, a chunk of 200 is refused whole and 900 bytes remain.
        if (options.maxBodySize >= 0 && received + chunk.size() > options.maxBodySize) {
            fail(QmError(QStringLiteral("Response body larger than %1 bytes").arg(options.maxBodySize),
                         QmError::Kind::format, QM_TRACE_HERE));
            return;
        }
        received += chunk.size();
        if (options.sink != nullptr) {
            // A short write counts as a failure too, since the bytes left over would be missing
            // from the file.
            if (options.sink->write(chunk) != chunk.size()) {
                fail(QmError(QStringLiteral("Cannot write downloaded data: ") + options.sink->errorString(),
                             QmError::Kind::general, QM_TRACE_HERE));
            }
        } else {
            response.body += chunk;
        }
    };
    // Each call restarts the countdown, so the limit applies to silence and not to the whole
    // transfer. A slow body may take far longer than receiveTimeout as long as data keeps coming.
    const auto rearm = [&] { watchdog.start(sending ? options.connectTimeout : options.receiveTimeout); };

    QObject::connect(&watchdog, &QTimer::timeout, reply, [&] {
        timedOut = sending ? HttpErrorKind::connectionTimeout : HttpErrorKind::receiveTimeout;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &watchdog, [&] {
        sending = false;
        rearm();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &watchdog, [&] {
        sending = false;
        rearm();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &watchdog, [&] {
        sending = false;
        rearm();
        drain();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &watchdog, [&](qint64 received, qint64 total) {
        if (options.onProgress && !ownFailure && !timedOut && !cancelled) {
            // Qt closes an unknown length with total = received; keep it unknown.
            const bool known = reply->header(QNetworkRequest::ContentLengthHeader).isValid();
            options.onProgress(received, known ? total : -1);
        }
    });
    if (options.cancelToken) {
        QObject::connect(options.cancelToken.get(), &CancelToken::cancelled, &watchdog, [&] {
            cancelled = true;
            reply->abort();
        });
    }
    rearm();

    // Resumes when the reply finishes, whether it succeeded, failed or was aborted; nothing is
    // thrown here.
    co_await reply.data();

    // From here on no timer or token can change the outcome while it is being read.
    watchdog.stop();
    QObject::disconnect(reply, nullptr, &watchdog, nullptr);
    if (options.cancelToken) {
        QObject::disconnect(options.cancelToken.get(), nullptr, &watchdog, nullptr);
    }
    // Picks up bytes still buffered after the last readyRead. This can itself exceed the limit or
    // fail to write, so ownFailure is tested again below.
    if (!ownFailure && !timedOut && !cancelled && reply->error() == QNetworkReply::NoError) {
        drain();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    response.statusCode = status.isValid() ? status.toInt() : 0;
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QString errorText = reply->errorString();
    const std::optional<HttpClientError> transportError =
        reply->error() != QNetworkReply::NoError ? std::optional(fromReply(*reply)) : std::nullopt;
    reply->deleteLater();

    // An aborted reply reports "operation canceled" whatever the reason for the abort. Our own
    // flags therefore come before the transport error; otherwise a time-out would look like a
    // cancellation by the user.
    if (cancelled) {
        throw HttpClientError(HttpErrorKind::cancel, QStringLiteral("Request cancelled"));
    }
    if (ownFailure) {
        throw *ownFailure;
    }
    if (timedOut) {
        const auto limit =
            *timedOut == HttpErrorKind::connectionTimeout ? options.connectTimeout : options.receiveTimeout;
        throw HttpClientError(
            *timedOut,
            QStringLiteral("No answer from %1 within %2 ms").arg(url.toString()).arg(limit.count()));
    }
    // Qt also reports an error for statuses such as 404, so this test precedes the transport error
    // to keep the status code. A status of 0 means that no HTTP status arrived, and the transport
    // error decides.
    if (response.statusCode != 0 && (response.statusCode < 200 || response.statusCode > 299)) {
        throw HttpClientError(HttpErrorKind::badResponse, errorText, response.statusCode);
    }
    if (transportError) {
        throw *transportError;
    }
    co_return response;
}

}  // namespace qm
