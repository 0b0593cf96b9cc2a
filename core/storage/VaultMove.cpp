/*
 * Moves a vault by writing a copy into a staging folder inside the target, reading it back, and
 * renaming each file into place. run() does this sequence and undoes it on failure; the caller
 * then has to call commit(), because the destructor takes back an uncommitted move. Two lists
 * carry the state between the steps: files put in place, and files of the target set aside in the
 * staging folder. Deleting that folder at commit is what finally drops the replaced files.
 * inspect() stands apart and only looks at what the target already holds.
 */
#include "core/storage/VaultMove.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "boxstore/BoxStore.h"
#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/PasswordEntry.h"
#include "core/storage/EncryptedDataAdapter.h"
#include "core/storage/StorageRecordCodec.h"

namespace qm {

namespace {

const QString replacedSuffix = QStringLiteral(".replaced");

// Each caller gets a store of its own, with the adapter registered before a box is opened, so
// nothing here goes through the service's open store.
std::unique_ptr<BoxStore> storeIn(const std::shared_ptr<BoxFileSystem>& files, const QString& home) {
    auto store = std::make_unique<BoxStore>(files);
    store->setHome(home);
    store->registerAdapter(std::make_shared<EncryptedDataAdapter>());
    return store;
}

QByteArray readAll(BoxFileSystem& files, const QString& path) {
    const std::unique_ptr<BoxFile> file = files.openReadOnly(path);
    return file->read(0, file->size());
}

// Whether a stored record's secret opens with the key: yes, no, or nothing
// when the record holds no sealed secret to tell by.
std::optional<bool> opensWithKey(const QString& boxName, const BoxValue& record,
                                 const std::optional<SecureBytes>& key) {
    // The key must be present, since the passwords branch dereferences it; inspect() leaves its
    // loop before calling here without one. A record that cannot be parsed also counts as not
    // opening.
    try {
        if (boxName == QLatin1String("passwords")) {
            const PasswordEntry entry = PasswordEntry::fromJson(recordcodec::toJson(record));
            EncryptionService::decrypt(entry.encryptedPassword, *key);
            return true;
        }
        if (boxName == QLatin1String("totp")) {
            recordcodec::openTotpRecord(record, key);
            return true;
        }
    } catch (const std::exception&) {
        return false;
    }
    // Records of other boxes tell nothing about the key, so inspect() goes on to the next record.
    return std::nullopt;
}

}  // namespace

VaultMove::VaultMove(std::shared_ptr<BoxFileSystem> files, QString source, QString target,
                     QStringList boxNames, QStringList carriedFiles)
    : _files(std::move(files)),
      _source(std::move(source)),
      _target(std::move(target)),
      _boxNames(std::move(boxNames)),
      _carriedFiles(std::move(carriedFiles)) {
    // Lies inside the target so that _swapIn can place files by renaming them. The time in
    // milliseconds keeps the name apart from a folder left by an earlier run.
    _staging = QDir(_target).filePath(QStringLiteral(".quillmere-move-") +
                                      QString::number(QDateTime::currentMSecsSinceEpoch()));
}

VaultMove::~VaultMove() {
    // Covers a caller that leaves between run() and commit(). After a failed run() the lists are
    // already empty, so a second undo changes nothing.
    if (!_committed) {
        undo();
    }
}

QString VaultMove::_stagingPath(const QString& fileName) const {
    return QDir(_staging).filePath(fileName);
}

QString VaultMove::_targetPath(const QString& fileName) const {
    return QDir(_target).filePath(fileName);
}

QString VaultMove::_boxFile(const QString& name) const {
    return name + QLatin1String(BoxStore::dataExtension);
}

MoveTarget VaultMove::inspect(const std::optional<SecureBytes>& key) const {
    if (QDir::cleanPath(_target) == QDir::cleanPath(_source)) {
        return MoveTarget::currentDirectory;
    }
    std::unique_ptr<BoxStore> store = storeIn(_files, _target);
    bool holdsRecords = false;
    std::optional<bool> sameKey;
    for (const QString& name : _boxNames) {
        if (!_files->exists(_targetPath(_boxFile(name)))) {
            continue;
        }
        std::shared_ptr<Box> box;
        try {
            box = store->openBoxReadOnly(name);
        } catch (const std::exception&) {
            return MoveTarget::otherVault;  // unreadable: nothing tells it may be replaced
        }
        holdsRecords = holdsRecords || box->length() > 0;
        for (const BoxKey& boxKey : box->keys()) {
            // The first record that gives an answer decides for the whole vault. Without a key no
            // record is tried and sameKey stays empty.
            if (sameKey || !key) {
                break;
            }
            if (const std::optional<BoxValue> value = box->get(boxKey)) {
                sameKey = opensWithKey(name, *value, key);
            }
        }
    }
    bool sameCredentials = false;
    for (const QString& carried : _carriedFiles) {
        const QString theirs = _targetPath(carried);
        if (!_files->exists(theirs)) {
            continue;
        }
        holdsRecords = true;
        const QString ours = QDir(_source).filePath(carried);
        // Compared byte for byte. A file that differs, or that the source lacks, settles the
        // matter even if a record opened with the key.
        if (!_files->exists(ours) || readAll(*_files, ours) != readAll(*_files, theirs)) {
            return MoveTarget::otherVault;
        }
        sameCredentials = true;
    }
    // Box files without records count as empty, but a single carried file is enough to make the
    // target hold something.
    if (!holdsRecords) {
        return MoveTarget::empty;
    }
    // The key's answer outranks the carried files: false means another vault even if those files
    // match. Only without an answer, as when locked, do matching files make it an earlier copy.
    if (sameKey.value_or(sameCredentials)) {
        return MoveTarget::earlierCopy;
    }
    return MoveTarget::otherVault;
}

void VaultMove::run(const std::vector<BoxRecords>& boxes) {
    try {
        if (!QDir(_target).exists()) {
            if (!QDir().mkpath(_target)) {
                throw QmError(QStringLiteral("Cannot create directory \"%1\"").arg(_target),
                              QmError::Kind::general, QM_TRACE_HERE);
            }
            // Remembered so that undo() removes the folder only if this move made it.
            _createdTarget = true;
        }
        _files->createDirectories(_staging);
        _writeStaging(boxes);
        _verifyStaging(boxes);
        QStringList fileNames;
        for (const BoxRecords& box : boxes) {
            fileNames << _boxFile(box.name);
        }
        // Only carried files that reached staging are swapped in; one the source does not have was
        // skipped there.
        for (const QString& carried : _carriedFiles) {
            if (_files->exists(_stagingPath(carried))) {
                fileNames << carried;
            }
        }
        _swapIn(fileNames);
    } catch (const std::exception&) {
        undo();
        throw;
    }
}

void VaultMove::_writeStaging(const std::vector<BoxRecords>& boxes) {
    {
        // The block releases this store before _verifyStaging opens the same files through a new
        // one.
        std::unique_ptr<BoxStore> store = storeIn(_files, _staging);
        for (const BoxRecords& box : boxes) {
            std::shared_ptr<Box> open = store->openBox(box.name);
            open->putAll(box.records);
            open->close();
        }
    }
    for (const QString& carried : _carriedFiles) {
        const QString source = QDir(_source).filePath(carried);
        if (!_files->exists(source)) {
            continue;
        }
        const QByteArray bytes = readAll(*_files, source);
        const std::unique_ptr<BoxFile> copy = _files->open(_stagingPath(carried), true);
        copy->write(0, bytes.constData(), bytes.size());
        copy->sync();
    }
}

void VaultMove::_verifyStaging(const std::vector<BoxRecords>& boxes) const {
    std::unique_ptr<BoxStore> store = storeIn(_files, _staging);
    for (const BoxRecords& box : boxes) {
        const std::shared_ptr<Box> written = store->openBoxReadOnly(box.name);
        // The count is compared too, since the loop looks up expected records only and would miss
        // extra ones.
        bool same = written->length() == int(box.records.size());
        for (auto it = box.records.begin(); same && it != box.records.end(); ++it) {
            const std::optional<BoxValue> value = written->get(it->first);
            same = value && *value == it->second;
        }
        if (!same) {
            throw QmError(QStringLiteral("The copy in \"%1\" does not read back as written").arg(_target),
                          QmError::Kind::general, QM_TRACE_HERE);
        }
    }
    for (const QString& carried : _carriedFiles) {
        const QString source = QDir(_source).filePath(carried);
        if (_files->exists(source) && readAll(*_files, source) != readAll(*_files, _stagingPath(carried))) {
            throw QmError(QStringLiteral("The copy of \"%1\" does not read back as written").arg(carried),
                          QmError::Kind::general, QM_TRACE_HERE);
        }
    }
}

void VaultMove::_swapIn(const QStringList& fileNames) {
    // Each list grows only after its rename succeeded, so undo() reverses exactly what happened.
    // Example: the first file is set aside and replaced, the second is set aside but its placing
    // fails; _setAside then holds two names and _placed one.
    for (const QString& name : fileNames) {
        if (_files->exists(_targetPath(name))) {
            _files->rename(_targetPath(name), _stagingPath(name + replacedSuffix));
            _setAside << name;
        }
        _files->rename(_stagingPath(name), _targetPath(name));
        _placed << name;
    }
    _files->syncDirectory(_target);
}

void VaultMove::commit() {
    // Set first, so the destructor no longer undoes the move. With the lists cleared, a later
    // undo() has no file to take back either.
    _committed = true;
    _placed.clear();
    _setAside.clear();
    _removeStaging();
}

void VaultMove::undo() {
    // Best effort: the source is untouched whatever happens here.
    try {
        // Placed files go first, which frees their names for the set-aside files to return to.
        for (const QString& name : _placed) {
            _files->remove(_targetPath(name));
        }
        for (const QString& name : _setAside) {
            _files->rename(_stagingPath(name + replacedSuffix), _targetPath(name));
        }
        if (!_placed.isEmpty() || !_setAside.isEmpty()) {
            _files->syncDirectory(_target);
        }
    } catch (const std::exception&) {
    }
    _placed.clear();
    _setAside.clear();
    // Has to follow the renames above, because the set-aside files lie in this folder, and to
    // precede the check below, because the folder would make the target count as not empty.
    _removeStaging();
    if (_createdTarget) {
        QDir dir(_target);
        // Hidden and system entries count as well, so a folder in which something else has
        // appeared is kept.
        if (dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            dir.rmdir(_target);
        }
        _createdTarget = false;
    }
}

void VaultMove::_removeStaging() {
    // The folder may not exist yet, for example when creating the target failed.
    if (QFileInfo::exists(_staging)) {
        QDir(_staging).removeRecursively();
    }
}

}  // namespace qm
