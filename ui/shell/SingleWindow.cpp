/*
 * Keeps one running window per directory: a file lock decides who came first, and a local socket
 * lets later starts ask that one to come forward. claim returns the object that holds the lock and
 * listens, or null when the lock is taken, whether or not the request got through.
 */
#include "ui/shell/SingleWindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include "common/QmError.h"

namespace qm {

namespace {

constexpr const char* forwardRequest = "forward\n";

// The running window may still be starting: it listens right after it took
// the lock, so a short wait finds it.
void askToComeForward(const QString& socketPath) {
    // Tries are 100 ms apart and may each wait a second. The deadline is tested between them, so
    // the last can end after about six seconds.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(1000)) {
            socket.write(forwardRequest);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return;
        }
        QThread::msleep(100);
    }
}

}  // namespace

std::unique_ptr<SingleWindow> SingleWindow::claim(const QString& directory) {
    QDir().mkpath(directory);
    const QString socketPath = QDir(directory).filePath(QStringLiteral("quillmere-window"));
    std::unique_ptr<FileLock> lock;
    try {
        lock = FileLock::acquire(QDir(directory).filePath(QStringLiteral("quillmere-window.lock")));
    } catch (const QmError& error) {
        // Only a lock held elsewhere means a running window; other errors go to the caller.
        if (error.reason() != QmError::Reason::vaultInUse) {
            throw;
        }
        askToComeForward(socketPath);
        return nullptr;
    }
    return std::unique_ptr<SingleWindow>(new SingleWindow(std::move(lock), socketPath));
}

SingleWindow::SingleWindow(std::unique_ptr<FileLock> lock, const QString& socketPath)
    : _lock(std::move(lock)) {
    // A socket left by a run that ended without closing it: the lock is ours.
    QLocalServer::removeServer(socketPath);
    // Restricts the socket to the same user and must be set before listen.
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    _server.listen(socketPath);
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket* socket = _server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(forwardRequest) && _onForward) {
                    _onForward();
                }
            });
        }
    });
}

}  // namespace qm
