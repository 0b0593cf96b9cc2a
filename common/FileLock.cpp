#include "common/FileLock.h"

#include "common/QmError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>

namespace qm {

std::unique_ptr<FileLock> FileLock::acquire(const QString& path, std::chrono::milliseconds wait) {
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(wait);
    // Earlier versions deleted the lock file when they let go; if one did that
    // between our open and our lock, the locked file is no longer the one at
    // `path`, so try again on the new file.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            throw QmError(QStringLiteral("Cannot open the lock file %1: %2")
                              .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        // flock locks belong to the open file description, so a second open in
        // this process is refused just like another process.
        int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        // Holders keep the lock for one write; polling keeps the wait bounded.
        while (locked != 0 && errno == EWOULDBLOCK && !deadline.hasExpired()) {
            QThread::msleep(10);
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        }
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) {
                throw QmError(QmError::Reason::vaultInUse,
                              QStringLiteral("The file %1 is locked by another holder").arg(path));
            }
            throw QmError(
                QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
        struct stat held {};
        struct stat current {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &current) == 0 &&
            held.st_dev == current.st_dev && held.st_ino == current.st_ino) {
            return std::unique_ptr<FileLock>(new FileLock(path, fd));
        }
        ::close(fd);
    }
    throw QmError(QStringLiteral("Cannot lock %1: the lock file keeps changing").arg(path));
}

FileLock::FileLock(QString path, int fd) : _path(std::move(path)), _fd(fd) {}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (_fd >= 0) {
        ::flock(_fd, LOCK_UN);
        ::close(_fd);
        _fd = -1;
    }
}

}  // namespace qm
