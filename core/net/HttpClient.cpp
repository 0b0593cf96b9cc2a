/*
 * Sends an HTTP request as a coroutine and returns the complete response or throws an error that
 * names the cause. httpSend runs one loop pass per hop: it starts the request, lets signal
 * handlers enforce timeouts, the size cap and cancellation while it waits, then turns the outcome
 * into a result, an exception or another hop. A handler that stops a request records the cause and
 * aborts the reply; the throwing happens after the wait. decideRedirect rules on redirects, and
 * httpErrorOf translates Qt's network errors.
 */
#include "core/net/HttpClient.h"

#include <QCoroNetworkReply>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <optional>

#include "common/QmError.h"
#include "common/WholeFile.h"

namespace qm {

void CancelToken::cancel() {
    if (_cancelled) {
        return;
    }
    // Set before the signal goes out, so a slot that calls cancel again returns at once and the
    // signal is emitted once per token.
    _cancelled = true;
    emit cancelled();
}

HttpClientError::HttpClientError(HttpErrorKind kind, const QString& message, int statusCode, bool socketCause,
                                 QString reasonPhrase)
    : QmError(message, QmError::Kind::general),
      _httpKind(kind),
      _statusCode(statusCode),
      _socketCause(socketCause),
      _reasonPhrase(std::move(reasonPhrase)) {}

HttpBodyTooLarge::HttpBodyTooLarge(qint64 limit)
    : QmError(QStringLiteral("Response body larger than %1 bytes").arg(limit), Kind::format), _limit(limit) {}

// Hands back an exception_ptr because the cases give different exception types, which the caller
// can then rethrow later with their type intact.
std::exception_ptr httpErrorOf(QNetworkReply::NetworkError code, const QString& message) {
    switch (code) {
        case QNetworkReply::TimeoutError:
            return std::make_exception_ptr(HttpClientError(HttpErrorKind::connectionTimeout, message));
        case QNetworkReply::SslHandshakeFailedError:
            return std::make_exception_ptr(HttpClientError(HttpErrorKind::badCertificate, message));
        case QNetworkReply::OperationCanceledError:
            return std::make_exception_ptr(HttpClientError(HttpErrorKind::cancel, message));
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
        case QNetworkReply::ProxyAuthenticationRequiredError:
        case QNetworkReply::UnknownProxyError:
            return std::make_exception_ptr(HttpClientError(HttpErrorKind::connectionError, message));
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            return std::make_exception_ptr(SocketError(message));
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::ProtocolUnknownError:
        case QNetworkReply::ProtocolInvalidOperationError:
            return std::make_exception_ptr(HttpProtocolError(message));
        // A peer that closes the connection counts as unknown, but with socketCause true, which
        // tells it from the other unknown failures; 0 stands for no HTTP status.
        case QNetworkReply::RemoteHostClosedError:
            return std::make_exception_ptr(HttpClientError(HttpErrorKind::unknown, message, 0, true));
        default:
            return std::make_exception_ptr(HttpClientError(HttpErrorKind::unknown, message));
    }
}

namespace {

int effectivePort(const QUrl& url) {
    // An explicit port wins; otherwise https gives 443 and any other scheme 80.
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

// Other 3xx codes, such as 304, are not followed and end as badResponse in httpSend.
bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

RedirectDecision decideRedirect(HttpMethod method, const QUrl& from, const QUrl& to) {
    RedirectDecision decision;
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    if (method != HttpMethod::get) {
        decision.refusal = QStringLiteral("a request with a body is never re-sent after a redirect");
    } else if (!to.isValid() || to.host().isEmpty() ||
               (toScheme != QLatin1String("http") && toScheme != QLatin1String("https"))) {
        decision.refusal = QStringLiteral("redirect to an address that is not http or https");
    } else if (fromScheme == QLatin1String("https") && toScheme == QLatin1String("http")) {
        decision.refusal = QStringLiteral("redirect from https to plain http");
    } else {
        decision.follow = true;
        // Headers survive only on the same host and port. Going from http to https on one host
        // changes the default port from 80 to 443, so that redirect is followed without them. This
        // keeps credentials in headers from reaching another origin.
        decision.keepHeaders = from.host().compare(to.host(), Qt::CaseInsensitive) == 0 &&
                               effectivePort(from) == effectivePort(to);
    }
    return decision;
}

// Everything but manager is taken by value, because the coroutine can outlive the caller's
// arguments; manager must stay alive until the task ends.
QCoro::Task<HttpResponse> httpSend(QNetworkAccessManager& manager, HttpMethod method, QUrl url,
                                   QByteArray body, HttpRequestOptions options) {
    // A token emits its signal just once, so one cancelled earlier would never reach the handlers
    // below.
    if (options.cancelToken && options.cancelToken->isCancelled()) {
        throw HttpClientError(HttpErrorKind::cancel, QStringLiteral("Request cancelled"));
    }

    // The whole exchange, every hop included.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(options.totalTimeout);
    bool keepHeaders = true;
    QUrl current = url;

    for (int hop = 0;; ++hop) {
        // A timer that has already fired will not signal the next reply, so a spent deadline must
        // be caught before a new hop starts.
        if (!deadline.isActive()) {
            throw HttpClientError(HttpErrorKind::receiveTimeout,
                                  QStringLiteral("No complete answer from %1 within %2 ms")
                                      .arg(url.toString(QUrl::RemoveUserInfo))
                                      .arg(options.totalTimeout.count()));
        }
        QNetworkRequest request(current);
        // Redirects are answered here, by decideRedirect, never by Qt.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (keepHeaders) {
            for (const auto& [name, value] : options.headers) {
                request.setRawHeader(name, value);
            }
        }
        QPointer<QNetworkReply> reply =
            method == HttpMethod::post ? manager.post(request, body) : manager.get(request);

        HttpResponse response;
        // These record why a hop was cut short. The handlers fill them in and the code after the
        // wait reads them, because the reply itself reports an abort merely as
        // OperationCanceledError.
        std::optional<HttpErrorKind> timedOut;
        bool overall = false;
        bool cancelled = false;
        std::exception_ptr ownFailure;
        bool sending = true;
        bool discardBody = false;  // a redirect's own body is never kept
        qint64 received = 0;
        QTimer watchdog;
        watchdog.setSingleShot(true);

        // Keeps the first error and stores it before aborting, so the cause is in place when the
        // abort finishes the reply.
        const auto fail = [&](std::exception_ptr error) {
            if (!ownFailure) {
                ownFailure = std::move(error);
            }
            reply->abort();
        };
        const auto overCap = [&](qint64 size) {
            return options.maxBodySize >= 0 && size > options.maxBodySize;
        };
        const auto drain = [&] {
            const QByteArray chunk = reply->readAll();
            if (chunk.isEmpty() || ownFailure) {
                return;
            }
            // The cap is tested before the chunk is kept: with a cap of 10 and 8 received, 2 more
            // bytes pass and 3 fail. A negative cap means no limit. Chunks already written to the
            // sink stay there after a failure.
            if (overCap(received + chunk.size())) {
                fail(std::make_exception_ptr(HttpBodyTooLarge(options.maxBodySize)));
                return;
            }
            received += chunk.size();
            // Redirect bodies count towards the cap although they are discarded.
            if (discardBody) {
                return;
            }
            if (options.sink != nullptr) {
                if (!wholefile::writeAll(*options.sink, chunk)) {
                    fail(std::make_exception_ptr(QmError(
                        QStringLiteral("Cannot write downloaded data: ") + options.sink->errorString(),
                        QmError::Kind::general, QM_TRACE_HERE)));
                }
            } else {
                response.body += chunk;
            }
        };
        // Restarts the idle limit: connectTimeout until the request is sent or an answer begins,
        // receiveTimeout after that. Each restart begins a full interval, so a slow but steady
        // download does not trip it; the overall deadline still applies.
        const auto rearm = [&] { watchdog.start(sending ? options.connectTimeout : options.receiveTimeout); };
        const auto answered = [&] {
            sending = false;
            rearm();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            discardBody = isRedirect(status);
            // A length announced past the cap is refused before any byte of it.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && overCap(length.toLongLong())) {
                fail(std::make_exception_ptr(HttpBodyTooLarge(options.maxBodySize)));
            }
        };

        QObject::connect(&watchdog, &QTimer::timeout, reply, [&] {
            timedOut = sending ? HttpErrorKind::connectionTimeout : HttpErrorKind::receiveTimeout;
            reply->abort();
        });
        QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
            timedOut = HttpErrorKind::receiveTimeout;
            overall = true;
            reply->abort();
        });
        // Using watchdog as the context ties the handler to this hop, whose locals it captures by
        // reference.
        QObject::connect(reply, &QNetworkReply::requestSent, &watchdog, [&] {
            sending = false;
            rearm();
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &watchdog, answered);
        QObject::connect(reply, &QNetworkReply::readyRead, &watchdog, [&] {
            sending = false;
            rearm();
            drain();
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &watchdog, [&](qint64 done, qint64 total) {
            // Stays silent for redirect bodies and once the hop is being aborted. A total of -1
            // tells the caller that the length is unknown.
            if (options.onProgress && !discardBody && !ownFailure && !timedOut && !cancelled) {
                // Qt closes an unknown length with total = received; keep it unknown.
                const bool known = reply->header(QNetworkRequest::ContentLengthHeader).isValid();
                options.onProgress(done, known ? total : -1);
            }
        });
        if (options.cancelToken) {
            QObject::connect(options.cancelToken.get(), &CancelToken::cancelled, &watchdog, [&] {
                cancelled = true;
                reply->abort();
            });
        }
        rearm();

        // data() is the QPointer's raw pointer, not the body. The coroutine sleeps until the reply
        // finishes, either normally or through an abort from a handler.
        co_await reply.data();

        watchdog.stop();
        QObject::disconnect(reply, nullptr, &watchdog, nullptr);
        // deadline outlives this hop, and deleteLater only defers the reply's end, so a handler
        // left connected could run with references to locals that are gone.
        QObject::disconnect(&deadline, nullptr, reply, nullptr);
        if (options.cancelToken) {
            QObject::disconnect(options.cancelToken.get(), nullptr, &watchdog, nullptr);
        }
        // Picks up bytes left unread when the reply finished. This can still exceed the cap or
        // fail to write, so ownFailure is examined after it.
        if (!ownFailure && !timedOut && !cancelled && reply->error() == QNetworkReply::NoError) {
            drain();
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        response.statusCode = status.isValid() ? status.toInt() : 0;
        response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        response.etag = reply->rawHeader("ETag");
        response.finalUrl = current;
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QString errorText = reply->errorString();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const std::exception_ptr transportError = reply->error() != QNetworkReply::NoError
                                                      ? httpErrorOf(reply->error(), reply->errorString())
                                                      : std::exception_ptr();
        // Scheduled before the throws below, so each of them releases the reply; what they need
        // has been copied out above.
        reply->deleteLater();

        // Recorded causes go before the reply's own error, which after an abort would read as a
        // cancel whatever the reason.
        if (cancelled) {
            throw HttpClientError(HttpErrorKind::cancel, QStringLiteral("Request cancelled"));
        }
        if (ownFailure) {
            std::rethrow_exception(ownFailure);
        }
        if (timedOut) {
            const auto limit = overall                                         ? options.totalTimeout
                               : *timedOut == HttpErrorKind::connectionTimeout ? options.connectTimeout
                                                                               : options.receiveTimeout;
            throw HttpClientError(
                *timedOut, QStringLiteral("No %1 from %2 within %3 ms")
                               .arg(overall ? QStringLiteral("complete answer") : QStringLiteral("answer"))
                               .arg(current.toString(QUrl::RemoveUserInfo))
                               .arg(limit.count()));
        }
        if (isRedirect(response.statusCode) && target.isValid()) {
            const QUrl next = current.resolved(target);
            const RedirectDecision decision = decideRedirect(method, current, next);
            // hop counts from 0: with maxRedirects 3, redirects at hops 0, 1 and 2 are followed
            // and one at hop 3 is refused, making at most four requests.
            if (!decision.follow || hop >= options.maxRedirects) {
                const QString why = decision.follow
                                        ? QStringLiteral("more than %1 redirects").arg(options.maxRedirects)
                                        : decision.refusal;
                throw HttpClientError(HttpErrorKind::badResponse,
                                      QStringLiteral("Redirect (HTTP %1) to %2 not followed: %3")
                                          .arg(response.statusCode)
                                          .arg(next.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery), why),
                                      response.statusCode, false, reason);
            }
            // Once dropped, the headers stay dropped, even if a later hop returns to the first
            // host.
            keepHeaders = keepHeaders && decision.keepHeaders;
            current = next;
            continue;
        }
        // Tested before transportError because Qt also reports statuses such as 404 as network
        // errors, and that route would lose the status code.
        if (response.statusCode != 0 && (response.statusCode < 200 || response.statusCode > 299)) {
            throw HttpClientError(HttpErrorKind::badResponse, errorText, response.statusCode, false, reason);
        }
        if (transportError) {
            std::rethrow_exception(transportError);
        }
        co_return response;
    }
}

QCoro::Task<HttpResponse> httpGet(QNetworkAccessManager& manager, QUrl url, HttpRequestOptions options) {
    QByteArray noBody;
    HttpResponse response =
        co_await httpSend(manager, HttpMethod::get, std::move(url), std::move(noBody), std::move(options));
    co_return response;
}

}  // namespace qm
