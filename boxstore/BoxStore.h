#pragma once

#include "boxstore/Box.h"
#include "boxstore/BoxFileSystem.h"
#include "boxstore/TypeAdapter.h"

#include <QString>
#include <chrono>
#include <map>
#include <memory>

namespace qm {

// The embedded key-value store: named boxes in one home directory, one
// append-only file per box ("<home>/<name>.qmbox"; "<name>.qmboxc" while a
// compaction runs; "<name>.lock", locked while a change is written and never
// deleted). All operations are synchronous.
class BoxStore {
public:
    // The store's name, as shown in log lines.
    static constexpr const char* storeName = "BoxStore";
    static constexpr const char* dataExtension = ".qmbox";

    explicit BoxStore(std::shared_ptr<BoxFileSystem> files = BoxFileSystem::standard());
    // Closes every box still open.
    ~BoxStore();
    BoxStore(const BoxStore&) = delete;
    BoxStore& operator=(const BoxStore&) = delete;

    // A relative path is taken relative to the user's documents folder.
    void setHome(const QString& path);
    const QString& home() const { return _home; }

    // How long a write waits for another process's write to end before it
    // fails (QmError, reason vaultInUse), for open boxes and later ones.
    void setLockWait(std::chrono::milliseconds wait);
    std::chrono::milliseconds lockWait() const { return _lockWait; }

    // Throws QmError for an identifier outside 0..223 or one already taken.
    void registerAdapter(std::shared_ptr<const TypeAdapter> adapter);
    bool isAdapterRegistered(int typeId) const;

    // Opens the box (the name is lower-cased), or returns it when already open.
    // Throws QmError when no home is set, or the box needs repair and another
    // holder keeps it locked past the wait.
    std::shared_ptr<Box> openBox(const QString& name);
    // Opens an existing box file for reading only (see BoxOpenMode): no
    // lock, no repair, nothing created; throws QmError when there is no such
    // box. The box is not kept among the open ones.
    std::shared_ptr<Box> openBoxReadOnly(const QString& name);
    bool isBoxOpen(const QString& name) const;
    // The open box of that name, or nullptr.
    std::shared_ptr<Box> box(const QString& name) const;
    void closeAll();

private:
    std::shared_ptr<BoxFileSystem> _files;
    std::shared_ptr<TypeAdapterRegistry> _adapters;
    QString _home;
    std::chrono::milliseconds _lockWait{5000};
    std::shared_ptr<std::map<QString, std::shared_ptr<Box>>> _open;
};

}  // namespace qm
