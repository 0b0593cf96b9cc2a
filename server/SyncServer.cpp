/*
 * Serves one stored document and its history over HTTP or HTTPS. The listener wraps each accepted
 * descriptor in a plain or TLS socket, and the server counts it against its limits before an
 * HttpConnection takes over. That connection calls back with checkHead, which settles path,
 * credentials, method and upload slot, then with handle for the answer and exchanged for the log
 * line. Reads are answered directly, while an upload is checked on a worker and returns to the
 * server's thread to be compared with the current document and stored. Call listen() first; url()
 * and port() depend on the bound listener.
 */
#include "server/SyncServer.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/resource.h>

#include <QDateTime>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "common/QmError.h"
#include "server/UploadCheck.h"

namespace qm::server {

namespace {

using Json = nlohmann::ordered_json;

// Descriptors kept free for the data folder's files, the signal pipe and the listener.
constexpr int reservedDescriptors = 32;
constexpr int listenBacklog = 1024;
// Uploads read and checked at once; more are answered 503, to come back after this long.
constexpr int maxUploadsAtOnce = 2;
constexpr int busyRetryAfterSeconds = 5;

QmError failure(const QString& message) {
    return QmError(message, QmError::Kind::general, QM_TRACE_HERE);
}

// The word in `what` only names the file's role in the error text. An empty file is no error here:
// tlsConfiguration refuses it afterwards, because no certificate or key can be parsed from it.
QByteArray readFile(const QString& path, const char* what) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw failure(
            QStringLiteral("cannot read %1 %2: %3").arg(QLatin1String(what), path, file.errorString()));
    }
    return file.readAll();
}

// Refuses an encrypted key instead of asking for its password on a terminal.
int noPassword(char*, int, int, void*) {
    return -1;
}

// Builds the whole TLS setup or throws, so a bad pair of files shows up at start and not at the
// first handshake. The certificate file is parsed twice: by Qt for the chain that is sent to
// clients, and by OpenSSL for the comparison with the key.
QSslConfiguration tlsConfiguration(const QString& certificateFile, const QString& keyFile) {
    const QByteArray certificateData = readFile(certificateFile, "certificate");
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificateData);
    if (chain.isEmpty()) {
        throw failure(QStringLiteral("no PEM certificate in %1").arg(certificateFile));
    }
    // Read by OpenSSL itself, so every key type it can serve with (RSA, EC,
    // Ed25519, Ed448) is taken; Qt reads only some of them.
    const QByteArray keyData = readFile(keyFile, "key");
    const std::unique_ptr<BIO, decltype(&BIO_free)> keyInput(
        BIO_new_mem_buf(keyData.constData(), int(keyData.size())), &BIO_free);
    EVP_PKEY* key =
        keyInput ? PEM_read_bio_PrivateKey(keyInput.get(), nullptr, &noPassword, nullptr) : nullptr;
    // OpenSSL keeps errors in a queue per thread. Emptying it here keeps a failed parse from being
    // reported later as the error of some unrelated TLS call on this thread.
    ERR_clear_error();
    if (!key) {
        throw failure(QStringLiteral("no unencrypted PEM private key in %1").arg(keyFile));
    }
    // Owned from here, so the throw below for a mismatched certificate frees the key too. The raw
    // `key` stays usable for the comparison, and release() later passes ownership on without
    // freeing it.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> owned(key, &EVP_PKEY_free);
    // The first certificate of the file is the server's own.
    const std::unique_ptr<BIO, decltype(&BIO_free)> certificateInput(
        BIO_new_mem_buf(certificateData.constData(), int(certificateData.size())), &BIO_free);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        certificateInput ? PEM_read_bio_X509(certificateInput.get(), nullptr, &noPassword, nullptr) : nullptr,
        &X509_free);
    if (!certificate || X509_check_private_key(certificate.get(), key) != 1) {
        ERR_clear_error();
        throw failure(QStringLiteral("the certificate in %1 does not belong to the key in %2: every TLS "
                                     "handshake would fail")
                          .arg(certificateFile, keyFile));
    }
    // QSslKey owns the key from here on.
    const QSslKey sslKey(Qt::HANDLE(owned.release()), QSsl::PrivateKey);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificateChain(chain);
    configuration.setPrivateKey(sslKey);
    // Clients are not asked for a certificate; they prove themselves with the credentials that
    // checkHead examines.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    return configuration;
}

