#pragma once

#include <QString>
#include <memory>

namespace qm {

// An exclusive, non-waiting lock on a file, held until the object is
// destroyed or release() is called. A second holder, in this process or
// another, is refused.
class FileLock {
public:
    // Throws QmError when the file is already locked or cannot be opened.
    static std::unique_ptr<FileLock> acquire(const QString& path);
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
