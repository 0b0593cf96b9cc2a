#pragma once

#include "boxstore/BoxFileSystem.h"
#include "boxstore/BoxKey.h"
#include "boxstore/BoxValue.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

class Box;
class FileLock;
struct BoxFrameRef;
class TypeAdapterRegistry;

// Records encoded ahead of one batched write (Box::putAll). Each record is
// encoded when it is added, so one that cannot be stored (a key longer than
// 255 bytes, a value without adapter) is refused on its own and leaves the
// batch as it was.
class BoxBatch {
public:
    // Throws QmError when the record cannot be encoded.
    void put(const BoxKey& key, const BoxValue& value);
    std::size_t size() const { return _records.size(); }
    bool isEmpty() const { return _records.empty(); }

private:
    friend class Box;
    struct Record {
        BoxKey key;
        quint32 length;
        std::shared_ptr<const BoxValue> value;  // nullptr: the record removes the key
    };
    explicit BoxBatch(std::shared_ptr<const TypeAdapterRegistry> adapters);
    void _add(const BoxKey& key, const BoxValue* value);

    std::shared_ptr<const TypeAdapterRegistry> _adapters;
    QByteArray _frames;  // the frames back to back, as they go to the file
    std::vector<Record> _records;
};

// What an open found damaged in a box file and did about it.
struct BoxDamage {
    // Frames that could not be read (damaged stretches counted by their
    // length fields, at least one each).
    int lostRecords = 0;
    // Where the bytes that were cut, or the whole file before its rebuild,
    // were copied; empty for a read-only open, which changes nothing.
    QString copyPath;
};

// How a box is opened. A read-only open takes no lock, creates nothing,
// repairs nothing and refuses every write.
enum class BoxOpenMode { readWrite, readOnly };

// An open box: every key and value in memory, every change appended to the
// box file as one checksummed frame.
//
// Several processes may have the same box open. The box's lock file is locked
// only while a change is written (a frame appended, a compaction); before
// appending, the writer catches up with the frames others appended since it
// last read, or reads the file again when another process compacted it (the
// path then leads to another file). Readers take no lock: frames are only
// ever appended, so refresh picks up whole frames and leaves a frame still
// being written for the next call. The lock file is never deleted.
//
// The box keeps a copy of its file's bytes. Values found in the file are
// built from their frames on their first read, then kept; values written
// since opening are kept as given. Opening therefore only checks every frame,
// without building any value, and costs little more memory than the file.
//
// All operations are synchronous and run on the calling (UI) thread. put and
// remove return only after their frame has been written and flushed to stable
// storage (fdatasync), so calls are naturally serialised in call order. Any
// operation on a closed box throws QmError (state).
class Box {
public:
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    const QString& name() const { return _name; }
    bool isOpen() const { return _open; }
    // Path of the data file.
    const QString& path() const { return _dataPath; }
    // What the open found damaged, if anything: frames that do not verify,
    // and frames that verify but whose content cannot be decoded. A damaged
    // tail (nothing readable after it) is copied aside and cut; damage with
    // intact frames after it has the whole file copied aside and the box
    // rebuilt from every frame that verifies and decodes. Either way only the
    // damaged frames are lost.
    const std::optional<BoxDamage>& damage() const { return _damage; }
    bool isReadOnly() const { return _mode == BoxOpenMode::readOnly; }

    // All keys, integer keys first (ascending), then text keys by UTF-16 code units.
    std::vector<BoxKey> keys() const;
    // All values in key order.
    std::vector<BoxValue> values() const;
    // The key's value, or nothing.
    std::optional<BoxValue> get(const BoxKey& key) const;
    // Every key, in key order, with one field of its map value (nothing when
    // the value is not a map or lacks the field), decoding only that field:
    // a scan for names should not build every record.
    std::vector<std::pair<BoxKey, std::optional<BoxValue>>> fieldOfEach(const QString& field) const;
    bool containsKey(const BoxKey& key) const;
    int length() const;

