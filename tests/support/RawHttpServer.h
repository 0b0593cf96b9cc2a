#pragma once

#include <QByteArray>
#include <QString>
#include <QTcpServer>

namespace qm::testing {

// A TCP server on 127.0.0.1 that reads one HTTP request per connection and
// then writes exactly the bytes it was given (possibly nothing) and closes
// the connection: for answers no well-behaved HTTP server would give
// (dropped connections, truncated or endless bodies).
class RawHttpServer : public QObject {
    Q_OBJECT
public:
    RawHttpServer();

    QString url() const;
    // Raw response bytes; empty closes the connection without answering.
    void setResponse(QByteArray bytes) { _response = std::move(bytes); }
    // Keep connections open without ever answering.
    void setSilent(bool silent) { _silent = silent; }
    int connections() const { return _connections; }

private:
    void _serve(class QTcpSocket* socket);

    QTcpServer _server;
    QByteArray _response;
    int _connections = 0;
    bool _silent = false;
};

}  // namespace qm::testing
