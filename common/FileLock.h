#pragma once

#include <QString>
#include <chrono>
#include <memory>

namespace qm {

// An exclusive lock on a file, held until the object is destroyed or
// release() is called. A second holder, in this process or another, waits
// or is refused. The lock file itself is never deleted, so every holder
// always locks the same file.
class FileLock {
public:
    // Throws QmError (reason vaultInUse) when the file is still locked after
    // waiting up to wait, or QmError when it cannot be opened.
    static std::unique_ptr<FileLock> acquire(const QString& path,
                                             std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    ~FileLock();
    void release();
    const QString& path() const { return _path; }

    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock(QString path, int fd);
    QString _path;
    int _fd = -1;
};

}  // namespace qm
