#include "core/health/BreachFile.h"

#include <QCryptographicHash>

#include "common/QmError.h"

namespace qm {

BreachFile::BreachFile(const QString& path) : _file(path) {
    if (!_file.open(QIODevice::ReadOnly)) {
        throw QmError(QStringLiteral("无法打开泄露密码文件：") + _file.errorString());
    }
    _size = _file.size();
}

std::optional<qint64> BreachFile::count(const QString& password) {
    return countForHash(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex());
}

qint64 BreachFile::_lineStartAtOrAfter(qint64 offset) {
    if (offset == 0) {
        return 0;
    }
    // The line holding the byte before offset ends at or after offset.
    _file.seek(offset - 1);
    char c = 0;
    while (_file.getChar(&c)) {
        if (c == '\n') {
            return _file.pos();
        }
    }
    return _size;
}

std::optional<qint64> BreachFile::countForHash(const QByteArray& sha1Hex) {
    const QByteArray target = sha1Hex.toUpper();
    if (target.size() != 40) {
        return std::nullopt;
    }
    // Invariant: the target line, if listed, starts in [low, high).
    qint64 low = 0;
    qint64 high = _size;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        const qint64 start = _lineStartAtOrAfter(middle);
        if (start >= high) {
            high = middle;
            continue;
        }
        _file.seek(start);
        const QByteArray line = _file.readLine(128);
        const QByteArray hash = line.left(40).toUpper();
        const int order = hash.compare(target);
        if (order == 0) {
            const qsizetype colon = line.indexOf(':');
            bool ok = false;
            const qint64 seen = colon < 0 ? 0 : line.mid(colon + 1).trimmed().toLongLong(&ok);
            return ok ? seen : 1;
        }
        if (order < 0) {
            low = start + line.size();
        } else {
            high = middle;
        }
    }
    return std::nullopt;
}

}  // namespace qm
