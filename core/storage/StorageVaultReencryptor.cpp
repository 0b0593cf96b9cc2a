/*
 * Keeps a journal as one file in the data directory and re-seals the vault's secrets from one key
 * to another. The journal coroutines first require an initialised service and go through its file
 * layer, and the path is worked out anew on each call, so it follows a change of directory.
 * Writing and removing end with a directory sync, so that the rename or deletion is flushed too.
 */
#include "core/storage/StorageVaultReencryptor.h"

#include <QDir>

#include "boxstore/BoxFileSystem.h"
#include "common/QmError.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/RecycleBin.h"
#include "core/storage/StorageService.h"

namespace qm {

StorageVaultReencryptor::StorageVaultReencryptor(StorageService& storage) : _storage(storage) {}

QString StorageVaultReencryptor::journalPath() const {
    return QDir(_storage.dataDirectory()).filePath(QString::fromLatin1(journalFileName));
}

QCoro::Task<> StorageVaultReencryptor::writeJournal(QByteArray text) {
    _storage.ensureInitialized();
    BoxFileSystem& files = *_storage.fileSystem();
    const QString path = journalPath();
    const QString next = path + QStringLiteral(".new");
    try {
        // Created owner-only by the file layer; flushed before it takes the
        // journal's name, so the name never points at a partial journal.
        auto file = files.open(next, true);
        file->write(0, text.constData(), text.size());
        file->sync();
        file.reset();
        files.rename(next, path);
    } catch (...) {
        // Wiped here as well as on success. A QmError from removing the leftover file is
        // swallowed, so the caller gets the error that stopped the write.
        wipeByteArray(text);
        try {
            files.remove(next);
        } catch (const QmError&) {
        }
        throw;
    }
    wipeByteArray(text);
    files.syncDirectory(_storage.dataDirectory());
    co_return;
}

QCoro::Task<std::optional<QByteArray>> StorageVaultReencryptor::readJournal() {
    _storage.ensureInitialized();
    BoxFileSystem& files = *_storage.fileSystem();
    const QString path = journalPath();
    if (!files.exists(path)) {
        co_return std::nullopt;
    }
    auto file = files.open(path, false);
    QByteArray text = file->read(0, file->size());
    co_return text;
}

QCoro::Task<> StorageVaultReencryptor::removeJournal() {
    _storage.ensureInitialized();
    BoxFileSystem& files = *_storage.fileSystem();
    files.remove(journalPath());
    files.syncDirectory(_storage.dataDirectory());
    co_return;
}

QCoro::Task<> StorageVaultReencryptor::reencryptAll(SecureBytes from, SecureBytes to) {
    // _vault() raises unless the store is open, so no separate check is needed. An exception from
    // one of the three calls skips those after it.
    _storage._vault().resealAll(from, to);
    _storage.recycleBin().reseal(from, to);
    _storage.itemHistory().reseal(from, to);
    co_return;
}

}  // namespace qm
