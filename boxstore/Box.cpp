#include "boxstore/Box.h"

#include "boxstore/BoxFrame.h"
#include "boxstore/BoxStore.h"
#include "boxstore/TypeAdapter.h"
#include "common/FileLock.h"
#include "common/QmError.h"

#include <QDateTime>
#include <QDebug>
#include <algorithm>
#include <limits>

namespace qm {

namespace {

constexpr qint64 compactionBufferSize = 64000;
constexpr int compactionMinimumDeleted = 60;
constexpr double compactionRatio = 0.15;

// Lets go of the write lock at the end of a scope that took it.
class Unlocker {
public:
    Unlocker(std::unique_ptr<FileLock>& lock, bool took) : _lock(lock), _took(took) {}
    ~Unlocker() {
        if (_took) {
            _lock.reset();
        }
    }
    Unlocker(const Unlocker&) = delete;
    Unlocker& operator=(const Unlocker&) = delete;

private:
    std::unique_ptr<FileLock>& _lock;
    bool _took;
};

}  // namespace

Box::Box(QString name, QString home, std::shared_ptr<BoxFileSystem> files,
         std::shared_ptr<const TypeAdapterRegistry> adapters, std::function<void(const QString&)> onClosed,
         BoxOpenMode mode)
    : _name(std::move(name)),
      _home(std::move(home)),
      _files(std::move(files)),
      _adapters(std::move(adapters)),
      _onClosed(std::move(onClosed)),
      _mode(mode) {
    const QString base = _home + QLatin1Char('/') + _name;
    _dataPath = base + QLatin1String(BoxStore::dataExtension);
    _compactionPath = _dataPath + QLatin1Char('c');
    _lockPath = base + QStringLiteral(".lock");
}

Box::~Box() {
    if (_open) {
        _open = false;
        _releaseFiles();
    }
}

void Box::_openFiles() {
    try {
        if (_mode == BoxOpenMode::readOnly) {
            // The file as it is; an interrupted compaction's file stands in
            // for a data file that is not there yet.
            const QString path = _files->exists(_dataPath)         ? _dataPath
                                 : _files->exists(_compactionPath) ? _compactionPath
                                                                   : QString();
            if (path.isEmpty()) {
                throw QmError(QStringLiteral("Box \"%1\" does not exist in %2").arg(_name, _home));
            }
            const auto file = _files->openReadOnly(path);
            _takeContent(file->read(0, file->size()));
        } else {
            // Most opens find a whole file: frames are only ever appended, so
            // it is read without the lock. Anything else (no file yet, a
            // compaction file, a frame that does not verify: either may be a
            // change in progress) is looked at under the lock.
            bool whole = false;
            if (!_lock && _files->exists(_dataPath) && !_files->exists(_compactionPath)) {
                _file = _files->open(_dataPath, false);
                QByteArray content = _file->read(0, _file->size());
                _indexFrames(content);
                whole = !_damage;
                if (whole) {
                    _content = std::move(content);
                }
            }
            if (!whole) {
                const Unlocker unlocker(_lock, _lockForWriting());
                _loadLocked();
            }
        }
        _writeOffset = _content.size();
        _open = true;
    } catch (...) {
        _open = false;
        _index.clear();
        _content.clear();
        _releaseFiles();
        throw;
    }
}

void Box::_loadLocked() {
    if (_files->exists(_dataPath)) {
        if (_files->exists(_compactionPath)) {
            _files->remove(_compactionPath);
        }
    } else if (_files->exists(_compactionPath)) {
        qInfo().noquote()
            << QStringLiteral("BoxStore: completing the interrupted compaction of box \"%1\"").arg(_name);
        _files->rename(_compactionPath, _dataPath);
        _files->syncDirectory(_home);
    }
    _file = _files->open(_dataPath, false);
    const qint64 size = _file->size();
    QByteArray content = _file->read(0, size);
    if (content.size() != size) {
        throw QmError(QStringLiteral("Box \"%1\" cannot be read: the file changed while reading").arg(_name));
    }
    _takeContent(std::move(content));
}

void Box::_takeContent(QByteArray content) {
    const qint64 size = content.size();
    const std::vector<std::pair<qint64, qint64>> intact = _indexFrames(content);
    const qint64 end = intact.empty() ? 0 : intact.back().second;
    if (!_damage) {
        _content = std::move(content);
    } else if (_mode == BoxOpenMode::readOnly) {
        // Frames are read where they are; nothing is written.
        _content = std::move(content);
        qCritical().noquote() << QStringLiteral("BoxStore: box \"%1\" is damaged: %2 records cannot be read")
                                     .arg(_name)
                                     .arg(_damage->lostRecords);
    } else if (intact.empty() || (intact.size() == 1 && intact.front().first == 0)) {
        // A damaged tail: nothing readable follows, so cutting loses
        // only the damaged bytes, which are kept aside first.
        _damage->copyPath = _copyAside(content.constData() + end, size - end);
        qCritical().noquote()
            << QStringLiteral(
                   "BoxStore: box \"%1\" has a damaged tail; %2 bytes at offset %3 copied to "
                   "\"%4\" and cut")
                   .arg(_name)
                   .arg(size - end)
                   .arg(end)
                   .arg(_damage->copyPath);
        _file->truncate(end);
        _file->sync();
        _content = content.left(end);
    } else {
        _damage->copyPath = _copyAside(content.constData(), size);
        qCritical().noquote() << QStringLiteral(
                                     "BoxStore: box \"%1\" is damaged with intact records after the "
                                     "damage; the file was copied to \"%2\" and the box rebuilt from "
                                     "every readable record (%3 lost)")
                                     .arg(_name, _damage->copyPath)
                                     .arg(_damage->lostRecords);
        _rebuild(content, intact);
    }
}

bool Box::_lockForWriting() {
    if (_lock) {
        return false;
    }
    try {
        _lock = FileLock::acquire(_lockPath, _lockWait);
    } catch (const QmError& error) {
        throw QmError(error.reason(), QStringLiteral("Box \"%1\" is busy: %2").arg(_name, error.message()));
    }
    return true;
}

bool Box::refresh() {
    _requireOpen();
    if (_mode == BoxOpenMode::readOnly) {
        return false;
    }
    return _catchUp();
}

bool Box::_catchUp() {
    const std::optional<FileIdentity> ours = _file->identity();
    if (ours && _files->identity(_dataPath) != ours) {
        // Compacted by another process: the path leads to a new file.
        _reload();
        return true;
    }
    const qint64 size = _file->size();
    if (size == _writeOffset) {
        return false;
    }
    if (size < _writeOffset) {
        _reload();  // cut back by a repair
        return true;
    }
    const qint64 from = _writeOffset;
    _content.append(_file->read(from, size - from));
    qint64 end = from;
    try {
        end = boxframe::scanFrom(_content.constData(), _content.size(), from, *_adapters,
                                 [this](BoxFrameRef&& frame) { _indexFrame(std::move(frame)); });
    } catch (const BoxFrameError& error) {
        end = error.offset;
    }
    if (end < _content.size() && _lock) {
        // Nobody is writing: what does not verify is damage, repaired as at open.
        _reload();
        return true;
    }
    // Without the lock the rest may be a frame still being written; it is
    // read again next time.
    _content.truncate(end);
    _writeOffset = end;
    return end > from;
}

void Box::_reload() {
    _index.clear();
    _content.clear();
    _file.reset();
    _openFiles();
}

std::vector<std::pair<qint64, qint64>> Box::_indexFrames(const QByteArray& content) {
    _index.clear();
    _deletedEntries = 0;
    _damage.reset();
    const auto onFrame = [this](BoxFrameRef&& frame) { _indexFrame(std::move(frame)); };
    std::vector<std::pair<qint64, qint64>> intact;
    const qint64 size = content.size();
    qint64 from = 0;
    while (from < size) {
        qint64 end = from;
        std::optional<BoxFrameError> undecodable;
        try {
            end = boxframe::scanFrom(content.constData(), size, from, *_adapters, onFrame);
        } catch (const BoxFrameError& error) {
            // Its checksum is right but its content cannot be read: that one
            // frame is damage like any other, and the frames after it stay.
            qWarning().noquote() << QStringLiteral("BoxStore: box \"%1\": undecodable frame at offset %2: %3")
                                        .arg(_name)
                                        .arg(error.offset)
                                        .arg(error.reason);
            undecodable = error;
            end = error.offset;
        }
        if (end > from) {
            intact.emplace_back(from, end);
        }
        if (end >= size) {
            break;
        }
        qint64 stretchEnd = end + (undecodable ? qint64(undecodable->length) : 0);
        if (!undecodable) {
            const qint64 next = boxframe::nextFrameStart(content.constData(), size, end + 1, *_adapters);
            stretchEnd = next < 0 ? size : next;
        }
        if (!_damage) {
            _damage.emplace();
        }
        _damage->lostRecords += undecodable ? 1 : boxframe::framesIn(content.constData(), end, stretchEnd);
        from = stretchEnd;
    }
    return intact;
}

void Box::_indexFrame(BoxFrameRef&& frame) {
    auto it = _index.find(frame.key);
    if (it != _index.end()) {
        ++_deletedEntries;
    }
    if (frame.isDeletion) {
        if (it != _index.end()) {
            _index.erase(it);
        }
    } else if (it != _index.end()) {
        it->second = Entry{frame.offset, frame.length};
    } else {
        _index.emplace(std::move(frame.key), Entry{frame.offset, frame.length});
    }
}

QString Box::_copyAside(const char* data, qint64 size) {
    const QString base = _dataPath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = base;
    for (int n = 2; _files->exists(path); ++n) {
        path = base + QStringLiteral("-%1").arg(n);
    }
    auto copy = _files->open(path, true);
    copy->write(0, data, size);
    copy->sync();
    copy.reset();
    _files->syncDirectory(_home);
    return path;
}

void Box::_rebuild(const QByteArray& content, const std::vector<std::pair<qint64, qint64>>& intact) {
    QByteArray rebuilt;
    for (const auto& [begin, end] : intact) {
        rebuilt.append(content.constData() + begin, end - begin);
    }
    try {
        auto out = _files->open(_compactionPath, true);
        out->write(0, rebuilt.constData(), rebuilt.size());
        out->sync();
        out.reset();
        _files->rename(_compactionPath, _dataPath);
    } catch (...) {
        try {
            _files->remove(_compactionPath);
        } catch (const QmError&) {
        }
        throw;
    }
    _files->syncDirectory(_home);
    _file = _files->open(_dataPath, false);
    // The offsets changed: index the rebuilt file, which has no damage left.
    std::optional<BoxDamage> damage = std::move(_damage);
    _indexFrames(rebuilt);
    _damage = std::move(damage);
    _content = std::move(rebuilt);
}

void Box::_releaseFiles() {
    _file.reset();
    _lock.reset();
}

void Box::_requireOpen() const {
    if (!_open) {
        throw QmError::state(QStringLiteral("Box \"%1\" has already been closed.").arg(_name));
    }
}

void Box::_requireWritable() const {
    _requireOpen();
    if (_mode == BoxOpenMode::readOnly) {
        throw QmError::state(QStringLiteral("Box \"%1\" is open for reading only.").arg(_name));
    }
}

std::vector<BoxKey> Box::keys() const {
    _requireOpen();
    std::vector<BoxKey> result;
    result.reserve(_index.size());
    for (const auto& [key, entry] : _index) {
        result.push_back(key);
    }
    return result;
}

std::vector<BoxValue> Box::values() const {
    _requireOpen();
    std::vector<BoxValue> result;
    result.reserve(_index.size());
    for (const auto& [key, entry] : _index) {
        result.push_back(_valueOf(entry));
    }
    return result;
}

std::optional<BoxValue> Box::get(const BoxKey& key) const {
    _requireOpen();
    auto it = _index.find(key);
    if (it == _index.end()) {
        return std::nullopt;
    }
    return _valueOf(it->second);
}

std::vector<std::pair<BoxKey, std::optional<BoxValue>>> Box::fieldOfEach(const QString& field) const {
    _requireOpen();
    std::vector<std::pair<BoxKey, std::optional<BoxValue>>> result;
    result.reserve(_index.size());
    for (const auto& [key, entry] : _index) {
        result.emplace_back(key, boxframe::decodeMapField(_content.constData() + entry.offset, entry.length,
                                                          *_adapters, field));
    }
    return result;
}

BoxValue Box::_valueOf(const Entry& entry) const {
    // Every frame in _content was checked when it was read or written.
    return boxframe::decodeValue(_content.constData() + entry.offset, entry.length, *_adapters);
}

bool Box::containsKey(const BoxKey& key) const {
    _requireOpen();
    return _index.count(key) != 0;
}

int Box::length() const {
    _requireOpen();
    return int(_index.size());
}

void Box::put(const BoxKey& key, const BoxValue& value) {
    _requireWritable();
    BoxBatch one = batch();
    one.put(key, value);
    _write(one);
}

void Box::remove(const BoxKey& key) {
    _requireWritable();
    // Another process may have stored the key since this box last read.
    const Unlocker unlocker(_lock, _lockForWriting());
    _catchUp();
    if (_index.count(key) == 0) {
        return;
    }
    BoxBatch one = batch();
    one._add(key, nullptr);
    _write(one);
}

BoxBatch Box::batch() const {
    return BoxBatch(_adapters);
}

void Box::putAll(const BoxBatch& batch) {
    _requireWritable();
    if (batch._adapters != _adapters) {
        throw QmError::state(QStringLiteral("The batch was made for another box store"));
    }
    if (!batch.isEmpty()) {
        _write(batch);
    }
}

void Box::putAll(const std::vector<std::pair<BoxKey, BoxValue>>& records) {
    _requireOpen();
    BoxBatch all = batch();
    for (const auto& [key, value] : records) {
        all.put(key, value);
    }
    putAll(all);
}

void Box::_write(const BoxBatch& batch) {
    // Appended at the file's real end, after what others wrote meanwhile.
    const Unlocker unlocker(_lock, _lockForWriting());
    _catchUp();
    // The index changes first, record by record as the equivalent single
    // writes would, remembering each key's previous entry for the undo.
    std::vector<std::pair<const BoxKey*, std::optional<Entry>>> undo;
    undo.reserve(batch._records.size());
    qint64 offset = _writeOffset;
    for (const BoxBatch::Record& record : batch._records) {
        auto it = _index.find(record.key);
        if (it != _index.end()) {
            undo.emplace_back(&record.key, it->second);
            ++_deletedEntries;
        } else {
            undo.emplace_back(&record.key, std::nullopt);
        }
        if (!record.value) {
            if (it != _index.end()) {
                _index.erase(it);
            }
        } else if (it != _index.end()) {
            it->second = Entry{offset, record.length};
        } else {
            _index.emplace(record.key, Entry{offset, record.length});
        }
        offset += record.length;
    }

    try {
        _file->write(_writeOffset, batch._frames.constData(), batch._frames.size());
        _file->sync();
    } catch (...) {
        // Newest first, so a key written twice in the batch gets back the
        // entry it had before the batch.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            if (it->second) {
                _index.insert_or_assign(*it->first, *it->second);
            } else {
                _index.erase(*it->first);
            }
        }
        // Drop the partial frames so the file is exactly as before; if even
        // this fails, the next write overwrites them and a reopen cuts them.
        try {
            _file->truncate(_writeOffset);
        } catch (const QmError&) {
        }
        throw;
    }
    _content.append(batch._frames);
    _writeOffset = offset;

    if (_needsCompaction()) {
        // The change itself is durable by now; a failed compaction leaves the
        // old file in place and is retried after a later write.
        try {
            compact();
        } catch (const QmError& error) {
            qWarning().noquote() << QStringLiteral("BoxStore: compaction of box \"%1\" failed: %2")
                                        .arg(_name, error.message());
        }
    }
}

