/*
 * Keeps each uploaded document as its own numbered file, a JSON header line followed by the raw
 * bytes, where the highest intact number is the current document. store and restore both go
 * through _write, which fills a temporary file, flushes it and only then links it under the next
 * number. Reads go through _readIntact, which checks a file against its header and remembers the
 * verdict in _intact, while _cached holds one verified document. Writers exclude each other with a
 * lock file; readers take no lock and so must cope with files that vanish.
 */
#include "server/DocumentStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "common/QmError.h"
#include "crypto/Digest.h"

namespace qm::server {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* uploadsName = "uploads";
constexpr const char* lockName = ".write.lock";
constexpr const char* tempPrefix = ".incoming-";
constexpr const char* suffix = ".upload";
// The largest quint64 has 20 digits. Padding to that width makes name order equal number order: 7
// becomes 00000000000000000007.upload.
constexpr int sequenceDigits = 20;
// The header line is a few hundred bytes; more means the file is not ours.
constexpr qint64 maxHeaderBytes = 4096;

// Reads errno, so call it right after the failed system call, before any cleanup that could change
// errno.
QmError osError(const QString& what, const QString& path) {
    return QmError(
        what + QStringLiteral(" ") + path + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)),
        QmError::Kind::general, QM_TRACE_HERE);
}

// Kind::format marks the file itself as bad. _readIntact relies on this to tell damage from a read
// that merely failed.
QmError damaged(const QString& path, const char* why) {
    return QmError(QStringLiteral("damaged upload file %1: %2").arg(path, QLatin1String(why)),
                   QmError::Kind::format, QM_TRACE_HERE);
}

void makePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        throw osError(QStringLiteral("cannot create folder"), path);
    }
    // mkdir leaves an existing folder's mode alone, so the mode is set here in either case.
    if (::chmod(native.constData(), 0700) != 0) {
        throw osError(QStringLiteral("cannot make folder private"), path);
    }
}

// Flushing a file does not make its name durable; the folder that holds the entry needs its own
// fsync.
void flushFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw osError(QStringLiteral("cannot open folder"), path);
    }
    const int result = ::fsync(fd);
    ::close(fd);
    if (result != 0) {
        throw osError(QStringLiteral("cannot flush folder"), path);
    }
}

void writeAll(int fd, QByteArrayView data, const QString& path) {
    qsizetype done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than asked. With 10 bytes and a first result of 4, the next
        // round writes 6 from offset 4.
        const ssize_t n = ::write(fd, data.data() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw osError(QStringLiteral("cannot write"), path);
        }
        done += n;
    }
}

// Held while an upload is written, so two processes never take the same number.
class WriteLock {
public:
    explicit WriteLock(const QString& path) {
        _fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (_fd < 0) {
            throw osError(QStringLiteral("cannot open lock file"), path);
        }
        // Waits until the current holder lets go; a signal only interrupts the wait, so it is
        // resumed. Each WriteLock opens the file anew, so taking a second one while holding the
        // first would block forever.
        while (::flock(_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // The error is built before close, which could overwrite errno.
                const QmError error = osError(QStringLiteral("cannot lock"), path);
                ::close(_fd);
                throw error;
            }
        }
    }
    // Closing the descriptor releases the lock. The lock file stays in place, so that later
    // writers lock the same file.
    ~WriteLock() { ::close(_fd); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int _fd = -1;
};

QString fileName(quint64 sequence) {
    return QStringLiteral("%1%2")
        .arg(sequence, sequenceDigits, 10, QLatin1Char('0'))
        .arg(QLatin1String(suffix));
}

QByteArray headerLine(const DocumentStore::Entry& entry) {
    Json header = Json::object();
    header["device_id"] = entry.deviceId.toStdString();
    header["timestamp"] = entry.timestamp;
    header["received_at"] = entry.receivedAt;
    header["size"] = entry.size;
    header["etag"] = entry.etag.toStdString();
    // dump() without indentation escapes line breaks inside strings, so the first newline in the
    // file ends the header.
    return QByteArray::fromStdString(header.dump()) + '\n';
}

DocumentStore::Entry parseHeader(QByteArrayView line, quint64 sequence, const QString& path) {
    // With exceptions turned off, bad JSON gives a discarded value that is not an object. That
    // test must come first, because value() throws on anything else; a missing field falls back to
    // null and fails its type test.
    const Json header = Json::parse(line.begin(), line.end(), nullptr, false);
    if (!header.is_object() || !header.value("device_id", Json()).is_string() ||
        !header.value("timestamp", Json()).is_number_integer() ||
        !header.value("received_at", Json()).is_number_integer() ||
        !header.value("size", Json()).is_number_integer() || !header.value("etag", Json()).is_string()) {
        throw damaged(path, "its header is unreadable");
    }
    DocumentStore::Entry entry;
    entry.sequence = sequence;
    entry.deviceId = QString::fromStdString(header["device_id"].get<std::string>());
    entry.timestamp = header["timestamp"].get<qint64>();
    entry.receivedAt = header["received_at"].get<qint64>();
    entry.size = header["size"].get<qint64>();
    entry.etag = QByteArray::fromStdString(header["etag"].get<std::string>());
    return entry;
}

}  // namespace

