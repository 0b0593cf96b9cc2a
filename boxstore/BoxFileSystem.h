#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "common/FileIdentity.h"

namespace qm {

// One open file of a box. Every failure throws QmError.
class BoxFile {
public:
    virtual ~BoxFile() = default;
    virtual qint64 size() const = 0;
    // Up to length bytes from offset; fewer at the end of the file.
    virtual QByteArray read(qint64 offset, qint64 length) const = 0;
    // Writes all bytes at offset or throws (some bytes may have been written).
    virtual void write(qint64 offset, const char* data, qint64 length) = 0;
    virtual void truncate(qint64 length) = 0;
    // Flushes written data to stable storage.
    virtual void sync() = 0;
    // Which file this is; nothing when the layer cannot tell.
    virtual std::optional<FileIdentity> identity() const { return std::nullopt; }
};

// The file operations the box store needs. Tests substitute a failing layer.
class BoxFileSystem {
public:
    virtual ~BoxFileSystem() = default;

    virtual bool exists(const QString& path) const;
    // Which file the path leads to now; nothing when there is none.
    virtual std::optional<FileIdentity> identity(const QString& path) const;
    // Opens for reading and writing, creating the file when missing
    // (emptying it first when truncate is true).
    virtual std::unique_ptr<BoxFile> open(const QString& path, bool truncate);
    // Opens an existing file for reading only; writes through it fail.
    virtual std::unique_ptr<BoxFile> openReadOnly(const QString& path);
    // Replaces `to` with `from` atomically.
    virtual void rename(const QString& from, const QString& to);
    virtual void remove(const QString& path);
    virtual void createDirectories(const QString& path);
    // Makes renames and creations in the directory durable.
    virtual void syncDirectory(const QString& path);

    // The real file system (POSIX calls, fdatasync).
    static std::shared_ptr<BoxFileSystem> standard();
};

}  // namespace qm
