/*
 * Opens boxes under one home directory and keeps the writable ones in a map by lowercased name, so
 * opening one again returns the same object. The boxes share the store's file layer and adapters.
 * A callback given to each writable box takes it out of the map, and destroying the store closes
 * those still there.
 */
#include "boxstore/BoxStore.h"

#include "common/QmError.h"

#include <QDir>
#include <QStandardPaths>

namespace qm {

BoxStore::BoxStore(std::shared_ptr<BoxFileSystem> files)
    : _files(std::move(files)),
      _adapters(std::make_shared<TypeAdapterRegistry>()),
      _open(std::make_shared<std::map<QString, std::shared_ptr<Box>>>()) {}

BoxStore::~BoxStore() {
    closeAll();
}

void BoxStore::setHome(const QString& path) {
    QString home = path;
    if (QDir::isRelativePath(home)) {
        home = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(home);
    }
    // The size test keeps the root "/" intact; otherwise one trailing separator goes, so "/data/"
    // becomes "/data".
    if (home.size() > 1 && (home.endsWith(QLatin1Char('/')) || home.endsWith(QDir::separator()))) {
        home.chop(1);
    }
    _home = home;
}

void BoxStore::setLockWait(std::chrono::milliseconds wait) {
    _lockWait = wait;
    // Boxes already open get the new wait too, but not read-only ones, which are absent from the
    // map.
    for (const auto& [name, box] : *_open) {
        box->_lockWait = wait;
    }
}

void BoxStore::registerAdapter(std::shared_ptr<const TypeAdapter> adapter) {
    _adapters->add(std::move(adapter));
}

bool BoxStore::isAdapterRegistered(int typeId) const {
    return _adapters->contains(typeId);
}

std::shared_ptr<Box> BoxStore::openBox(const QString& name) {
    const QString boxName = name.toLower();
    if (auto open = box(boxName)) {
        return open;
    }
    if (_home.isEmpty()) {
        throw QmError::state(QStringLiteral("The box store has no home directory. Call setHome() first."));
    }
    _files->createDirectories(_home);

    // A strong pointer here would form a cycle from map to box to callback and back, keeping all
    // three alive.
    std::weak_ptr<std::map<QString, std::shared_ptr<Box>>> registry = _open;
    std::shared_ptr<Box> created(
        new Box(boxName, _home, _files, _adapters, [registry](const QString& closed) {
            if (auto open = registry.lock()) {
                open->erase(closed);
            }
        }));
    created->_lockWait = _lockWait;
    created->_openFiles();
    // Registered only after the files have opened, so a failed open leaves no entry behind.
    _open->emplace(boxName, created);
    return created;
}

// Each call makes a separate box that is never registered: box() does not find it and closeAll
// does not close it.
std::shared_ptr<Box> BoxStore::openBoxReadOnly(const QString& name) {
    const QString boxName = name.toLower();
    if (_home.isEmpty()) {
        throw QmError::state(QStringLiteral("The box store has no home directory. Call setHome() first."));
    }
    std::shared_ptr<Box> box(new Box(boxName, _home, _files, _adapters, {}, BoxOpenMode::readOnly));
    box->_openFiles();
    return box;
}

bool BoxStore::isBoxOpen(const QString& name) const {
    return box(name) != nullptr;
}

std::shared_ptr<Box> BoxStore::box(const QString& name) const {
    auto it = _open->find(name.toLower());
    return it == _open->end() ? nullptr : it->second;
}

void BoxStore::closeAll() {
    // Iterates over a copy because a box's close callback can erase its entry from _open, which
    // would invalidate the loop's iterator.
    const auto open = *_open;
    for (const auto& [name, box] : open) {
        box->close();
    }
}

}  // namespace qm