// Whether an If-Match or If-None-Match value names the current document
// (strong comparison; "*" names any document).
bool matches(const QByteArray& condition, const std::optional<DocumentStore::Document>& current) {
    // The header may list several tags, as in `"a", "b"`, and one hit is enough. With no current
    // document nothing matches, not even "*": If-Match: * then fails, and If-None-Match: * lets a
    // first upload through. A weak tag such as W/"a" differs from "a" byte for byte and so does
    // not match it.
    for (const QByteArray& candidate : condition.split(',')) {
        const QByteArray tag = candidate.trimmed();
        if (current && (tag == "*" || tag == current->entry.etag)) {
            return true;
        }
    }
    return false;
}

// A path as the log shows it: printable ASCII only, and not endless.
QString loggable(const QByteArray& text) {
    if (text.isEmpty()) {
        return QStringLiteral("-");
    }
    QString out;
    // The cut is made on the input bytes, before escaping, so 200 bytes can grow to 600 characters
    // plus the dots. A space counts as unprintable here because spaces separate the fields of a
    // log line: "/a b" becomes "/a%20b", and a line feed becomes "%0a" and cannot start a new
    // line.
    for (const char c : text.left(200)) {
        if (c > 32 && c < 127) {
            out += QLatin1Char(c);
        } else {
            out += QStringLiteral("%%1").arg(uchar(c), 2, 16, QLatin1Char('0'));
        }
    }
    return text.size() > 200 ? out + QStringLiteral("...") : out;
}

// An address as people write it (IPv4 seen through an IPv6 socket as IPv4).
QString loggablePeer(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : address.toString();
}

}  // namespace

void SyncListener::incomingConnection(qintptr descriptor) {
    if (_tls) {
        auto* socket = new QSslSocket(this);
        socket->setSslConfiguration(*_tls);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Connected before encryption starts, so an early handshake error is not missed. Other
        // socket errors are ignored here, as they are no sign of a TLS problem.
        connect(socket, &QAbstractSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) {
                    if (error == QAbstractSocket::SslHandshakeFailedError) {
                        _handshakeFailed(socket->peerAddress(), socket->errorString());
                    }
                });
        socket->startServerEncryption();
        // The socket is queued while its handshake is still running. A client that stalls in the
        // handshake therefore already counts against the connection limits.
        addPendingConnection(socket);
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    addPendingConnection(socket);
}

void SyncListener::_handshakeFailed(const QHostAddress& peer, const QString& reason) {
    // One line now and then: a client that cannot speak TLS retries often.
    ++_handshakeFailures;
    // The timer is invalid until its first start, so the first failure is logged at once. If seven
    // more follow within ten seconds they are only counted, and the next one after that logs a
    // total of 8, itself included.
    if (_log && (!_handshakeLogged.isValid() || _handshakeLogged.hasExpired(10000))) {
        _log(QStringLiteral("warning: TLS handshake with %1 failed (%2); %3 failed since the last such line")
                 .arg(loggablePeer(peer), reason)
                 .arg(_handshakeFailures));
        _handshakeLogged.start();
        _handshakeFailures = 0;
    }
}

// The options are copied, but the store is held by reference and must outlive the server. Nothing
// is accepted yet: the signals are wired up here, and listen() opens the port.
SyncServer::SyncServer(const ServerOptions& options, DocumentStore& store, LogSink log, QObject* parent)
    : QObject(parent),
      _options(options),
      _store(store),
      _log(std::move(log)),
      _auth(options.auth),
      _maxConnections(options.maxConnections) {
    _listener.setLog(_log);
    connect(&_listener, &QTcpServer::newConnection, this, &SyncServer::_accept);
    connect(&_listener, &QTcpServer::acceptError, this, &SyncServer::_onAcceptError);
    _resumeAccepting.setSingleShot(true);
    connect(&_resumeAccepting, &QTimer::timeout, &_listener, &QTcpServer::resumeAccepting);
}

