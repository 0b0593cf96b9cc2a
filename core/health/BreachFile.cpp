/*
 * Validates a sorted hash list once, then answers lookups straight from the file. The constructor
 * opens the file, records its size and runs _checkFormat(), whose check of strictly ascending
 * order is what the binary search in countForHash() depends on. Lookups share one file handle and
 * move its position, so they seek before they read. count() hashes the password and hands the hex
 * digits on.
 */
#include "core/health/BreachFile.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <algorithm>

#include "common/QmError.h"

namespace qm {

namespace {

constexpr qsizetype hashLength = 40;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isDecimal(QByteArrayView digits) {
    if (digits.isEmpty()) {
        return false;
    }
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

QmError badLine(qint64 number, const QString& why) {
    return QmError::format(
        QCoreApplication::translate("BreachFile", "泄露密码文件第 %1 行%2").arg(number).arg(why));
}

// Checks one line (without "\n") against the one before; keeps its hash.
void checkLine(QByteArrayView line, qint64 number, QByteArray& previousHash) {
    // The CR of a CRLF line end counts neither toward the length limit nor as part of the count.
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    if (line.size() > BreachFile::longestLine) {
        throw badLine(number,
                      QCoreApplication::translate("BreachFile", "超过 %1 字节").arg(BreachFile::longestLine));
    }
    const QByteArrayView hash = line.first(std::min(line.size(), hashLength));
    if (hash.size() < hashLength || !std::all_of(hash.begin(), hash.end(), isHexDigit)) {
        throw badLine(number, QCoreApplication::translate("BreachFile", "不是 40 位十六进制的 SHA-1 值"));
    }
    // A bare hash passes. After a colon isDecimal() wants at least one digit, so ":12" passes
    // while ":" and ":1a" do not.
    if (line.size() > hashLength && (line[hashLength] != ':' || !isDecimal(line.sliced(hashLength + 1)))) {
        throw badLine(number, QCoreApplication::translate("BreachFile", "在哈希之后只能有 \":\" 和次数"));
    }
    // One letter case makes byte order equal hash order. An equal hash is refused too, so a hash
    // occurs once at most.
    const QByteArray upper = hash.toByteArray().toUpper();
    if (!previousHash.isEmpty() && upper <= previousHash) {
        throw badLine(number, QCoreApplication::translate("BreachFile", "没有按哈希升序排列"));
    }
    previousHash = upper;
}

}  // namespace

BreachFile::BreachFile(const QString& path) : _file(path) {
    if (!_file.open(QIODevice::ReadOnly)) {
        throw QmError(QCoreApplication::translate("BreachFile", "无法打开泄露密码文件：") +
                      _file.errorString());
    }
    _size = _file.size();
    _checkFormat();
}

void BreachFile::_checkFormat() {
    constexpr qint64 blockSize = 1 << 16;
    QByteArray previousHash;
    QByteArray pending;  // the start of a line the block ended in
    qint64 number = 0;
    while (true) {
        const QByteArray block = _file.read(blockSize);
        if (block.isEmpty()) {
            break;
        }
        qsizetype start = 0;
        for (qsizetype end = block.indexOf('\n'); end >= 0; end = block.indexOf('\n', start)) {
            const QByteArrayView piece(block.constData() + start, end - start);
            if (pending.isEmpty()) {
                checkLine(piece, ++number, previousHash);
            } else {
                pending.append(piece);
                checkLine(pending, ++number, previousHash);
                pending.clear();
            }
            start = end + 1;
        }
        // Appended, not assigned: after short reads a line can span several blocks.
        pending.append(QByteArrayView(block).sliced(start));
        // A line too long is refused here, before the rest of it is read
        // (a file without line ends would otherwise be read to its end).
        if (pending.size() > longestLine + 1) {
            // One byte over the limit is left for a CR. From 66 bytes on checkLine() must throw,
            // as at least 65 remain without it.
            checkLine(pending, number + 1, previousHash);
        }
    }
    // read() gives an empty block at the end and on failure alike; error() tells them apart.
    if (_file.error() != QFileDevice::NoError) {
        throw QmError(QCoreApplication::translate("BreachFile", "无法读取泄露密码文件：") +
                      _file.errorString());
    }
    if (!pending.isEmpty()) {
        checkLine(pending, ++number, previousHash);
    }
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
    // When the byte before offset is itself a line end, offset is already a line start and comes
    // back unchanged.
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
        // No line starts in [middle, high), so the target can only start before middle. This also
        // shrinks a range holding a single line, which ends the loop.
        if (start >= high) {
            high = middle;
            continue;
        }
        _file.seek(start);
        // Checked lines have at most 64 bytes plus their line end, so 128 takes in a whole line.
        const QByteArray line = _file.readLine(128);
        const QByteArray hash = line.left(40).toUpper();
        const int order = hash.compare(target);
        if (order == 0) {
            const qsizetype colon = line.indexOf(':');
            bool ok = false;
            const qint64 seen = colon < 0 ? 0 : line.mid(colon + 1).trimmed().toLongLong(&ok);
            // A listed hash without a readable count is still reported, as seen once.
            return ok ? seen : 1;
        }
        if (order < 0) {
            // The size includes the line end, so low lands on the next line's start.
            low = start + line.size();
        } else {
            high = middle;
        }
    }
    return std::nullopt;
}

}  // namespace qm
