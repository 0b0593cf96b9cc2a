#include "server/HttpConnection.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

#include "server/HttpHead.h"

namespace qm::server {

namespace {

// Answers are handed to the socket in slices of this size, so a slow reader
// keeps at most one slice buffered per connection.
constexpr qint64 writeSlice = 256 * 1024;
// How long a refused upload may keep sending its body before the connection
// is dropped; reading it lets the client see the answer instead of a reset.
constexpr std::chrono::milliseconds drainTime{10000};

}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, HttpHandler& handler, HttpLimits limits, QObject* parent)
    : QObject(parent), _socket(socket), _handler(handler), _limits(limits), _peer(socket->peerAddress()) {
    socket->setParent(this);
    // Qt stops reading from the kernel when this much waits unread, so a
    // client that sends while its answer is written is held back by TCP.
    socket->setReadBufferSize(writeSlice);
    _idle.setSingleShot(true);
    _idle.setInterval(_limits.idleTimeout);
    _total.setSingleShot(true);
    _total.setInterval(_limits.requestTimeout);
    connect(&_idle, &QTimer::timeout, this, &HttpConnection::_onIdle);
    connect(&_total, &QTimer::timeout, this, &HttpConnection::_onTotal);
    _head.setSingleShot(true);
    _head.setInterval(_limits.headTimeout);
    connect(&_head, &QTimer::timeout, this, &HttpConnection::_onHeadTimeout);
    _delay.setSingleShot(true);
    connect(&_delay, &QTimer::timeout, this, [this] {
        if (_delayed) {
            HttpResponse response = std::move(*_delayed);
            _delayed.reset();
            response.delay = std::chrono::milliseconds(0);
            _idle.start();
            _answer(std::move(response));
        }
    });
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::_onReadyRead);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        _touch();
        if (_state == State::writing) {
            _writeMore();
        }
    });
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::abort);
    _idle.start();
    _total.start();
    _head.start();
    _clock.start();
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &HttpConnection::_onReadyRead, Qt::QueuedConnection);
    }
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::abort() {
    if (_state == State::done && !_socket) {
        return;
    }
    // An exchange cut off is logged as such: an answer not wholly sent is not a success.
    if (_state == State::writing) {
        _logExchange(_outStatus, true);
    } else if (_requestStarted && (_state == State::head || _state == State::body ||
                                   _state == State::handling || _state == State::waiting)) {
        _logExchange(0);
    }
    _state = State::done;
    _idle.stop();
    _total.stop();
    _head.stop();
    _delay.stop();
    _delayed.reset();
    if (QTcpSocket* socket = _socket) {
        _socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        emit closed();
        deleteLater();
    }
}

void HttpConnection::_touch() {
    if (_state != State::done) {
        _idle.start();
    }
}

void HttpConnection::_startRequestClock() {
    _requestStarted = true;
    _clock.restart();
    if (!_total.isActive()) {
        _total.start();
    }
}

void HttpConnection::_onReadyRead() {
    if (!_socket) {
        return;
    }
    if (_state == State::draining) {
        _touch();
        while (_socket && _socket->bytesAvailable() > 0) {
            _discard -= _socket->read(writeSlice).size();
        }
        if (_discard <= 0 && _socket) {
            _state = State::done;
            _socket->disconnectFromHost();
        }
        return;
    }
    if (_socket->bytesAvailable() > 0) {
        _touch();
    }
    bool progress = true;
    while (progress && _socket) {
        if (_state == State::head) {
            progress = _readHead();
        } else if (_state == State::body) {
            progress = _readBody();
        } else {
            progress = false;
        }
    }
}

