/*
 * Holds two loopback servers. The first records each request and answers from a table of handlers
 * keyed by path; the second writes HTTP by hand on raw sockets, sending the head and then body
 * chunks on a timer as its script says. Both work through the event loop of the thread they live
 * in, so that loop must run for answers to go out.
 */
#include "support/TestHttpServer.h"

#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>

namespace qm::testing {

std::optional<QByteArray> TestHttpServer::Request::header(const QByteArray& name) const {
    // When a header is repeated, the first one wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

TestHttpServer::TestHttpServer() {
    // No route is registered with QHttpServer itself, so requests all fall through to this
    // handler. That lets them be recorded before the lookup, including those answered with 404,
    // and lets route() add or replace handlers while the server is listening.
    _server.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        Request recorded;
        switch (request.method()) {
            case QHttpServerRequest::Method::Get:
                recorded.method = "GET";
                break;
            case QHttpServerRequest::Method::Post:
                recorded.method = "POST";
                break;
            case QHttpServerRequest::Method::Put:
                recorded.method = "PUT";
                break;
            case QHttpServerRequest::Method::Delete:
                recorded.method = "DELETE";
                break;
            default:
                recorded.method = "OTHER";
        }
        // Only the path is kept, so a request for /a?x=1 finds the handler of /a.
        recorded.path = request.url().path();
        recorded.headers = request.headers();
        recorded.body = request.body();
        _requests.append(recorded);
        const auto it = _handlers.constFind(recorded.path);
        if (it == _handlers.constEnd()) {
            QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound).write(std::move(responder));
            return;
        }
        it.value()(request).write(std::move(responder));
    });
    _port = _server.listen(QHostAddress::LocalHost, 0);
}

QString TestHttpServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

void TestHttpServer::route(const QString& path, Handler handler) {
    _handlers.insert(path, std::move(handler));
}

void TestHttpServer::serve(const QString& path, QByteArray body, QByteArray contentType, int status) {
    route(path, [body, contentType, status](const QHttpServerRequest&) {
        const auto code = static_cast<QHttpServerResponse::StatusCode>(status);
        if (contentType.isEmpty()) {
            QHttpServerResponse response(body, code);
            return response;
        }
        return QHttpServerResponse(contentType, body, code);
    });
}

TricklingHttpServer::TricklingHttpServer() {
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            ++_connections;
            _serve(socket);
        }
    });
    _server.listen(QHostAddress::LocalHost, 0);
}

QString TricklingHttpServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(_server.serverPort());
}

void TricklingHttpServer::_serve(QTcpSocket* socket) {
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Answer once the request head has arrived.
    auto answered = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, answered] {
        socket->readAll();
        // Bytes that come after the answer has begun are read and dropped; without this check they
        // would start a second timer and a second answer.
        if (*answered) {
            return;
        }
        *answered = true;
        // A copy, so a later setScript() affects only answers not yet begun.
        const Script script = _script;
        if (script.dropBeforeHeaders) {
            socket->disconnectFromHost();
            return;
        }
        QPointer<QTcpSocket> guard(socket);
        auto offset = std::make_shared<qint64>(0);
        // The timer is a child of the socket and dies with it, so the guard checks in the lambdas
        // also cover their raw timer pointer.
        auto timer = new QTimer(socket);
        auto sendHead = [guard, script, offset, timer] {
            if (!guard) {
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(script.status) + " Status\r\n";
            head += "Content-Type: application/octet-stream\r\n";
            if (script.sendLength) {
                // Announcing 500 for a body of 100 makes the client see the connection close 400
                // bytes early.
                const qint64 length =
                    script.announcedLength >= 0 ? script.announcedLength : script.body.size();
                head += "Content-Length: " + QByteArray::number(length) + "\r\n";
            }
            head += "Connection: close\r\n\r\n";
            guard->write(head);
            // The first chunk follows one interval after the head, never before it.
            timer->start(script.intervalMs);
        };
        connect(timer, &QTimer::timeout, socket, [this, guard, script, offset, timer] {
            if (!guard) {
                return;
            }
            // mid() shortens the last chunk: 2500 bytes at 1024 per tick go out as 1024, 1024 and
            // 452, and the third tick closes the connection. An empty body closes on the first
            // tick.
            const QByteArray chunk = script.body.mid(*offset, script.chunkSize);
            *offset += chunk.size();
            _sent += chunk.size();
            guard->write(chunk);
            if (*offset >= script.body.size()) {
                timer->stop();
                guard->disconnectFromHost();
            }
        });
        // With the socket as context, the delayed head is cancelled if the socket is destroyed
        // first.
        QTimer::singleShot(script.headerDelayMs, socket, sendHead);
    });
}

}  // namespace qm::testing