DocumentStore::DocumentStore(QString folder, int keep)
    : _folder(std::move(folder)), _keep(std::max(1, keep)), _flushFolder(&flushFolder) {
    makePrivateFolder(_folder);
    makePrivateFolder(_uploads());
    // Leftovers of writes that a crash interrupted; never current, never history.
    const WriteLock lock(_folder + QLatin1Char('/') + QLatin1String(lockName));
    // The temporary names start with a dot, so they are listed only with QDir::Hidden.
    const QStringList leftovers =
        QDir(_uploads())
            .entryList({QLatin1String(tempPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers) {
        QFile::remove(_uploads() + QLatin1Char('/') + name);
    }
}

QString DocumentStore::_uploads() const {
    return _folder + QLatin1Char('/') + QLatin1String(uploadsName);
}

QByteArray DocumentStore::etagOf(QByteArrayView document) {
    // The first 32 of the 64 hex digits, within quotes as HTTP entity tags require. Equal bytes
    // give equal tags, which is how _read checks the content.
    return '"' + Digest::sha256(document).toHex().left(32) + '"';
}

// Returns the numbers newest first; callers rely on that order to find the current upload, the
// next number and the ones to prune.
QList<quint64> DocumentStore::_sequences() const {
    const QStringList names =
        QDir(_uploads())
            .entryList({QLatin1Char('*') + QLatin1String(suffix)}, QDir::Files, QDir::Name | QDir::Reversed);
    QList<quint64> sequences;
    for (const QString& name : names) {
        bool ok = false;
        const quint64 sequence = name.left(name.size() - qsizetype(qstrlen(suffix))).toULongLong(&ok);
        // "7.upload" also parses as 7, but fileName(7) would lead to a different file, so names of
        // another length are ignored.
        if (ok && name.size() == sequenceDigits + qsizetype(qstrlen(suffix))) {
            sequences.append(sequence);
        }
    }
    return sequences;
}

DocumentStore::Document DocumentStore::_read(quint64 sequence) const {
    const QString path = _uploads() + QLatin1Char('/') + fileName(sequence);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw QmError(QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString(),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
    const QByteArray content = file.readAll();
    // Only the first newline separates header and document; the document may contain more.
    const qsizetype newline = content.indexOf('\n');
    if (newline < 0 || newline > maxHeaderBytes) {
        throw damaged(path, "its header is unreadable");
    }
    Document document;
    document.entry = parseHeader(QByteArrayView(content).first(newline), sequence, path);
    document.bytes = content.mid(newline + 1);
    if (document.bytes.size() != document.entry.size) {
        throw damaged(path, "it is shorter or longer than its header says");
    }
    if (etagOf(document.bytes) != document.entry.etag) {
        throw damaged(path, "its content does not match its digest");
    }
    return document;
}

// Returns a verified document, or nothing when the file is damaged or gone. A damaged file is
// remembered, so it is read and reported once; a vanished file gets no verdict.
std::optional<DocumentStore::Document> DocumentStore::_readIntact(quint64 sequence) {
    if (_cached && _cached->entry.sequence == sequence) {
        return _cached;
    }
    // An unknown number defaults to true here and goes on to be read.
    if (_intact.value(sequence, true) == false) {
        return std::nullopt;
    }
    if (!QFile::exists(_uploads() + QLatin1Char('/') + fileName(sequence))) {
        return std::nullopt;  // pruned meanwhile
    }
    try {
        Document document = _read(sequence);
        _intact.insert(sequence, true);
        return document;
    } catch (const QmError& error) {
        if (error.kind() != QmError::Kind::format) {
            throw;  // a read that failed says nothing about the file
        }
        _intact.insert(sequence, false);
        _report(QStringLiteral("error: %1; it is skipped, the newest intact upload before it is served")
                    .arg(error.message()));
        return std::nullopt;
    }
}

// Collects up to limit intact numbers, newest first, and reads only files without a verdict. With
// limit 2 and files 5, 4 (damaged), 3, 2 the result is 5, 3.
QList<quint64> DocumentStore::_intactSequences(qsizetype limit) {
    QList<quint64> intact;
    for (const quint64 sequence : _sequences()) {
        if (intact.size() >= limit) {
            break;
        }
        const auto known = _intact.constFind(sequence);
        if (known != _intact.constEnd() ? *known : _readIntact(sequence).has_value()) {
            intact.append(sequence);
        }
    }
    return intact;
}

DocumentStore::Verification DocumentStore::verify() {
    Verification verification;
    for (const quint64 sequence : _sequences()) {
        if (_readIntact(sequence)) {
            // A file that vanished after the listing has no false verdict and is counted in
            // neither group.
            ++verification.intact;
        } else if (_intact.value(sequence, true) == false) {
            ++verification.damaged;
        }
    }
    return verification;
}

// Lists the folder on each call, so an upload from another process is noticed, while an unchanged
// newest one is served from _cached. Damaged files are passed over in favour of the next older
// one.
std::optional<DocumentStore::Document> DocumentStore::current() {
    for (const quint64 sequence : _sequences()) {
        if (std::optional<Document> document = _readIntact(sequence)) {
            _cached = std::move(document);
            return _cached;
        }
    }
    _cached.reset();
    return std::nullopt;
}

QList<DocumentStore::Entry> DocumentStore::history() {
    QList<Entry> entries;
    for (const quint64 sequence : _intactSequences(_keep)) {
        const QString path = _uploads() + QLatin1Char('/') + fileName(sequence);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;  // pruned meanwhile
        }
        const QByteArray line = file.readLine(maxHeaderBytes);
        // Only the header line is read, since _intactSequences has already vouched for the file;
        // chopped(1) drops the newline.
        entries.append(parseHeader(QByteArrayView(line).chopped(1), sequence, path));
    }
    return entries;
}

std::optional<DocumentStore::Document> DocumentStore::historyDocument(quint64 number) {
    // A number beyond the newest _keep intact uploads is refused even if its file still exists.
    if (!_intactSequences(_keep).contains(number)) {
        return std::nullopt;
    }
    return _readIntact(number);
}

DocumentStore::Entry DocumentStore::store(const QByteArray& document, const QString& deviceId,
                                          qint64 timestamp) {
    Entry entry;
    entry.deviceId = deviceId;
    entry.timestamp = timestamp;
    entry.receivedAt = QDateTime::currentSecsSinceEpoch();
    entry.size = document.size();
    entry.etag = etagOf(document);
    return _write(document, std::move(entry), true);
}

// Stores a copy of an old upload as the newest one. With uploads 1, 2, 3, restoring 1 creates 4
// with the bytes, device, timestamp and tag of 1; only the receipt time is new.
DocumentStore::Entry DocumentStore::restore(quint64 number) {
    // Any upload file present, not only this object's keep: the server on
    // the folder may keep more than a restore was told.
    const QList<quint64> sequences = _intactSequences(std::numeric_limits<qsizetype>::max());
    if (!sequences.contains(number)) {
        QStringList present;
        for (const quint64 sequence : sequences) {
            present.append(QString::number(sequence));
        }
        throw QmError(
            QStringLiteral("there is no upload %1 in the history (it holds %2)")
                .arg(number)
                .arg(present.isEmpty() ? QStringLiteral("none") : present.join(QStringLiteral(", "))),
            QmError::Kind::state, QM_TRACE_HERE);
    }
    // Read from disk again, because the verdict in _intact may date from an earlier check.
    const Document old = _read(number);
    Entry entry = old.entry;
    entry.receivedAt = QDateTime::currentSecsSinceEpoch();
    // No pruning, as this object's keep may be smaller than that of the server using the folder.
    return _write(old.bytes, std::move(entry), false);
}

DocumentStore::Entry DocumentStore::_write(const QByteArray& document, Entry entry, bool prune) {
    // Held until return, so choosing the number, linking the file and pruning form one step for
    // other writers.
    const WriteLock lock(_folder + QLatin1Char('/') + QLatin1String(lockName));
    const QString temp = _uploads() + QLatin1Char('/') + QLatin1String(tempPrefix) +
                         QString::number(::getpid()) + QLatin1Char('-') +
                         QString::number(QRandomGenerator::global()->generate64(), 16);
    const QByteArray tempNative = QFile::encodeName(temp);
    // O_EXCL makes the open fail rather than reuse a file that already has this name.
    const int fd = ::open(tempNative.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw osError(QStringLiteral("cannot create"), temp);
    }
    try {
        writeAll(fd, headerLine(entry), temp);
        writeAll(fd, document, temp);
        // The data must be on disk before the file gets its number; otherwise a crash could leave
        // a numbered upload with incomplete content.
        if (::fsync(fd) != 0) {
            throw osError(QStringLiteral("cannot flush"), temp);
        }
        ::close(fd);
    } catch (...) {
        ::close(fd);
        ::unlink(tempNative.constData());
        throw;
    }
    // The new file takes the next free number; link() never replaces a file.
    const QList<quint64> sequences = _sequences();
    // Damaged files count too, so their numbers are not reused: with 5 and 3 present the next is
    // 6.
    quint64 sequence = sequences.isEmpty() ? 1 : sequences.front() + 1;
    while (true) {
        const QString target = _uploads() + QLatin1Char('/') + fileName(sequence);
        if (::link(tempNative.constData(), QFile::encodeName(target).constData()) == 0) {
            break;
        }
        if (errno != EEXIST) {
            // Built before unlink, which could change errno.
            const QmError error = osError(QStringLiteral("cannot store"), target);
            ::unlink(tempNative.constData());
            throw error;
        }
        ++sequence;
    }
    ::unlink(tempNative.constData());
    const QString target = _uploads() + QLatin1Char('/') + fileName(sequence);
    try {
        _flushFolder(_uploads());
    } catch (const QmError& error) {
        // Whether the new name outlives a crash is unknown. Reporting a failure
        // while it is served would make its device conflict with itself: take
        // it back, or, when even that fails, keep it and report it stored.
        if (::unlink(QFile::encodeName(target).constData()) == 0) {
            throw;
        }
        _report(QStringLiteral("warning: %1; the upload stays stored as %2").arg(error.message(), target));
    }
    // Recorded only once the upload is sure to stay, so one that was taken back leaves no verdict
    // or cached copy.
    entry.sequence = sequence;
    _intact.insert(sequence, true);
    _cached = Document{entry, document};
    if (prune) {
        // The upload is stored: a history that cannot be trimmed now is trimmed next time.
        try {
            _prune();
        } catch (const QmError& error) {
            _report(QStringLiteral("warning: the history could not be trimmed: %1").arg(error.message()));
        }
    }
    return entry;
}

// Deletes files beyond the newest _keep, damaged ones included in the count. With keep 3 and files
// 9, 8, 7, 5, 4 it deletes 5 and 4. _write calls it while holding the lock.
void DocumentStore::_prune() {
    const QList<quint64> sequences = _sequences();
    bool removed = false;
    for (qsizetype i = _keep; i < sequences.size(); ++i) {
        // The removal stands left of || so that it runs for each file, even after an earlier
        // success.
        removed = QFile::remove(_uploads() + QLatin1Char('/') + fileName(sequences[i])) || removed;
        _intact.remove(sequences[i]);
    }
    // One flush covers all removals, and none is needed when nothing was deleted.
    if (removed) {
        _flushFolder(_uploads());
    }
}

void DocumentStore::_report(const QString& line) const {
    // Without a log function the message is dropped, and the operation goes on.
    if (_log) {
        _log(line);
    }
}

}  // namespace qm::server