bool HttpConnection::_readHead() {
    const qint64 room = _limits.maxHeadBytes + 4 - _buffer.size();
    if (room > 0 && _socket->bytesAvailable() > 0) {
        _buffer += _socket->read(room);
    }
    // Blank lines between requests are allowed and skipped.
    while (_buffer.startsWith("\r\n")) {
        _buffer.remove(0, 2);
    }
    if (_buffer.isEmpty()) {
        return false;
    }
    if (!_requestStarted) {
        _startRequestClock();
    }
    const qsizetype end = _buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (_buffer.size() > _limits.maxHeadBytes) {
            HttpResponse response = HttpResponse::error(431, QStringLiteral("request head too large"));
            response.close = true;
            _answer(std::move(response));
        }
        return false;
    }
    const QByteArray head = _buffer.left(end);
    _buffer.remove(0, end + 4);
    _request = HttpRequest();
    if (const auto error = parseHttpHead(head, _request)) {
        HttpResponse response = HttpResponse::error(error->status, QString::fromLatin1(error->message));
        response.close = true;
        _answer(std::move(response));
        return false;
    }
    _startHeadCheck();
    return _state == State::body;
}

void HttpConnection::_startHeadCheck() {
    _head.stop();
    std::optional<HttpResponse> early = _handler.checkHead(_request, _peer);
    if (!early && _request.contentLength > _limits.maxBodyBytes) {
        early = HttpResponse::error(
            413, QStringLiteral("request body larger than the limit of %1 bytes").arg(_limits.maxBodyBytes));
    }
    const std::optional<QByteArray> expect = _request.header("expect");
    if (!early && expect && expect->toLower() != "100-continue") {
        early = HttpResponse::error(417, QStringLiteral("unsupported expectation"));
    }
    if (early) {
        // The body is not read: drop the connection after the answer, reading
        // what the client still sends for a moment so it sees the answer.
        const qint64 buffered = std::min<qint64>(_buffer.size(), _request.contentLength);
        _discard = _request.contentLength - buffered;
        // Only this request's body goes: one pipelined behind it is read next.
        _buffer.remove(0, buffered);
        early->close = early->close || _request.contentLength > 0 || _request.wantsClose();
        _answer(std::move(*early));
        return;
    }
    if (expect && _request.contentLength > 0) {
        _socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    _request.body.reserve(_request.contentLength);
    _state = State::body;
}

bool HttpConnection::_readBody() {
    qint64 need = _request.contentLength - _request.body.size();
    if (need > 0 && !_buffer.isEmpty()) {
        const qint64 take = std::min<qint64>(need, _buffer.size());
        _request.body += _buffer.left(take);
        _buffer.remove(0, take);
        need -= take;
    }
    if (need > 0 && _socket->bytesAvailable() > 0) {
        // Only what is there: read(n) would allocate n bytes for every chunk.
        _request.body += _socket->read(std::min(need, _socket->bytesAvailable()));
        need = _request.contentLength - _request.body.size();
    }
    if (need > 0) {
        return false;
    }
    _state = State::handling;
    // The client waits in silence meanwhile; only the total limit applies.
    _idle.stop();
    // The handler takes the body over: the connection keeps no copy of it.
    HttpRequest handed = _request;
    handed.body = std::exchange(_request.body, QByteArray());
    _bodyBytes = handed.body.size();
    const QPointer<HttpConnection> self(this);
    _handler.handle(std::move(handed), _peer, [self](HttpResponse response) {
        if (!self || self->_state != State::handling) {
            return;
        }
        response.close = response.close || self->_request.wantsClose();
        self->_idle.start();
        self->_answer(std::move(response));
    });
    return false;
}

void HttpConnection::_answer(HttpResponse response) {
    if (!_socket) {
        return;
    }
    if (response.delay > std::chrono::milliseconds(0)) {
        // Nothing is read or timed out meanwhile; the answer goes out when the delay ends.
        _state = State::waiting;
        _idle.stop();
        _delay.start(response.delay);
        _delayed = std::move(response);
        return;
    }
    _state = State::writing;
    _outStatus = response.status;
    _closeAfter = response.close;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty()) {
        head += "Content-Type: " + response.contentType + "\r\n";
    }
    if (response.status != 204) {
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "Cache-Control: no-store\r\n";
    if (response.close) {
        head += "Connection: close\r\n";
    } else if (_request.version == "HTTP/1.0") {
        // An HTTP/1.0 client closes only when told the connection stays open;
        // without this it waits for the server to close before it goes on.
        head += "Connection: keep-alive\r\n";
    }
    head += "\r\n";
    _out = response.status == 204 ? QByteArray() : std::move(response.body);
    _outOffset = 0;
    _socket->write(head);
    _writeMore();
}

void HttpConnection::_writeMore() {
    while (_socket && _outOffset < _out.size() && _socket->bytesToWrite() < writeSlice) {
        const qint64 n = std::min<qint64>(writeSlice, _out.size() - _outOffset);
        _socket->write(_out.constData() + _outOffset, n);
        _outOffset += n;
    }
    if (_socket && _outOffset >= _out.size() && _socket->bytesToWrite() == 0) {
        _finishAnswer();
    }
}

void HttpConnection::_finishAnswer() {
    _logExchange(_outStatus);
    ++_served;
    _requestStarted = false;
    _request = HttpRequest();
    _bodyBytes = 0;
    _out.clear();
    _outOffset = 0;
    if (_closeAfter) {
        if (_discard > 0) {
            _state = State::draining;
            _total.start(std::min(_limits.requestTimeout, drainTime));
            _onReadyRead();
            return;
        }
        _state = State::done;
        _idle.start();  // guards a close that never completes
        _socket->disconnectFromHost();
        return;
    }
    _state = State::head;
    _total.stop();
    _head.start();
    if (!_buffer.isEmpty() || _socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &HttpConnection::_onReadyRead, Qt::QueuedConnection);
    }
}

