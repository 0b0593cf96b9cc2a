#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QList>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <optional>

namespace qm::testing {

// An HTTP server on 127.0.0.1 (random port) for tests. Handlers are
// registered per path, any method; every request is recorded. Unknown paths
// answer 404.
class TestHttpServer {
public:
    struct Request {
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The header's value (name compared without case), or nothing.
        std::optional<QByteArray> header(const QByteArray& name) const;
    };

    using Handler = std::function<QHttpServerResponse(const QHttpServerRequest&)>;

    TestHttpServer();

    // "http://127.0.0.1:<port>"
    QString url() const;
    quint16 port() const { return _port; }

    void route(const QString& path, Handler handler);
    // A fixed answer with the given content type (none when empty).
    void serve(const QString& path, QByteArray body, QByteArray contentType = {}, int status = 200);

    const QList<Request>& requests() const { return _requests; }

private:
    QHttpServer _server;
    QHash<QString, Handler> _handlers;
    QList<Request> _requests;
    quint16 _port = 0;
};

// A hand-written HTTP/1.1 responder on 127.0.0.1 for answers that servers
// should not give: a body trickled slowly (to cancel or time out), fewer
// bytes than announced, no length at all, or a dropped connection.
class TricklingHttpServer : public QObject {
    Q_OBJECT
public:
    struct Script {
        int status = 200;
        QByteArray body{};
        bool sendLength = true;          // Content-Length header
        qint64 announcedLength = -1;     // length to claim instead of the real one
        int chunkSize = 1024;            // bytes per tick
        int intervalMs = 0;              // pause between chunks
        int headerDelayMs = 0;           // pause before the status line
        bool dropBeforeHeaders = false;  // close without answering
    };

    TricklingHttpServer();

    QString url() const;
    void setScript(Script script) { _script = std::move(script); }
    int connections() const { return _connections; }
    // Bytes of the body written so far over all connections.
    qint64 bodyBytesSent() const { return _sent; }

private:
    void _serve(class QTcpSocket* socket);

    QTcpServer _server;
    Script _script;
    int _connections = 0;
    qint64 _sent = 0;
};

}  // namespace qm::testing
