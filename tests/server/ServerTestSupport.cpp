/*
 * Builds upload bodies and raw HTTP requests, exchanges them with a server over a plain socket,
 * and starts that server as a separate process on a temporary folder. Tests usually put a
 * backupDocument into an envelope, wrap that with httpRequest and pass the bytes to rawExchange,
 * which takes the answer apart. The documents depend on nothing but their arguments, so a test can
 * build the same one again to compare it with what was served.
 */
#include "ServerTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <nlohmann/json.hpp>

namespace qm::testing {

// The same seed and padding give the same bytes, since ordered_json keeps the members in the order
// they are added. The padding must not be negative, as it is converted to an unsigned length.
QByteArray backupDocument(int seed, int padding) {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    document["version"] = "1.0";
    document["format"] = "quillmere-encrypted";
    document["encrypted"] = true;
    document["salt"] = "000102030405060708090a0b0c0d0e0f";
    document["kdf"] = {{"name", "PBKDF2-HMAC-SHA256"}, {"iterations", 100000}, {"keyLength", 32}};
    // Seed 1 gives the text "1" and so the nonce "MQ==". Seeds 1 and 61 share the export second,
    // 61 % 60 being 1, but not the nonce.
    document["data"] = {{"nonce", QByteArray::number(seed).toBase64().toStdString()},
                        {"ciphertext", std::string(std::size_t(padding), 'A')},
                        {"tag", "AAECAwQFBgcICQoLDA0ODw=="}};
    document["checksum"] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    document["exportedAt"] =
        QStringLiteral("2024-05-01T14:03:%1.123456").arg(seed % 60, 2, 10, QLatin1Char('0')).toStdString();
    return QByteArray::fromStdString(document.dump());
}

// The document goes in as a JSON string, not as an object: dump() escapes its quotes, and whoever
// parses the envelope gets the exact text back. Text that is not valid UTF-8 would make dump()
// throw.
QByteArray envelope(const QByteArray& document, const QString& deviceId) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["device_id"] = deviceId.toStdString();
    body["timestamp"] = 1714572202;
    body["encrypted_data"] = document.toStdString();
    body["version"] = "1.0";
    return QByteArray::fromStdString(body.dump());
}

QByteArray httpRequest(const QByteArray& method, const QByteArray& path, const QByteArray& body,
                       const QList<QPair<QByteArray, QByteArray>>& headers) {
    // Connection: close asks the server to end the connection after one answer.
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [name, value] : headers) {
        request += name + ": " + value + "\r\n";
    }
    // A POST states its length even when the body is empty, as Content-Length: 0; a GET without a
    // body has neither header.
    if (!body.isEmpty() || method == "POST") {
        request +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    return request + "\r\n" + body;
}

RawAnswer rawExchange(quint16 port, const QByteArray& bytes, int timeoutMs, const QHostAddress& from) {
    QTcpSocket socket;
    // Binding before connecting sets the address the server sees as the client's.
    if (from != QHostAddress(QHostAddress::LocalHost)) {
        socket.bind(from);
    }
    socket.connectToHost(QHostAddress::LocalHost, port);
    RawAnswer answer;
    if (!socket.waitForConnected(timeoutMs)) {
        return answer;
    }
    socket.write(bytes);
    QByteArray received;
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype headEnd = -1;
    qint64 length = -1;
    while (!deadline.hasExpired()) {
        // Waits in slices of at most 200 ms, so that the deadline and the socket's state are
        // looked at in between.
        socket.waitForReadyRead(int(std::max<qint64>(1, std::min<qint64>(deadline.remainingTime(), 200))));
        received += socket.readAll();
        if (headEnd < 0) {
            headEnd = received.indexOf("\r\n\r\n");
            if (headEnd >= 0) {
                // Splitting at "\n" leaves a "\r" on each line, which trimmed() removes. In
                // "HTTP/1.1 200 OK" the second word is the status; if it is absent, the status
                // stays 0.
                const QList<QByteArray> lines = received.left(headEnd).split('\n');
                answer.status = lines.front().split(' ').value(1).toInt();
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    answer.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                          lines[i].mid(colon + 1).trimmed());
                }
                // A 204 has no body. With no Content-Length the length stays -1, and reading goes
                // on until the connection closes or the time runs out.
                length = answer.status == 204 ? 0 : answer.headers.value("content-length", "-1").toLongLong();
            }
        }
        // The 4 is the blank line's "\r\n\r\n": with the head ending at 100 and a length of 20,
        // 124 bytes are enough.
        if (headEnd >= 0 && length >= 0 && received.size() - headEnd - 4 >= length) {
            break;
        }
        // Data can still sit in the buffer after the connection has closed, so both conditions are
        // needed.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) {
            break;
        }
    }
    if (headEnd >= 0) {
        answer.body = received.mid(headEnd + 4);
    }
    return answer;
}

bool waitForOutput(SyncServerProcess& process, const QString& text, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Looks before it waits, so text written earlier counts at once.
    while (!process.output().contains(text)) {
        if (deadline.hasExpired()) {
            return false;
        }
        // The process's output arrives through the event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool RunningServer::start(const QStringList& arguments, const QProcessEnvironment& environment) {
    if (!folder.isValid()) {
        return false;
    }
    QStringList all = arguments;
    // The data folder is a subfolder that a test can reach through data() as well, for example to
    // look at the stored files.
    all << QStringLiteral("--data") << data();
    process = std::make_unique<SyncServerProcess>(QStringLiteral(QM_SERVER_PATH), all, environment);
    return process->start();
}

bool RunningServer::restart(const QStringList& arguments) {
    QStringList all = arguments;
    all << QStringLiteral("--data") << data();
    // The assignment destroys the old process object before start() runs. The folder is left
    // alone, so the new server finds the earlier uploads.
    process = std::make_unique<SyncServerProcess>(QStringLiteral(QM_SERVER_PATH), all);
    return process->start();
}

}  // namespace qm::testing
