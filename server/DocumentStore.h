#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qm::server {

// The uploaded documents of one data folder. Every upload is one file in
// uploads/ named by a rising sequence number; its first line is a small JSON
// header (device id, times, size, ETag) and the rest is the document, byte
// for byte. A file appears only whole (written aside, flushed, linked under
// its name, folder flushed), so a crash at any point leaves the previous
// upload current. The newest `keep` files are kept as history.
//
// Several processes may share the folder (a running server and a restore):
// writes take a lock file, and the current document is found anew from the
// folder on every read, so a restore shows up on the server's next answer.
//
// A damaged upload file (its header unreadable, its size or digest not
// matching) is reported once through the log and skipped: the newest intact
// upload is current then, and the history lists only intact uploads.
class DocumentStore {
public:
    using Log = std::function<void(const QString& line)>;
    using FolderFlush = std::function<void(const QString& folder)>;

    struct Entry {
        quint64 sequence = 0;
        QString deviceId;
        qint64 timestamp = 0;   // the uploading device's time, seconds since 1970
        qint64 receivedAt = 0;  // the server's time, seconds since 1970
        qint64 size = 0;
        QByteArray etag;  // quoted, as sent in headers
    };
    struct Document {
        Entry entry;
        QByteArray bytes;
    };

    static constexpr int defaultKeep = 20;

    // Raises QmError when the folder cannot be made or read.
    DocumentStore(QString folder, int keep = defaultKeep);

    const QString& folder() const { return _folder; }
    // Where damaged files and stored uploads with a doubtful folder entry are reported.
    void setLog(Log log) { _log = std::move(log); }
    // How a folder is flushed after a file is named in it (tests make it fail).
    void setFolderFlush(FolderFlush flush) { _flushFolder = std::move(flush); }

    // Reads every upload file through once, reporting the damaged ones;
    // returns how many uploads are intact and how many damaged.
    struct Verification {
        int intact = 0;
        int damaged = 0;
    };
    Verification verify();

    // The current document (the newest intact upload), or nothing before the first upload.
    std::optional<Document> current();
    // Newest first: index 0 is the current document. Each upload keeps its
    // number (its sequence) for as long as it is kept.
    QList<Entry> history();
    // The kept upload with this number, or nothing.
    std::optional<Document> historyDocument(quint64 number);

    // Stores an upload as the new current document; returns once it is on disk.
    Entry store(const QByteArray& document, const QString& deviceId, qint64 timestamp);
    // Makes the upload with this number current again, as a new upload (with
    // a new number) of the same bytes and header. Raises QmError when there
    // is no such upload. Leaves pruning to the next upload.
    Entry restore(quint64 number);

    // Strong ETag of a document: a quoted digest of its bytes.
    static QByteArray etagOf(QByteArrayView document);

private:
    QString _uploads() const;
    QList<quint64> _sequences() const;  // newest first
    // Raises a format error when the file is damaged.
    Document _read(quint64 sequence) const;
    // The document, or nothing when its file is damaged (reported once) or gone.
    std::optional<Document> _readIntact(quint64 sequence);
    // Newest first, damaged ones left out; at most `limit`.
    QList<quint64> _intactSequences(qsizetype limit);
    // Prunes the history to `keep` unless told not to (a restore leaves that to the server).
    Entry _write(const QByteArray& document, Entry entry, bool prune);
    void _prune();

    QString _folder;
    int _keep;
    void _report(const QString& line) const;

    std::optional<Document> _cached;
    Log _log;
    FolderFlush _flushFolder;
    // What is known of each upload file: intact or damaged. Files never
    // change once named, so each is read through once.
    QHash<quint64, bool> _intact;
};

}  // namespace qm::server
