/*
 * Opens, guards and relocates the vault, and passes record reads and writes on to the store
 * beneath it. init() resolves and probes the directory, opens the store, then the recycle bin and
 * the item history on the same box store, and sets _initialized, which the accessors check. Reads
 * go through _vault(), which needs an open vault; writes go through ensureWritable(), which also
 * refuses once another process has moved the vault. changeDataDirectory() ties these together: it
 * marks the old directory as moved, copies, closes and opens the new place, and returns to the old
 * one if that opening fails.
 */
#include "core/storage/StorageService.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStorageInfo>

#include "common/FilePermissions.h"
#include "common/QmError.h"
#include "common/TimeText.h"
#include "core/async/WorkerTask.h"
#include "core/logging/LogService.h"
#include "core/storage/BoxVaultStore.h"
#include "core/storage/DataDirectory.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/RecycleBin.h"
#include "core/storage/VaultMove.h"

namespace qm {

namespace {

const QString logSource = QStringLiteral("StorageService");

QString notInitializedMessage() {
    return QStringLiteral("StorageService not initialized. Call init() first.");
}

}  // namespace

// The store gets a callback rather than a key, so a source set later through setMasterKeySource()
// is used without rebuilding the store. Without a file system the standard one is taken, and an
// empty documents directory becomes the platform's. Members are initialized in the order the class
// declares them, so _files has to be declared before _store.
StorageService::StorageService(MasterKeySource masterKey, std::shared_ptr<BoxFileSystem> files,
                               QString documentsDirectory)
    : _masterKeySource(std::move(masterKey)),
      _files(files ? std::move(files) : BoxFileSystem::standard()),
      _documentsDirectory(std::move(documentsDirectory)),
      _store(std::make_unique<BoxVaultStore>(_files, [this] { return _masterKey(); })),
      _recycleBin(std::make_unique<RecycleBin>(*this)),
      _itemHistory(std::make_unique<ItemHistory>(*this)) {
    if (_documentsDirectory.isEmpty()) {
        _documentsDirectory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
}

StorageService::~StorageService() = default;

void StorageService::setMasterKeySource(MasterKeySource masterKey) {
    _masterKeySource = std::move(masterKey);
}

// No source and an empty key both come out as no key, so callers have a single case to test for a
// locked vault.
std::optional<SecureBytes> StorageService::_masterKey() const {
    if (!_masterKeySource) {
        return std::nullopt;
    }
    std::optional<SecureBytes> key = _masterKeySource();
    if (key && key->isEmpty()) {
        return std::nullopt;
    }
    return key;
}

// The checks run from general to specific: an open vault, no move by another process, then the
// optional _writeCheck, which refuses by throwing. Write methods call this before they touch
// _store, so a refused write changes nothing.
void StorageService::ensureWritable() const {
    ensureInitialized();
    if (const std::optional<QString> target = movedTo()) {
        throw QmError(QmError::Reason::vaultMoved, movedText(*target), QM_TRACE_HERE);
    }
    if (_writeCheck) {
        _writeCheck();
    }
}

QString StorageService::_movedMarkerPath(const QString& directory) const {
    return QDir(directory).filePath(QLatin1String(movedMarkerName));
}

QString StorageService::movedText(const QString& target) {
    return QCoreApplication::translate(
               "StorageService", "密码库已被另一个程序移动到 %1，此处不再写入；请重新打开程序以使用新位置")
        .arg(target);
}

// Tells a new marker from an old one by file identity, not by its text. A marker already present
// at init() does not count, so a directory that was once moved away from can be used again; one
// written since then has another identity and blocks writes.
std::optional<QString> StorageService::movedTo() const {
    if (!_initialized) {
        return std::nullopt;
    }
    const QString path = _movedMarkerPath(_dataDirectory);
    const std::optional<FileIdentity> marker = _files->identity(path);
    if (!marker || marker == _movedMarkerAtOpen) {
        return std::nullopt;
    }
    // The marker's presence alone means the vault has moved. An unreadable or blank one therefore
    // gives "?" and not an empty result, which would let writes continue.
    QFile file(path);
    const QString target =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    return target.isEmpty() ? QStringLiteral("?") : target;
}

void StorageService::_writeMovedMarker(const QString& target) const {
    // A new file renamed into place: a new identity even where an earlier
    // marker stood, so every process that has the directory open sees it.
    QSaveFile file(_movedMarkerPath(_dataDirectory));
    // The file takes the marker's name at commit(). If an earlier step fails, QSaveFile discards
    // its temporary file and an existing marker stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(target.toUtf8()) < 0 || !file.commit()) {
        throw QmError(QStringLiteral("Cannot write file \"%1\": %2").arg(file.fileName(), file.errorString()),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
}

// Gives init() and the move the same path for the same argument. With the documents folder /docs,
// "vault" gives /docs/vault and "/data/a/../b" gives /data/b. isDefault is written unconditionally
// and must not be null.
QString StorageService::_resolveDirectory(const QString& dataDirectory, bool* isDefault) const {
    *isDefault = dataDirectory.isEmpty();
    if (*isDefault) {
        return QDir::cleanPath(defaultDataDirectory(_documentsDirectory));
    }
    // A relative directory lies in the documents folder, for the probe as for
    // the box files.
    if (QDir::isRelativePath(dataDirectory)) {
        return QDir::cleanPath(QDir(_documentsDirectory).filePath(dataDirectory));
    }
    return QDir::cleanPath(dataDirectory);
}

namespace {
// Below this much free space a failed probe is taken for a full disk.
constexpr qint64 fullDiskBytes = 64 * 1024;
}  // namespace

// Process 4711 gets the probe name followed by "-4711".
QString StorageService::writeProbeFileName() {
    // One name per process: processes opening the vault at once must not
    // truncate or delete each other's probe.
    return QStringLiteral("%1-%2").arg(QLatin1String(writeProbeName)).arg(QCoreApplication::applicationPid());
}

// Tests by writing, since permission bits alone do not show whether a file can be created, filled
// and deleted. It returns normally on success and on a nearly full disk; other failures throw.
void StorageService::_writeProbe(const QString& directory) const {
    QFile probe(QDir(directory).filePath(writeProbeFileName()));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw QmError(
            QmError::Reason::directoryNotWritable,
            QStringLiteral("Cannot create file \"%1\": %2").arg(probe.fileName(), probe.errorString()),
            QM_TRACE_HERE);
    }
    const QByteArray text("test");
    // QFile buffers, so write() can report 4 bytes accepted while the disk's refusal appears at
    // flush().
    if (probe.write(text) != text.size() || !probe.flush()) {
        // Taken before close() and remove(), which can reset the error text.
        const QString reason = probe.errorString();
        probe.close();
        probe.remove();
        // A full disk still holds a readable vault: it opens, and each write
        // then fails with the system's reason.
        if (QStorageInfo(directory).bytesAvailable() < fullDiskBytes) {
            LogService::instance().w(QStringLiteral("StorageService: 磁盘已满，保存将失败: ") + reason,
                                     logSource);
            return;
        }
        throw QmError(QmError::Reason::directoryNotWritable,
                      QStringLiteral("Cannot write file \"%1\": %2").arg(probe.fileName(), reason),
                      QM_TRACE_HERE);
    }
    probe.close();
    if (!probe.remove()) {
        throw QmError(
            QStringLiteral("Cannot delete file \"%1\": %2").arg(probe.fileName(), probe.errorString()),
            QmError::Kind::general, QM_TRACE_HERE);
    }
}

QCoro::Task<> StorageService::init(QString dataDirectory) {
    LogService& log = LogService::instance();
    // An open vault stays where it is, even if another directory is passed; changeDataDirectory()
    // is the way to switch.
    if (_initialized) {
        log.d(QStringLiteral("StorageService: 已经初始化，跳过"), logSource);
        co_return;
    }
    try {
        bool isDefault = false;
        const QString directory = _resolveDirectory(dataDirectory, &isDefault);
        if (isDefault) {
            log.i(QStringLiteral("StorageService: 使用默认目录: ") + directory, logSource);
        } else {
            log.i(QStringLiteral("StorageService: 使用自定义目录: ") + directory, logSource);
        }

        if (!QDir(directory).exists()) {
            log.d(QStringLiteral("StorageService: 创建数据目录: ") + directory, logSource);
            if (!QDir().mkpath(directory)) {
                throw QmError(QmError::Reason::directoryNotWritable,
                              QStringLiteral("Cannot create directory \"%1\"").arg(directory), QM_TRACE_HERE);
            }
        }

        // The vault's files are the owner's alone, also when an earlier
        // version or the umask left them readable by others.
        filepermissions::tightenDataDirectory(directory);

        // Probed before the store is opened, so an unusable directory is reported as such and not
        // as a box file error. The outer handler logs the rethrown error once more.
        try {
            _writeProbe(directory);
            log.d(QStringLiteral("StorageService: 目录可写验证成功"), logSource);
        } catch (const std::exception& error) {
            log.e(QStringLiteral("StorageService: 目录不可写!"), logSource, errorDisplayText(error));
            throw;
        }

        // The store comes first because the bin and the history open their boxes in its box store.
        // _boxStore() is used here since _vault() and _box() would still throw: _initialized is
        // not set yet.
        std::vector<StoreDamage> damaged = _store->open(directory);
        _recycleBin->_open(_boxStore().boxStore());
        _itemHistory->_open(_boxStore().boxStore());
        // These two boxes are opened outside _store->open(), so their damage is added to its list
        // here.
        for (const Box* box : {&_recycleBin->_bin(), &_itemHistory->_box()}) {
            if (const auto& damage = box->damage()) {
                damaged.push_back({damage->lostRecords, damage->copyPath});
            }
        }
        for (const StoreDamage& damage : damaged) {
            const QString notice = damageNotice(damage.lostRecords, damage.copyPath);
            log.e(notice, logSource);
            _damageNotices.append(notice);
        }

        // The reference that movedTo() compares with. It is taken before _initialized is set, as
        // movedTo() starts to look at the marker from then on.
        _movedMarkerAtOpen = _files->identity(_movedMarkerPath(directory));
        _initialized = true;
        _dataDirectory = directory;
        // Runs after _initialized is set, because it has to look into the record boxes and _box()
        // refuses access until then.
        _recycleBin->_dropRestoredCopies();

        log.i(QStringLiteral("StorageService: 初始化完成! 数据路径: ") + directory, logSource);
        log.i(QStringLiteral("StorageService: 密码数量: ") + QString::number(_store->passwords().size()) +
                  QStringLiteral(", 分组数量: ") + QString::number(_store->groups().size()),
              logSource);
    } catch (const std::exception& error) {
        log.e(QStringLiteral("StorageService: 初始化失败!"), logSource, error);
        throw;
    }
}

// The path is appended after arg() has run, so a "%1" in a directory name is not taken for a
// placeholder.
QString StorageService::damageNotice(int lostRecords, const QString& copyPath) {
    return QCoreApplication::translate("StorageService", "部分数据已损坏：%1 条记录无法读取，原文件已保存到 ")
               .arg(lostRecords) +
           copyPath;
}

// Returns box names: those the store reports, plus the bin and the history when their refresh()
// returns true.
QStringList StorageService::catchUp() {
    QStringList changed = _vault().catchUp();
    for (Box* box : {&_recycleBin->_bin(), &_itemHistory->_box()}) {
        if (box->refresh()) {
            changed << box->name();
        }
    }
    return changed;
}

void StorageService::setLockWait(std::chrono::milliseconds wait) {
    _store->setLockWait(wait);
}

// Deleted items and history count as well: with empty lists but one record in the bin the result
// is true.
bool StorageService::holdsRecords() const {
    VaultStore& vault = _vault();
    return vault.passwords().size() > 0 || vault.groups().size() > 0 || vault.totpEntries().size() > 0 ||
           _recycleBin->_bin().length() > 0 || _itemHistory->_box().length() > 0;
}

// Hands the notices over and empties the list, so a second call returns none until another init()
// finds damage.
QStringList StorageService::takeDamageNotices() {
    return std::exchange(_damageNotices, {});
}

void StorageService::ensureInitialized() const {
    if (!_initialized || !_store->isOpen()) {
        throw QmError(notInitializedMessage(), QmError::Kind::general, QM_TRACE_HERE);
    }
}

VaultStore& StorageService::_vault() const {
    ensureInitialized();
    return *_store;
}

// The cast is unchecked and holds because the constructor creates a BoxVaultStore; another kind of
// store there would make it undefined behaviour. It does not test _initialized, which init()
// relies on.
BoxVaultStore& StorageService::_boxStore() const {
    // The only store there is; the bin and the history need its stored form.
    return static_cast<BoxVaultStore&>(*_store);
}

Box& StorageService::_box(const char* name) const {
    ensureInitialized();
    return _boxStore().box(name);
}

// Not a coroutine itself, so on a closed vault the call throws directly, before there is a task to
// await.
QCoro::Task<std::vector<PasswordEntry>> StorageService::getPasswordEntries() {
    return _vault().passwords().all();
}

std::optional<PasswordEntry> StorageService::getPasswordEntry(const QString& id) {
    return _vault().passwords().find(id);
}

std::vector<RecordName> StorageService::passwordTitles() {
    return _vault().passwords().names();
}

// A coroutine, unlike the getters: a refusal or a failed write is kept in the task and raised when
// the caller awaits it. The entry is taken by value so that the coroutine owns its copy.
QCoro::Task<> StorageService::savePasswordEntry(PasswordEntry entry) {
    ensureWritable();
    _store->passwords().put(entry);
    co_return;
}

// Removes the record without calling the recycle bin; keeping a deleted record is the work of
// RecycleBin::moveToBin().
QCoro::Task<> StorageService::deletePasswordEntry(QString id) {
    ensureWritable();
    _store->passwords().remove(id);
    co_return;
}

QCoro::Task<std::vector<PasswordGroup>> StorageService::getGroups() {
    return _vault().groups().all();
}

QCoro::Task<> StorageService::saveGroup(PasswordGroup group) {
    ensureWritable();
    _store->groups().put(group);
    co_return;
}

QCoro::Task<> StorageService::deleteGroup(QString id) {
    ensureWritable();
    _store->groups().remove(id);
    co_return;
}

QCoro::Task<std::vector<TotpEntry>> StorageService::getTotpEntries() {
    return _vault().totpEntries().all();
}

std::optional<TotpEntry> StorageService::getTotpEntry(const QString& id) {
    return _vault().totpEntries().find(id);
}

std::vector<RecordName> StorageService::totpNames() {
    return _vault().totpEntries().names();
}

QCoro::Task<> StorageService::saveTotpEntry(TotpEntry entry) {
    ensureWritable();
    _store->totpEntries().put(entry);
    co_return;
}

QCoro::Task<> StorageService::deleteTotpEntry(QString id) {
    ensureWritable();
    _store->totpEntries().remove(id);
    co_return;
}

// Writability is checked once for the whole batch, before the first entry is handed over. The
// result is the count that putAll() returns.
int StorageService::saveAll(const std::vector<PasswordEntry>& entries) {
    ensureWritable();
    return _store->passwords().putAll(entries);
}

int StorageService::saveAll(const std::vector<PasswordGroup>& groups) {
    ensureWritable();
    return _store->groups().putAll(groups);
}

int StorageService::saveAll(const std::vector<TotpEntry>& entries) {
    ensureWritable();
    return _store->totpEntries().putAll(entries);
}

// Makes a new plan at each call, with the credentials file named as an extra file. A move makes
// two: one to inspect the target and one to copy.
std::shared_ptr<VaultMove> StorageService::_planMove(const QString& directory) const {
    bool isDefault = false;
    const QString target = _resolveDirectory(directory, &isDefault);
    return _store->planMove(target, QStringList{QLatin1String(vaultCredentialsFileName)});
}

QCoro::Task<MoveTarget> StorageService::inspectMoveTarget(QString directory) {
    ensureInitialized();
    const std::shared_ptr<VaultMove> move = _planMove(directory);
    // The worker's own copy of the key (a function object must be copyable).
    const auto key = std::make_shared<const std::optional<SecureBytes>>(_masterKey());
    // The lambda shares ownership of the plan and the key, so both outlive this call for as long
    // as the worker needs them.
    QCoro::Task<MoveTarget> inspecting = runOnWorker<MoveTarget>([move, key] { return move->inspect(*key); });
    const MoveTarget found = co_await inspecting;
    co_return found;
}

// Until the copy is finished the old directory stays open, and the new place is accepted when
// init() succeeds there. An earlier copy in the target is replaced when replaceEarlierCopy is set;
// another vault is refused either way.
QCoro::Task<> StorageService::changeDataDirectory(QString directory, bool replaceEarlierCopy) {
    if (!_initialized) {
        throw QmError(notInitializedMessage(), QmError::Kind::general, QM_TRACE_HERE);
    }
    ensureInitialized();
    QCoro::Task<MoveTarget> inspecting = inspectMoveTarget(directory);
    const MoveTarget found = co_await inspecting;
    // Other code may have run during the await and closed the vault, so the check is repeated.
    ensureInitialized();
    if (found == MoveTarget::currentDirectory) {
        co_return;  // the vault is already there
    }
    if (found == MoveTarget::otherVault) {
        // Its records are sealed under another key: merging them in would
        // mix two vaults, overwriting them would lose one.
        throw QmError(QCoreApplication::translate("StorageService", "目标目录中已有密码库"),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
    if (found == MoveTarget::earlierCopy && !replaceEarlierCopy) {
        throw QmError(QCoreApplication::translate("StorageService", "目标目录中有此密码库的旧副本"),
                      QmError::Kind::general, QM_TRACE_HERE);
    }

    // Others writing here from now on are refused (they see the marker);
    // what they wrote before it is picked up and travels with the copy.
    const QString previous = _dataDirectory;
    bool isDefault = false;
    const QString target = _resolveDirectory(directory, &isDefault);
    // This process's own writes are refused from here too, since the marker's identity differs
    // from the one recorded at init().
    _writeMovedMarker(target);
    catchUp();
    // The old directory stays open and untouched until the copy has been
    // written and read back.
    const std::shared_ptr<VaultMove> move = _planMove(directory);
    std::exception_ptr copyFailure;
    try {
        // copyInto() itself runs here, on the calling side, when the capture is initialized; the
        // worker runs the function it returned.
        QCoro::Task<bool> copying = runOnWorker<bool>([copy = _store->copyInto(move)] {
            copy();
            return true;
        });
        co_await copying;
    } catch (...) {
        copyFailure = std::current_exception();
    }
    if (copyFailure) {
        // Still the vault's place: others may write here again.
        QFile::remove(_movedMarkerPath(previous));
        std::rethrow_exception(copyFailure);
    }

    // Needed before init(), which would return at once while _initialized is still set.
    co_await close();
    std::exception_ptr failure;
    try {
        QCoro::Task<> opening = init(directory);
        co_await opening;
    } catch (...) {
        failure = std::current_exception();
    }
    // C++ does not allow co_await inside a catch handler, so the exception is carried out here,
    // where the old directory can be reopened before it is raised again.
    if (failure) {
        // Back to the directory that still holds everything.
        move->undo();
        // While the marker stands, other processes that have this directory open refuse to write,
        // so it goes before the vault returns here.
        QFile::remove(_movedMarkerPath(previous));
        QCoro::Task<> reopening = init(previous);
        co_await reopening;
        std::rethrow_exception(failure);
    }
    // Reached after the new directory has opened. The marker stays in the old one and keeps other
    // processes from writing there.
    move->commit();
}

// The bin and the history are closed before the store whose box store they use. Closing twice is
// harmless, and a later init() can open the same or another directory.
QCoro::Task<> StorageService::close() {
    if (_initialized) {
        _recycleBin->_close();
        _itemHistory->_close();
        _store->close();
        _initialized = false;
    }
    co_return;
}

}  // namespace qm