    // Stores the value; returns once the frame is on stable storage. On failure
    // the file and the contents are as before and the error is thrown.
    void put(const BoxKey& key, const BoxValue& value);
    // Removes the key; does nothing when it is absent.
    void remove(const BoxKey& key);

    // An empty batch for putAll on this box.
    BoxBatch batch() const;
    // Stores every record of the batch, in order, with one write and one
    // flush: the same contents and file as the equivalent puts (a later record
    // of the same key wins), but one wait for stable storage instead of one per
    // record. On failure the file and the contents are as before the call and
    // the error is thrown.
    void putAll(const BoxBatch& batch);
    // Same, encoding the records first: a record that cannot be encoded throws
    // before anything changes.
    void putAll(const std::vector<std::pair<BoxKey, BoxValue>>& records);

    // Rewrites the file with the live frames only (no-op when nothing is obsolete).
    void compact();
    // Picks up what other processes wrote since this box last read its file;
    // returns whether the contents changed. Throws QmError when the file
    // cannot be read again.
    bool refresh();
    // Releases the files. Closing twice is harmless.
    void close();

    // How many frames were superseded since opening or the last compaction.
    int deletedEntries() const { return _deletedEntries; }
    // End of the valid data in the data file.
    qint64 writeOffset() const { return _writeOffset; }

private:
    friend class BoxStore;
    struct Entry {
        qint64 offset = 0;  // of the frame in the file and in _content
        quint32 length = 0;
        // No decoded value is kept: a read decodes its frame from _content,
        // so memory stays the file's bytes plus the index, not a tree per record.
    };

    Box(QString name, QString home, std::shared_ptr<BoxFileSystem> files,
        std::shared_ptr<const TypeAdapterRegistry> adapters, std::function<void(const QString&)> onClosed,
        BoxOpenMode mode = BoxOpenMode::readWrite);
    void _openFiles();
    // Reads and indexes the data file, repairing it; holds the write lock.
    void _loadLocked();
    // Indexes the file's bytes and deals with damage (cut, rebuild, or, read
    // only, report).
    void _takeContent(QByteArray content);
    void _indexFrame(BoxFrameRef&& frame);
    // Takes the write lock unless this box holds it already; returns whether it took it.
    bool _lockForWriting();
    // Indexes the frames appended since the write offset. Under the write
    // lock a frame that does not verify is damage and the file is read again
    // with repair; without it, the frame may still be being written.
    bool _catchUp();
    // Reads the whole file again (after another process replaced or cut it).
    void _reload();
    // Indexes every frame that verifies, stepping over damaged stretches;
    // returns the intact [begin, end) ranges in file order.
    std::vector<std::pair<qint64, qint64>> _indexFrames(const QByteArray& content);
    // Copies bytes next to the box as "<box>.damaged-<yyyyMMdd-HHmmss>", flushed.
    QString _copyAside(const char* data, qint64 size);
    // Replaces the file with the intact ranges, like a compaction.
    void _rebuild(const QByteArray& content, const std::vector<std::pair<qint64, qint64>>& intact);
    void _requireOpen() const;
    void _requireWritable() const;
    void _write(const BoxBatch& batch);
    BoxValue _valueOf(const Entry& entry) const;
    bool _needsCompaction() const;
    void _releaseFiles();

    QString _name;
    QString _home;
    QString _dataPath;
    QString _compactionPath;
    QString _lockPath;
    std::shared_ptr<BoxFileSystem> _files;
    std::shared_ptr<const TypeAdapterRegistry> _adapters;
    std::function<void(const QString&)> _onClosed;
    std::unique_ptr<BoxFile> _file;
    std::unique_ptr<FileLock> _lock;  // held only while writing
    std::chrono::milliseconds _lockWait{0};
    std::map<BoxKey, Entry> _index;
    QByteArray _content;  // the data file up to the write offset
    int _deletedEntries = 0;
    qint64 _writeOffset = 0;
    bool _open = false;
    bool _compacting = false;
    BoxOpenMode _mode = BoxOpenMode::readWrite;
    std::optional<BoxDamage> _damage;
};

}  // namespace qm
