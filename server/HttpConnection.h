#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "server/HttpMessage.h"

class QTcpSocket;

namespace qm::server {

struct HttpLimits {
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
    // A client that sends (or reads) nothing for this long is answered 408 and dropped.
    std::chrono::milliseconds idleTimeout{60000};
    // One request may take this long in all, from its first byte to the end of its answer.
    std::chrono::milliseconds requestTimeout{300000};
    // The head of a request (or, on a kept-alive connection, the next one)
    // must arrive whole within this time; only a body that keeps moving may
    // take longer.
    std::chrono::milliseconds headTimeout{10000};
    qint64 maxHeadBytes = 64 * 1024;
};

// What one exchange was, for the request log. Never carries a header or body.
struct HttpExchange {
    QHostAddress peer;
    QByteArray method;
    QByteArray path;
    int status = 0;       // 0: the client went away before an answer
    bool cutOff = false;  // the answer was not sent whole (the client went away)
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    std::chrono::milliseconds elapsed{0};
};

class HttpHandler {
public:
    using Reply = std::function<void(HttpResponse)>;

    virtual ~HttpHandler() = default;
    // Called once the head of a request has arrived. An answer given here
    // ends the exchange before the body is read (refused credentials). The
    // handler may attach a hold to the head, kept until the exchange ends.
    virtual std::optional<HttpResponse> checkHead(HttpRequest& head, const QHostAddress& peer) = 0;
    // Answers through `reply`, at once or later, on this thread; nothing is
    // read from the connection meanwhile. A reply to a connection that has
    // closed meanwhile is dropped.
    virtual void handle(HttpRequest request, const QHostAddress& peer, Reply reply) = 0;
    virtual void exchanged(const HttpExchange& exchange) = 0;
};

// One client connection speaking HTTP/1.1 with keep-alive: reads a head,
// refuses bodies over the cap as soon as their length is announced, reads
// the body, answers, and streams the answer in slices so a slow reader
// holds no more than a slice in memory. Deletes itself when closed.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, HttpHandler& handler, HttpLimits limits, QObject* parent = nullptr);
    ~HttpConnection() override;

    // Drops the connection now.
    void abort();

signals:
    void closed();

private:
    enum class State { head, body, handling, waiting, writing, draining, done };

    void _onReadyRead();
    bool _readHead();
    bool _readBody();
    void _startHeadCheck();
    void _answer(HttpResponse response);
    void _writeMore();
    void _finishAnswer();
    void _onIdle();
    void _onTotal();
    void _onHeadTimeout();
    void _logExchange(int status, bool cutOff = false);
    void _touch();
    void _startRequestClock();

    QPointer<QTcpSocket> _socket;
    HttpHandler& _handler;
    HttpLimits _limits;
    QHostAddress _peer;
    State _state = State::head;
    QByteArray _buffer;  // received, not yet consumed
    HttpRequest _request;
    qint64 _bodyBytes = 0;  // of the request handed over, for the log
    bool _requestStarted = false;
    int _served = 0;
    // Body bytes still to be thrown away after an early answer.
    qint64 _discard = 0;
    QByteArray _out;
    qint64 _outOffset = 0;
    int _outStatus = 0;
    bool _closeAfter = false;
    // An answer held back for its delay.
    std::optional<HttpResponse> _delayed;
    QTimer _delay;
    QTimer _idle;
    QTimer _total;
    QTimer _head;
    QElapsedTimer _clock;
};

}  // namespace qm::server
