/*
 * Collects what each accepted socket sends until one whole request is in, then writes the preset
 * bytes, if any, and disconnects. The response and the silent flag are read only at that moment,
 * so a change made earlier still affects a connection already open.
 */
#include "support/RawHttpServer.h"

#include <QTcpSocket>
#include <memory>
#include <stdexcept>

namespace qm::testing {

RawHttpServer::RawHttpServer() {
    if (!_server.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("raw test server could not listen");
    }
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            ++_connections;
            _serve(socket);
        }
    });
}

QString RawHttpServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/api/v1/sync").arg(_server.serverPort());
}

void RawHttpServer::_serve(QTcpSocket* socket) {
    // Shared by the slot's runs, so a request arriving in pieces is joined across readyRead
    // signals.
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        qsizetype length = 0;
        for (const QByteArray& line : received->left(end).split('\n')) {
            if (line.trimmed().toLower().startsWith("content-length:")) {
                length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        // The 4 counts the blank-line separator: with end at 100 and a length of 20, nothing
        // happens below 124 bytes.
        if (received->size() < end + 4 + length) {
            return;
        }
        if (_silent) {
            return;
        }
        if (!_response.isEmpty()) {
            socket->write(_response);
        }
        socket->disconnectFromHost();
    });
}

}  // namespace qm::testing
