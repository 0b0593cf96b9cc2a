#pragma once

#include "boxstore/BoxFileSystem.h"
#include "boxstore/BoxKey.h"
#include "boxstore/BoxValue.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qm {

class FileLock;
class TypeAdapterRegistry;

// An open box: every key and value in memory, every change appended to the
// box file as one checksummed frame.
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

    // All keys, integer keys first (ascending), then text keys by UTF-16 code units.
    std::vector<BoxKey> keys() const;
    // All values in key order.
    std::vector<BoxValue> values() const;
    // The key's value, or nothing.
    std::optional<BoxValue> get(const BoxKey& key) const;
    bool containsKey(const BoxKey& key) const;
    int length() const;

    // Stores the value; returns once the frame is on stable storage. On failure
    // the file and the contents are as before and the error is thrown.
    void put(const BoxKey& key, const BoxValue& value);
    // Removes the key; does nothing when it is absent.
    void remove(const BoxKey& key);

    // Rewrites the file with the live frames only (no-op when nothing is obsolete).
    void compact();
    // Releases the files and deletes the lock file. Closing twice is harmless.
    void close();

    // How many frames were superseded since opening or the last compaction.
    int deletedEntries() const { return _deletedEntries; }
    // End of the valid data in the data file.
    qint64 writeOffset() const { return _writeOffset; }

private:
    friend class BoxStore;
    struct Entry {
        BoxValue value;
        qint64 offset = 0;
        quint32 length = 0;
    };

    Box(QString name, QString home, std::shared_ptr<BoxFileSystem> files,
        std::shared_ptr<const TypeAdapterRegistry> adapters, std::function<void(const QString&)> onClosed);
    void _openFiles();
    void _requireOpen() const;
    void _append(const BoxKey& key, const BoxValue* value);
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
    std::unique_ptr<FileLock> _lock;
    std::map<BoxKey, Entry> _index;
    int _deletedEntries = 0;
    qint64 _writeOffset = 0;
    bool _open = false;
    bool _compacting = false;
};

}  // namespace qm