void SyncServer::_accept() {
    // Takes the whole queue, since several connections may be waiting by the time the signal is
    // handled. The counts are compared before they are raised, so with a limit of 32 per address
    // the 32nd connection is served and the 33rd is closed.
    while (QTcpSocket* socket = _listener.nextPendingConnection()) {
        // A connection that arrives shows that accepting works again, so the next failure starts
        // from the shortest wait.
        _acceptBackoff = std::chrono::milliseconds(0);
        const QString peer = loggablePeer(socket->peerAddress());
        if (_open >= _maxConnections || _openFrom.value(peer) >= _options.maxConnectionsPerAddress) {
            _refuseConnection(peer, socket);
            continue;
        }
        ++_open;
        ++_openFrom[peer];
        // The server is the parent, which is how stop() finds the connection later.
        auto* connection = new HttpConnection(socket, *this, _options.limits, this);
        // The address text is captured now because the socket may no longer know its peer when the
        // connection ends. Both counters fall in this one place, however the connection ended, and
        // an address with no connections left is removed so that the table does not grow with
        // every client ever seen.
        connect(connection, &QObject::destroyed, this, [this, peer] {
            --_open;
            if (--_openFrom[peer] <= 0) {
                _openFrom.remove(peer);
            }
        });
    }
}

// Closes without an HTTP answer and leaves both open counters alone, as this socket was never
// added to them. deleteLater is used because the caller is still inside the listener's signal.
void SyncServer::_refuseConnection(const QString& peer, QTcpSocket* socket) {
    socket->abort();
    socket->deleteLater();
    ++_refusedConnections;
    // One line now and then, not one per refused connection.
    if (!_limitLogged.isValid() || _limitLogged.hasExpired(10000)) {
        _log(QStringLiteral("warning: connection limit reached (%1 open, %2 from %3): closed %4 new "
                            "connection(s)")
                 .arg(_open)
                 .arg(_openFrom.value(peer))
                 .arg(peer)
                 .arg(_refusedConnections));
        _limitLogged.start();
        _refusedConnections = 0;
    }
}

void SyncServer::_onAcceptError() {
    // Out of descriptors, most likely: accepting again at once would only
    // fail again, so wait, longer each time, while open connections end.
    _listener.pauseAccepting();
    // Starting from 0, the waits are 50, 100, 200, 400, 800, 1600 and then 2000 ms. The lower
    // bound is what gets the doubling away from zero.
    _acceptBackoff =
        std::clamp(_acceptBackoff * 2, std::chrono::milliseconds(50), std::chrono::milliseconds(2000));
    _log(QStringLiteral("warning: cannot accept a connection (%1); trying again in %2 ms")
             .arg(_listener.errorString())
             .arg(_acceptBackoff.count()));
    _resumeAccepting.start(_acceptBackoff);
}

void SyncServer::listen() {
    // Done before the port is opened, so a certificate or key that cannot be used throws while no
    // client can connect yet. Without a certificate file the listener serves plain HTTP.
    if (!_options.certificateFile.isEmpty()) {
        _listener.setTls(tlsConfiguration(_options.certificateFile, _options.keyFile));
    }
    // Each connection takes a descriptor; stay below the process's limit with
    // room for the data folder's files, so accepting never runs out.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        // With a soft limit of 256 the room is 224, so a configured 512 drops to 224; with 1024
        // the room is 992 and 512 stands. A limit below the reserve gives a negative room, and the
        // lower bound of 1 still lets one client in.
        const qint64 room = qint64(files.rlim_cur) - reservedDescriptors;
        if (room < _maxConnections) {
            _maxConnections = int(std::max<qint64>(1, room));
            _log(QStringLiteral("warning: the open-file limit is %1 (ulimit -n); serving at most %2 "
                                "connections at once")
                     .arg(qint64(files.rlim_cur))
                     .arg(_maxConnections));
        }
    }
    // Qt's default backlog of 50 makes bursts of clients wait for retransmits.
    _listener.setListenBacklogSize(listenBacklog);
    if (!_listener.listen(_options.address, _options.port)) {
        throw failure(QStringLiteral("cannot listen on %1 port %2: %3")
                          .arg(_options.address.toString())
                          .arg(_options.port)
                          .arg(_listener.errorString()));
    }
}

