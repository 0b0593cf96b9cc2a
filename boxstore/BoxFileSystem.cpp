/*
 * Carries out the box store's file operations as direct POSIX calls, with Qt used for path
 * encoding, existence checks and directory creation. BoxFileSystem turns a path into a descriptor
 * and hands it to a PosixFile, which owns it from then on and does its reads and writes at
 * explicit offsets, so no shared file position exists. Failing calls become QmError carrying the
 * system's message, except the identity lookups, which answer with nothing.
 */
#include "boxstore/BoxFileSystem.h"

#include "common/QmError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace qm {

namespace {

// The error number is a parameter so that a caller can save errno before another call overwrites
// it, as syncDirectory does.
[[noreturn]] void failErrno(const QString& what, const QString& path, int error) {
    throw QmError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

class PosixFile : public BoxFile {
public:
    // Takes over the descriptor, which must be open: the destructor closes it. The path serves
    // only the error messages.
    PosixFile(QString path, int fd) : _path(std::move(path)), _fd(fd) {}
    ~PosixFile() override { ::close(_fd); }

    qint64 size() const override {
        struct stat st {};
        if (::fstat(_fd, &st) != 0) {
            failErrno(QStringLiteral("Cannot read the size of"), _path, errno);
        }
        return st.st_size;
    }

    // One pread may return less than asked, so the loop goes on until length bytes are in or pread
    // returns 0 at the end of the file. Reading 30 bytes at offset 90 of a 100-byte file gets 10,
    // then 0, and returns 10 bytes.
    QByteArray read(qint64 offset, qint64 length) const override {
        QByteArray out(length, Qt::Uninitialized);
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::pread(_fd, out.data() + done, size_t(length - done), off_t(offset + done));
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                failErrno(QStringLiteral("Cannot read"), _path, errno);
            }
            if (n == 0) {
                break;
            }
            done += n;
        }
        // Drops the tail that no pread filled; the array was allocated uninitialized, so those
        // bytes have no defined content.
        out.truncate(done);
        return out;
    }

    void write(qint64 offset, const char* data, qint64 length) override {
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::pwrite(_fd, data + done, size_t(length - done), off_t(offset + done));
            if (n < 0) {
                // A signal interrupted the call before it wrote anything, so the same range is
                // tried again.
                if (errno == EINTR) {
                    continue;
                }
                failErrno(QStringLiteral("Cannot write"), _path, errno);
            }
            done += n;
        }
    }

    void truncate(qint64 length) override {
        if (::ftruncate(_fd, off_t(length)) != 0) {
            failErrno(QStringLiteral("Cannot truncate"), _path, errno);
        }
    }

    void sync() override {
        if (::fdatasync(_fd) != 0) {
            failErrno(QStringLiteral("Cannot flush"), _path, errno);
        }
    }

    // Asks the open descriptor, not the path, so the answer stays with this file even after
    // another one is renamed over its path. Comparing it with BoxFileSystem::identity shows
    // whether the path still leads here.
    std::optional<FileIdentity> identity() const override {
        struct stat st {};
        if (::fstat(_fd, &st) != 0) {
            return std::nullopt;
        }
        return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
    }

private:
    QString _path;
    int _fd;
};

}  // namespace

bool BoxFileSystem::exists(const QString& path) const {
    return QFile::exists(path);
}

std::optional<FileIdentity> BoxFileSystem::identity(const QString& path) const {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

std::unique_ptr<BoxFile> BoxFileSystem::open(const QString& path, bool truncate) {
    // A newly created file is accessible to its owner only (0600, less the umask), and O_CLOEXEC
    // keeps the descriptor out of programs started by exec.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0600);
    if (fd < 0) {
        failErrno(QStringLiteral("Cannot open"), path, errno);
    }
    return std::make_unique<PosixFile>(path, fd);
}

std::unique_ptr<BoxFile> BoxFileSystem::openReadOnly(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failErrno(QStringLiteral("Cannot open"), path, errno);
    }
    return std::make_unique<PosixFile>(path, fd);
}

void BoxFileSystem::rename(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        failErrno(QStringLiteral("Cannot rename %1 to").arg(from), to, errno);
    }
}

void BoxFileSystem::remove(const QString& path) {
    // A file that is already gone counts as removed.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        failErrno(QStringLiteral("Cannot delete"), path, errno);
    }
}

void BoxFileSystem::createDirectories(const QString& path) {
    if (!QDir().mkpath(path)) {
        throw QmError(QmError::Reason::directoryNotWritable,
                      QStringLiteral("Cannot create the directory %1").arg(path));
    }
}

void BoxFileSystem::syncDirectory(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        failErrno(QStringLiteral("Cannot open the directory"), path, errno);
    }
    const int result = ::fsync(fd);
    // Saved before close, which may set errno itself and hide why fsync failed.
    const int error = errno;
    ::close(fd);
    if (result != 0) {
        failErrno(QStringLiteral("Cannot flush the directory"), path, error);
    }
}

std::shared_ptr<BoxFileSystem> BoxFileSystem::standard() {
    return std::make_shared<BoxFileSystem>();
}

}  // namespace qm
