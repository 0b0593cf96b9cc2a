/*
 * Builds expected store bytes by hand and injects disk faults, so tests can check the box store
 * against data it did not encode itself. Key and value encoders produce tagged, length-prefixed
 * bytes, which are concatenated and passed to the frame builder. The failing file layer wraps real
 * files and shares its fault settings and counters among them.
 */
#pragma once

#include "boxstore/BoxFileSystem.h"
#include "common/QmError.h"

#include <zlib.h>
#include <QByteArray>
#include <QFile>
#include <QString>

namespace qm::boxtest {

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw QmError(QStringLiteral("cannot write ") + path);
    }
    file.write(bytes);
}

inline QByteArray le32(quint32 v) {
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = char((v >> (8 * i)) & 0xff);
    }
    return out;
}

// Copies the bit pattern and emits it low byte first on any host: 1.0 becomes six zero bytes, then
// F0 3F.
inline QByteArray le64Double(double d) {
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i) {
        out[i] = char((bits >> (8 * i)) & 0xff);
    }
    return out;
}

// A whole frame around key+value bytes, with length and CRC-32 computed here
// independently of the store.
inline QByteArray frame(const QByteArray& keyAndValue) {
    // The length counts itself and the trailing CRC, 4 bytes each: 10 key+value bytes give 18. The
    // CRC covers the length field too, but not itself.
    QByteArray out = le32(quint32(keyAndValue.size() + 8)) + keyAndValue;
    const uLong crc =
        ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size()));
    return out + le32(quint32(crc));
}

inline QByteArray textKey(const QByteArray& utf8) {
    // The length takes a single byte, so keys must not exceed 255 bytes.
    return QByteArray("\x01", 1) + char(utf8.size()) + utf8;
}

inline QByteArray textValue(const QByteArray& utf8) {
    return QByteArray("\x04", 1) + le32(quint32(utf8.size())) + utf8;
}

// A file layer whose files can be told to fail the next write part-way, or
// the next flush, and that counts the writes and flushes it was asked for.
class FailingFileSystem : public BoxFileSystem {
public:
    // At 0 nothing is stored; a count beyond the write's length stores it all and still fails.
    int failWriteAfterBytes = -1;  // >= 0: the next write stores this many bytes, then fails
    bool failNextSync = false;
    int writes = 0;
    int syncs = 0;

    std::unique_ptr<BoxFile> open(const QString& path, bool truncate) override {
        return std::make_unique<File>(BoxFileSystem::open(path, truncate), *this);
    }

private:
    class File : public BoxFile {
    public:
        File(std::unique_ptr<BoxFile> inner, FailingFileSystem& owner)
            : _inner(std::move(inner)), _owner(owner) {}
        qint64 size() const override { return _inner->size(); }
        QByteArray read(qint64 offset, qint64 length) const override { return _inner->read(offset, length); }
        void write(qint64 offset, const char* data, qint64 length) override {
            ++_owner.writes;
            if (_owner.failWriteAfterBytes >= 0) {
                const qint64 part = std::min<qint64>(_owner.failWriteAfterBytes, length);
                // Disarmed before throwing, so a retry goes through.
                _owner.failWriteAfterBytes = -1;
                _inner->write(offset, data, part);
                throw QmError(QStringLiteral("No space left on device"));
            }
            _inner->write(offset, data, length);
        }
        // Truncation is neither counted nor made to fail.
        void truncate(qint64 length) override { _inner->truncate(length); }
        void sync() override {
            // Failed flushes count too, though they never reach the inner file.
            ++_owner.syncs;
            if (_owner.failNextSync) {
                _owner.failNextSync = false;
                throw QmError(QStringLiteral("Input/output error"));
            }
            _inner->sync();
        }

    private:
        std::unique_ptr<BoxFile> _inner;
        // The file system must outlive the files it opened.
        FailingFileSystem& _owner;
    };
};

}  // namespace qm::boxtest