bool Box::_needsCompaction() const {
    if (_deletedEntries <= compactionMinimumDeleted) {
        return false;
    }
    if (_index.empty()) {
        return true;
    }
    return double(_deletedEntries) / double(_index.size()) > compactionRatio;
}

void Box::compact() {
    _requireWritable();
    if (_compacting) {
        return;
    }
    const Unlocker unlocker(_lock, _lockForWriting());
    _catchUp();
    if (_deletedEntries == 0) {
        return;
    }
    _compacting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{_compacting};

    std::vector<Entry*> frames;
    frames.reserve(_index.size());
    for (auto& [key, entry] : _index) {
        frames.push_back(&entry);
    }
    std::sort(frames.begin(), frames.end(),
              [](const Entry* a, const Entry* b) { return a->offset < b->offset; });

    // The live frames, byte for byte in file order. _content is the data
    // file's valid part, so the copy is taken from memory.
    QByteArray compacted;
    qint64 total = 0;
    for (const Entry* entry : frames) {
        total += entry->length;
    }
    compacted.reserve(total);
    for (const Entry* entry : frames) {
        if (entry->offset + entry->length > _content.size()) {
            throw QmError(QStringLiteral("Box \"%1\" cannot be compacted: the file ends inside the frame "
                                         "at offset %2")
                              .arg(_name)
                              .arg(entry->offset));
        }
        compacted.append(_content.constData() + entry->offset, entry->length);
    }

    try {
        auto out = _files->open(_compactionPath, true);
        for (qint64 from = 0; from < compacted.size(); from += compactionBufferSize) {
            out->write(from, compacted.constData() + from,
                       std::min(compactionBufferSize, qint64(compacted.size()) - from));
        }
        out->sync();
        out.reset();
        _files->rename(_compactionPath, _dataPath);
    } catch (...) {
        try {
            _files->remove(_compactionPath);
        } catch (const QmError&) {
        }
        throw;
    }

    // The new file is in place: from here on the index must follow it.
    qint64 offset = 0;
    for (Entry* entry : frames) {
        entry->offset = offset;
        offset += entry->length;
    }
    _deletedEntries = 0;
    _writeOffset = compacted.size();
    _content = std::move(compacted);
    try {
        _file = _files->open(_dataPath, false);
    } catch (...) {
        close();
        throw;
    }
    _files->syncDirectory(_home);
}

BoxBatch::BoxBatch(std::shared_ptr<const TypeAdapterRegistry> adapters) : _adapters(std::move(adapters)) {}

void BoxBatch::put(const BoxKey& key, const BoxValue& value) {
    _add(key, &value);
}

void BoxBatch::_add(const BoxKey& key, const BoxValue* value) {
    const QByteArray frame = boxframe::encode(key, value, *_adapters);
    _frames.append(frame);
    // Reads return the value as it was given, without building it again from
    // its frame.
    _records.push_back(
        Record{key, quint32(frame.size()), value ? std::make_shared<const BoxValue>(*value) : nullptr});
}

void Box::close() {
    if (!_open) {
        return;
    }
    _open = false;
    _releaseFiles();
    _index.clear();
    _content = QByteArray();
    if (_onClosed) {
        auto onClosed = std::move(_onClosed);
        onClosed(_name);
    }
}

}  // namespace qm
