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
            end = boxframe::parse(content.constData(), content.size(), *_adapters, [this](BoxFrame&& frame) {
                auto it = _index.find(frame.key);
                if (it != _index.end()) {
                    ++_deletedEntries;
                }
                if (!frame.value) {
                    if (it != _index.end()) {
                        _index.erase(it);
                    }
                } else if (it != _index.end()) {
                    it->second = Entry{std::move(*frame.value), frame.offset, frame.length};
                } else {
                    _index.emplace(std::move(frame.key),
                                   Entry{std::move(*frame.value), frame.offset, frame.length});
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
        _writeOffset = end;
        _open = true;
    } catch (...) {
        _index.clear();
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
        result.push_back(entry.value);
    }
    return result;
}

std::optional<BoxValue> Box::get(const BoxKey& key) const {
    _requireOpen();
    auto it = _index.find(key);
    if (it == _index.end()) {
        return std::nullopt;
    }
    return it->second.value;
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
    _append(key, &value);
}

void Box::remove(const BoxKey& key) {
    _requireOpen();
    if (_index.count(key) == 0) {
        return;
    }
    _append(key, nullptr);
}

void Box::_append(const BoxKey& key, const BoxValue* value) {
    // Encoding errors (a key too long, a value without adapter) happen before
    // anything changes.
    const QByteArray frame = boxframe::encode(key, value, *_adapters);

    std::optional<Entry> previous;
    auto it = _index.find(key);
    if (it != _index.end()) {
        previous = it->second;
        ++_deletedEntries;
    }
    if (value) {
        _index.insert_or_assign(key, Entry{*value, _writeOffset, quint32(frame.size())});
    } else {
        _index.erase(key);
    }

    try {
        _file->write(_writeOffset, frame.constData(), frame.size());
        _file->sync();
    } catch (...) {
        if (previous) {
            _index.insert_or_assign(key, *previous);
        } else {
            _index.erase(key);
        }
        // Drop the partial frame so the file is exactly as before; if even this
        // fails, the next frame overwrites it and a reopen cuts it.
        try {
            _file->truncate(_writeOffset);
        } catch (const QmError&) {
        }
        throw;
    }
    _writeOffset += frame.size();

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

    qint64 written = 0;
    try {
        auto out = _files->open(_compactionPath, true);
        QByteArray buffer;
        buffer.reserve(compactionBufferSize);
        auto flush = [&]() {
            out->write(written, buffer.constData(), buffer.size());
            written += buffer.size();
            buffer.clear();
        };
        for (const Entry* entry : frames) {
            qint64 from = entry->offset;
            qint64 left = entry->length;
            while (left > 0) {
                const qint64 take = std::min(left, compactionBufferSize - qint64(buffer.size()));
                const QByteArray chunk = _file->read(from, take);
                if (chunk.size() != take) {
                    throw QmError(
                        QStringLiteral("Box \"%1\" cannot be compacted: the file ends inside the frame "
                                       "at offset %2")
                            .arg(_name)
                            .arg(entry->offset));
                }
                buffer.append(chunk);
                from += take;
                left -= take;
                if (buffer.size() >= compactionBufferSize) {
                    flush();
                }
            }
        }
        if (!buffer.isEmpty()) {
            flush();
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
    _writeOffset = written;
    try {
        _file = _files->open(_dataPath, false);
    } catch (...) {
        close();
        throw;
    }
    _files->syncDirectory(_home);
}

void Box::close() {
    if (!_open) {
        return;
    }
    _open = false;
    _releaseFiles();
    _index.clear();
    if (_onClosed) {
        auto onClosed = std::move(_onClosed);
        onClosed(_name);
    }
}

}  // namespace qm