void HttpConnection::_onIdle() {
    const auto* tls = qobject_cast<QSslSocket*>(_socket.data());
    if (!_socket || (tls && !tls->isEncrypted())) {
        abort();
        return;
    }
    switch (_state) {
        case State::head:
            if (!_requestStarted && _served > 0) {
                // An idle kept-alive connection: nothing was asked, nothing to answer.
                _state = State::done;
                _socket->disconnectFromHost();
                _idle.start();
                return;
            }
            [[fallthrough]];
        case State::body: {
            HttpResponse response = HttpResponse::error(
                408, QStringLiteral("nothing received for %1 seconds")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(_limits.idleTimeout).count()));
            response.close = true;
            _discard = 0;
            _buffer.clear();
            _answer(std::move(response));
            return;
        }
        default:
            abort();
            return;
    }
}

void HttpConnection::_onTotal() {
    const auto* tls = qobject_cast<QSslSocket*>(_socket.data());
    if (!_socket || (tls && !tls->isEncrypted())) {
        abort();
        return;
    }
    if (_state == State::head || _state == State::body) {
        HttpResponse response = HttpResponse::error(408, QStringLiteral("request took too long"));
        response.close = true;
        _discard = 0;
        _buffer.clear();
        _answer(std::move(response));
        return;
    }
    abort();
}

void HttpConnection::_onHeadTimeout() {
    if (!_socket || _state != State::head) {
        return;
    }
    const auto* tls = qobject_cast<QSslSocket*>(_socket.data());
    if (tls && !tls->isEncrypted()) {
        abort();  // a handshake that never ended
        return;
    }
    if (!_requestStarted && _served > 0) {
        // A kept-alive connection with nothing more to ask.
        _state = State::done;
        _socket->disconnectFromHost();
        _idle.start();
        return;
    }
    HttpResponse response = HttpResponse::error(
        408, QStringLiteral("the request head did not arrive within %1 seconds")
                 .arg(std::chrono::duration_cast<std::chrono::seconds>(_limits.headTimeout).count()));
    response.close = true;
    _buffer.clear();
    _answer(std::move(response));
}

void HttpConnection::_logExchange(int status, bool cutOff) {
    HttpExchange exchange;
    exchange.cutOff = cutOff;
    exchange.peer = _peer;
    exchange.method = _request.method;
    exchange.path = _request.path;
    exchange.status = status;
    exchange.bytesIn = _bodyBytes > 0 ? _bodyBytes : _request.body.size();
    exchange.bytesOut = status == 0 ? 0 : _outOffset;
    exchange.elapsed = std::chrono::milliseconds(_clock.elapsed());
    _handler.exchanged(exchange);
}

}  // namespace qm::server
