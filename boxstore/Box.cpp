#include "boxstore/Box.h"

#include "boxstore/BoxFrame.h"
#include "boxstore/BoxStore.h"
#include "boxstore/TypeAdapter.h"
#include "common/FileLock.h"
#include "common/QmError.h"

#include <QDebug>
#include <algorithm>
#include <limits>

namespace qm {

namespace {

constexpr qint64 compactionBufferSize = 64000;
constexpr int compactionMinimumDeleted = 60;
constexpr double compactionRatio = 0.15;

}  // namespace

Box::Box(QString name, QString home, std::shared_ptr<BoxFileSystem> files,
         std::shared_ptr<const TypeAdapterRegistry> adapters, std::function<void(const QString&)> onClosed)
    : _name(std::move(name)),
      _home(std::move(home)),
      _files(std::move(files)),
      _adapters(std::move(adapters)),
      _onClosed(std::move(onClosed)) {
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
        // The lock comes first: the leftover compaction file may belong to a
        // holder that is compacting right now.
        try {
            _lock = FileLock::acquire(_lockPath);
        } catch (const QmError& error) {
            throw QmError(QStringLiteral("Box \"%1\" cannot be opened: %2").arg(_name, error.message()));
        }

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
        const QByteArray content = _file->read(0, size);
        if (content.size() != size) {
            throw QmError(
                QStringLiteral("Box \"%1\" cannot be read: the file changed while reading").arg(_name));
        }
        qint64 end = 0;
        try {
            end =
                boxframe::scan(content.constData(), content.size(), *_adapters, [this](BoxFrameRef&& frame) {
                    auto it = _index.find(frame.key);
                    if (it != _index.end()) {
                        ++_deletedEntries;
                    }
                    if (frame.isDeletion) {
                        if (it != _index.end()) {
                            _index.erase(it);
                        }
                    } else if (it != _index.end()) {
                        it->second = Entry{frame.offset, frame.length, nullptr};
                    } else {
                        _index.emplace_hint(_index.end(), std::move(frame.key),
                                            Entry{frame.offset, frame.length, nullptr});
                    }
                });
        } catch (const BoxFrameError& error) {
            throw QmError(QStringLiteral("Box \"%1\" cannot be read: undecodable frame at offset %2: %3")
                              .arg(_name)
                              .arg(error.offset)
                              .arg(error.reason));
        }
        if (end < size) {
            qWarning().noquote()
                << QStringLiteral("BoxStore: box \"%1\" has a damaged tail; cutting %2 bytes at offset %3")
                       .arg(_name)
                       .arg(size - end)
                       .arg(end);
            _file->truncate(end);
            _file->sync();
        }
        _content = content.left(end);
        _writeOffset = end;
        _open = true;
    } catch (...) {
        _index.clear();
        _content.clear();
        _releaseFiles();
        throw;
    }
}

void Box::_releaseFiles() {
    _file.reset();
    if (_lock) {
        try {
            _files->remove(_lockPath);
        } catch (const QmError& error) {
            qWarning().noquote() << error.message();
        }
        _lock.reset();
    }
}

void Box::_requireOpen() const {
    if (!_open) {
        throw QmError::state(QStringLiteral("Box \"%1\" has already been closed.").arg(_name));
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

const BoxValue& Box::_valueOf(const Entry& entry) const {
    if (!entry.value) {
        // Every frame in _content was checked when it was read or written.
        entry.value = std::make_shared<const BoxValue>(
            boxframe::decodeValue(_content.constData() + entry.offset, entry.length, *_adapters));
    }
    return *entry.value;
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
    _requireOpen();
    BoxBatch one = batch();
    one.put(key, value);
    _write(one);
}

void Box::remove(const BoxKey& key) {
    _requireOpen();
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
    _requireOpen();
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
            it->second = Entry{offset, record.length, record.value};
        } else {
            _index.emplace(record.key, Entry{offset, record.length, record.value});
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
    _requireOpen();
    if (_compacting || _deletedEntries == 0) {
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