void SyncServer::stop() {
    // Closed first, so that no new connection is added while the open ones are dropped.
    // findChildren returns a list of its own, which stays intact if a connection leaves the
    // server's children during the loop.
    _listener.close();
    for (HttpConnection* connection : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) {
        connection->abort();
    }
}

QString SyncServer::url() const {
    QString host = _options.address == QHostAddress(QHostAddress::Any) ? QStringLiteral("::")
                                                                       : _options.address.toString();
    if (host.contains(QLatin1Char(':'))) {
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    return QStringLiteral("%1://%2:%3%4")
        .arg(_listener.tls() ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(port())
        .arg(QString::fromUtf8(_options.path));
}

SyncServer::Route SyncServer::_route(const QByteArray& path, int* number) const {
    if (path == _options.path) {
        return Route::document;
    }
    // A document path of "/" is left out of the prefix, so its history is at "/history" and not
    // "//history".
    const QByteArray history = (_options.path == "/" ? QByteArray() : _options.path) + "/history";
    if (path == history) {
        return Route::history;
    }
    if (path.startsWith(history + '/')) {
        const QByteArray digits = path.mid(history.size() + 1);
        // Nine digits at most keeps the value within an int, as 999999999 is below 2147483647.
        // Signs, spaces and an empty tail are refused: ".../history/12" gives 12, while
        // ".../history/" and ".../history/+1" are unknown.
        bool ok = digits.size() <= 9 && !digits.isEmpty() &&
                  std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        const int n = ok ? digits.toInt(&ok) : 0;
        if (ok && number) {
            *number = n;
        }
        return ok ? Route::historyItem : Route::unknown;
    }
    return Route::unknown;
}

// An empty result lets the request go on; a response ends it here. The order matters: an unknown
// path gets 404 without touching the throttle, the method is judged only after the credentials,
// and an upload slot is taken last, so that no refused request holds one.
std::optional<HttpResponse> SyncServer::checkHead(HttpRequest& head, const QHostAddress& peer) {
    const Route route = _route(head.path);
    if (route == Route::unknown) {
        return HttpResponse::error(404, QStringLiteral("no such resource"));
    }
    if (!_auth.accepts(head)) {
        return _refuse(peer);
    }
    const bool post = head.method == "POST";
    if (head.method != "GET" && !(post && route == Route::document)) {
        HttpResponse response = HttpResponse::error(405, QStringLiteral("method not allowed here"));
        response.headers.append(
            {QByteArray("Allow"), QByteArray(route == Route::document ? "GET, POST" : "GET")});
        return response;
    }
    if (post) {
        // Each upload in progress holds its body and the check's copies in
        // memory: only a few at once, before their bodies are read.
        if (*_uploads >= maxUploadsAtOnce) {
            HttpResponse response =
                HttpResponse::error(503, QStringLiteral("busy with other uploads; retry shortly"));
            response.headers.append({"Retry-After", QByteArray::number(busyRetryAfterSeconds)});
            return response;
        }
        ++*_uploads;
        // A shared_ptr with a deleter runs it even for a null pointer, so the slot is given back
        // when the last copy of the request's hold goes, on whatever path it ended. The deleter
        // has its own reference to the counter and does not need the server to be alive.
        head.hold = std::shared_ptr<void>(nullptr, [uploads = _uploads](void*) { --*uploads; });
    }
    return std::nullopt;
}

HttpResponse SyncServer::_refuse(const QHostAddress& peer) {
    FailureThrottle::Refusal refusal = _throttle.recordFailure(peer, FailureThrottle::Clock::now());
    if (refusal.overCap) {
        // The longest delay is used as the time to come back.
        const auto wait = std::chrono::duration_cast<std::chrono::seconds>(FailureThrottle::maxDelay);
        HttpResponse response =
            HttpResponse::error(429, QStringLiteral("too many wrong credentials at once; retry later"));
        response.headers.append({"Retry-After", QByteArray::number(qint64(wait.count()))});
        response.close = true;
        // Logged only on entering this state; the flag is cleared by the next refusal that fits
        // under the cap, after which the warning can appear again.
        if (!_refusingOverCap) {
            _log(QStringLiteral("warning: %1 refused credentials are being slowed down at once; "
                                "answering more with 429")
                     .arg(FailureThrottle::maxWaiting));
        }
        _refusingOverCap = true;
        return response;
    }
    _refusingOverCap = false;
    _log(QStringLiteral("refused credentials from %1 (%2 in a row): answering in %3 ms")
             .arg(loggablePeer(peer))
             .arg(refusal.failures)
             .arg(refusal.delay.count()));
    HttpResponse response = HttpResponse::error(401, QStringLiteral("missing or wrong credentials"));
    response.headers.append({"WWW-Authenticate", _auth.challenge()});
    // The delay is not slept here, which would stop every other client; it travels with the
    // response. The throttle's token goes along in `hold`, so it lasts as long as the response
    // keeps it.
    response.delay = refusal.delay;
    response.hold = std::move(refusal.waiting);
    return response;
}

// checkHead has let through only GET and POST, so whatever is not POST is a read. A read calls
// `reply` before this returns, an upload calls it later.
void SyncServer::handle(HttpRequest request, const QHostAddress& /*peer*/, Reply reply) {
    if (request.method == "POST") {
        _post(std::move(request), std::move(reply));
        return;
    }
    reply(_read(request));
}

HttpResponse SyncServer::_read(const HttpRequest& request) {
    try {
        int number = 0;
        // The path is resolved a second time because checkHead needed only the kind of route,
        // while the history number is needed here.
        switch (_route(request.path, &number)) {
            case Route::document:
                return _document(_store.current(), true);
            case Route::history:
                return _history();
            case Route::historyItem:
                return _document(_store.historyDocument(quint64(number)), false);
            case Route::unknown:
                break;
        }
        return HttpResponse::error(404, QStringLiteral("no such resource"));
    } catch (const std::exception& error) {
        return _failed(error);
    }
}

// The details go to the log alone; the client gets a fixed text that reveals nothing about files
// or folders.
HttpResponse SyncServer::_failed(const std::exception& error) {
    _log(QStringLiteral("error: %1").arg(errorDisplayText(error)));
    return HttpResponse::error(500, QStringLiteral("the server could not read or write its data folder"));
}

void SyncServer::_addEtag(HttpResponse& response) {
    // With nothing stored yet the header is left out. Reading the store may throw, so callers run
    // inside a try that ends in _failed.
    if (const auto current = _store.current()) {
        response.headers.append({"ETag", current->entry.etag});
    }
}

void SyncServer::_post(HttpRequest request, Reply reply) {
    // The check reads the whole body: on a worker, so other clients are
    // answered meanwhile. It gets its own reference to the body.
    // The body goes to the check alone and is freed with it; what is stored
    // is the document the check took out of it.
    QFuture<CheckedUpload> checking =
        QtConcurrent::run([body = std::exchange(request.body, QByteArray())]() mutable {
            CheckedUpload checked;
            try {
                checked.upload = checkUpload(std::move(body));
            } catch (const UploadRejected& rejected) {
                checked.rejected = rejected.reason();
            } catch (const std::exception& error) {
                checked.failure = QString::fromUtf8(error.what());
            }
            return checked;
        });
    // Passing `this` as context brings the continuation back to the server's thread, where the
    // store is used. The captured request has lost its body but still carries its hold, so the
    // upload slot stays taken until the answer has been given.
    checking.then(this, [this, reply, request](const CheckedUpload& checked) {
        reply(_answerUpload(request, checked));
    });
}

HttpResponse SyncServer::_answerUpload(const HttpRequest& request, const CheckedUpload& checked) {
    try {
        return _storeChecked(request, checked);
    } catch (const std::exception& error) {
        return _failed(error);
    }
}

HttpResponse SyncServer::_storeChecked(const HttpRequest& request, const CheckedUpload& checked) {
    if (!checked.upload) {
        // Tested before the rejection, because a failed check says nothing about the upload: it is
        // the server's error, 500, and not the client's, 400.
        if (!checked.failure.isEmpty()) {
            _log(QStringLiteral("error: an upload could not be checked: %1").arg(checked.failure));
            return HttpResponse::error(500, QStringLiteral("the upload could not be checked"));
        }
        HttpResponse response = HttpResponse::error(400, checked.rejected);
        _addEtag(response);
        return response;
    }
    const Upload& upload = *checked.upload;
    const auto refused = [this](const QString& message) {
        HttpResponse response = HttpResponse::error(412, message);
        _addEtag(response);
        return response;
    };
    // The conditions are tested here and not in checkHead, so that no other upload can be stored
    // between the test and the store below. If two uploads name the same tag and the first changes
    // it, the second gets 412.
    const std::optional<QByteArray> ifMatch = request.header("if-match");
    if (ifMatch && !matches(*ifMatch, _store.current())) {
        return refused(
            QStringLiteral("the stored document has changed since you last saw it; download it first"));
    }
    // A device that has seen no document yet asks with If-None-Match: * not to
    // replace one it never saw.
    const std::optional<QByteArray> ifNoneMatch = request.header("if-none-match");
    // If-None-Match counts only when If-Match is absent; a client that names the document it is
    // replacing has already passed the stricter test.
    if (!ifMatch && ifNoneMatch && matches(*ifNoneMatch, _store.current())) {
        return refused(QStringLiteral("a document is stored here that you have not seen; download it first"));
    }
    const DocumentStore::Entry entry = _store.store(upload.document, upload.deviceId, upload.timestamp);
    Json body = Json::object();
    body["stored"] = true;
    body["etag"] = entry.etag.toStdString();
    body["size"] = entry.size;
    HttpResponse response = HttpResponse::json(200, QByteArray::fromStdString(body.dump()));
    response.headers.append({"ETag", entry.etag});
    return response;
}

HttpResponse SyncServer::_document(const std::optional<DocumentStore::Document>& document, bool noneIsEmpty) {
    if (!document) {
        // An empty store is a normal state for the current document, hence 204 without a body. A
        // history number that is not there is a wrong address, hence 404.
        if (noneIsEmpty) {
            HttpResponse response;
            response.status = 204;
            return response;
        }
        return HttpResponse::error(404, QStringLiteral("no such upload in the history"));
    }
    // The stored bytes are sent as they are, without being parsed and written again, so they stay
    // in step with their ETag.
    HttpResponse response = HttpResponse::json(200, document->bytes);
    response.headers.append({"ETag", document->entry.etag});
    return response;
}

HttpResponse SyncServer::_history() {
    Json list = Json::array();
    for (const DocumentStore::Entry& entry : _store.history()) {
        Json item = Json::object();
        item["n"] = entry.sequence;
        item["device_id"] = entry.deviceId.toStdString();
        item["timestamp"] = entry.timestamp;
        item["size"] = entry.size;
        item["etag"] = entry.etag.toStdString();
        item["received_at"] = entry.receivedAt;
        list.push_back(std::move(item));
    }
    HttpResponse response = HttpResponse::json(200, QByteArray::fromStdString(list.dump()));
    // This is the tag of the current document, not of the list, so a client can use it in If-Match
    // for its next upload. An empty history gives "[]" with status 200.
    _addEtag(response);
    return response;
}

void SyncServer::exchanged(const HttpExchange& exchange) {
    const QString peer = loggablePeer(exchange.peer);
    _log(QStringLiteral("%1 %2 %3 %4 %5 in=%6 out=%7 %8ms")
             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), peer,
                  loggable(exchange.method), loggable(exchange.path),
                  exchange.status == 0 ? QStringLiteral("-")
                                       : QString::number(exchange.status) +
                                             (exchange.cutOff ? QStringLiteral(" cut-off") : QString()))
             .arg(exchange.bytesIn)
             .arg(exchange.bytesOut)
             .arg(exchange.elapsed.count()));
}

}  // namespace qm::server
