#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "server/Authenticator.h"
#include "server/DocumentStore.h"
#include "server/FailureThrottle.h"
#include "server/HttpConnection.h"
#include "server/ServerOptions.h"
#include "server/UploadCheck.h"

namespace qm::server {

// Accepts plain or TLS connections itself (not through Qt's HTTP server,
// which reads whole bodies before a handler can refuse them and never times
// a client out) and hands each to an HttpConnection.
class SyncListener : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;
    void setTls(QSslConfiguration configuration) { _tls = std::move(configuration); }
    bool tls() const { return _tls.has_value(); }
    // Where failed TLS handshakes are reported.
    void setLog(std::function<void(const QString&)> log) { _log = std::move(log); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void _handshakeFailed(const QHostAddress& peer, const QString& reason);

    std::optional<QSslConfiguration> _tls;
    std::function<void(const QString&)> _log;
    int _handshakeFailures = 0;
    QElapsedTimer _handshakeLogged;
};

// The sync endpoint: POST <path> stores an upload, GET <path> answers the
// current document, GET <path>/history and <path>/history/<n> the kept
// uploads. Every request is authenticated first; every answer about the
// document carries its ETag, and an upload whose If-Match names another
// document, or whose If-None-Match names the stored one ("*": any stored
// document), is refused with 412. One log line per request.
class SyncServer : public QObject, public HttpHandler {
    Q_OBJECT
public:
    using LogSink = std::function<void(const QString& line)>;

    SyncServer(const ServerOptions& options, DocumentStore& store, LogSink log, QObject* parent = nullptr);

    // Raises QmError when the address cannot be taken or the certificate or key cannot be read.
    void listen();
    // Stops accepting and drops open connections.
    void stop();
    quint16 port() const { return _listener.serverPort(); }
    // The endpoint as a client would write it.
    QString url() const;

    std::optional<HttpResponse> checkHead(HttpRequest& head, const QHostAddress& peer) override;
    void handle(HttpRequest request, const QHostAddress& peer, Reply reply) override;
    void exchanged(const HttpExchange& exchange) override;

private:
    enum class Route { document, history, historyItem, unknown };
    Route _route(const QByteArray& path, int* number = nullptr) const;
    // What the check of an upload on the worker gave.
    struct CheckedUpload {
        std::optional<Upload> upload;
        QString rejected;  // why the body is not an upload (400)
        QString failure;   // the check itself failed (500)
    };
    HttpResponse _read(const HttpRequest& request);
    void _post(HttpRequest request, Reply reply);
    HttpResponse _answerUpload(const HttpRequest& request, const CheckedUpload& checked);
    HttpResponse _storeChecked(const HttpRequest& request, const CheckedUpload& checked);
    HttpResponse _failed(const std::exception& error);
    HttpResponse _document(const std::optional<DocumentStore::Document>& document, bool noneIsEmpty);
    HttpResponse _history();
    // 401 after the throttle's delay, or 429 at once when too many refusals wait.
    HttpResponse _refuse(const QHostAddress& peer);
    void _addEtag(HttpResponse& response);

    void _accept();
    void _onAcceptError();
    void _refuseConnection(const QString& peer, QTcpSocket* socket);

    ServerOptions _options;
    DocumentStore& _store;
    LogSink _log;
    Authenticator _auth;
    FailureThrottle _throttle;
    // Uploads in progress, from their head to their answer (the holds may end on a worker).
    std::shared_ptr<std::atomic<int>> _uploads = std::make_shared<std::atomic<int>>(0);
    bool _refusingOverCap = false;
    SyncListener _listener;
    // Open connections, in all and per address (as loggablePeer writes it).
    int _maxConnections = 0;
    int _open = 0;
    QHash<QString, int> _openFrom;
    int _refusedConnections = 0;
    QElapsedTimer _limitLogged;
    // Accepting pauses after a failed accept (out of descriptors), longer each time.
    std::chrono::milliseconds _acceptBackoff{0};
    QTimer _resumeAccepting;
};

}  // namespace qm::server
