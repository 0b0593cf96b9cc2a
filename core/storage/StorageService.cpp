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
#include "core/async/EventLoopSlice.h"
#include "core/async/WorkerTask.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/logging/LogService.h"
#include "core/storage/BoxJson.h"
#include "core/storage/DataDirectory.h"
#include "core/storage/EncryptedDataAdapter.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/RecycleBin.h"
#include "core/storage/StorageRecordCodec.h"

namespace qm {

namespace {

const QString logSource = QStringLiteral("StorageService");

QString notInitializedMessage() {
    return QStringLiteral("StorageService not initialized. Call init() first.");
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Converts every element of one document section with toRecord, which throws
// for an element that cannot be imported (counted as failed), giving the
// event loop its turns in between; then stores the good records with one
// batched write: one flush for the whole section instead of one per record.
// When that write fails, none of its records is stored and all of them count
// as failed. Each element is released once converted, so the document is
// freed along the way rather than in one go at the end.
template <class ToRecord>
QCoro::Task<> importSection(std::function<Box&()> openBox, StorageService::Json& section, int& imported,
                            int& failed, EventLoopSlice& slice, ToRecord toRecord) {
    BoxBatch batch = openBox().batch();
    for (StorageService::Json& element : section) {
        if (slice.used()) {
            QCoro::Task<> pausing = slice.nextTurn();
            co_await pausing;
        }
        try {
            if (!element.is_object()) {
                throw QmError::type(QStringLiteral("A record of the document is not a map"));
            }
            const auto [key, value] = toRecord(element);
            batch.put(key, value);
        } catch (const std::exception&) {
            ++failed;
        }
        element = nullptr;
    }
    if (batch.isEmpty()) {
        co_return;
    }
    // Raises when the store closed while the loop paused.
    Box& box = openBox();
    try {
        box.putAll(batch);
        imported += int(batch.size());
    } catch (const std::exception&) {
        failed += int(batch.size());
    }
    if (slice.used()) {  // the write took its time too
        QCoro::Task<> pausing = slice.nextTurn();
        co_await pausing;
    }
}

std::vector<std::pair<BoxKey, BoxValue>> recordsOf(const Box& box) {
    std::vector<std::pair<BoxKey, BoxValue>> records;
    for (const BoxKey& key : box.keys()) {
        if (auto value = box.get(key)) {
            records.emplace_back(key, *value);
        }
    }
    return records;
}

}  // namespace

StorageService::StorageService(MasterKeySource masterKey, std::shared_ptr<BoxFileSystem> files,
                               QString documentsDirectory)
    : _masterKeySource(std::move(masterKey)),
      _files(std::move(files)),
      _documentsDirectory(std::move(documentsDirectory)),
      _store(std::make_unique<BoxStore>(_files)),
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

void StorageService::_beforeWrite() const {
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

std::optional<QString> StorageService::movedTo() const {
    if (!_initialized) {
        return std::nullopt;
    }
    const QString path = _movedMarkerPath(_dataDirectory);
    const std::optional<FileIdentity> marker = _files->identity(path);
    if (!marker || marker == _movedMarkerAtOpen) {
        return std::nullopt;
    }
    QFile file(path);
    const QString target =
        file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    return target.isEmpty() ? QStringLiteral("?") : target;
}

void StorageService::_writeMovedMarker(const QString& target) const {
    // A new file renamed into place: a new identity even where an earlier
    // marker stood, so every process that has the directory open sees it.
    QSaveFile file(_movedMarkerPath(_dataDirectory));
    if (!file.open(QIODevice::WriteOnly) || file.write(target.toUtf8()) < 0 || !file.commit()) {
        throw QmError(QStringLiteral("Cannot write file \"%1\": %2").arg(file.fileName(), file.errorString()),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
}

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

QString StorageService::writeProbeFileName() {
    // One name per process: processes opening the vault at once must not
    // truncate or delete each other's probe.
    return QStringLiteral("%1-%2").arg(QLatin1String(writeProbeName)).arg(QCoreApplication::applicationPid());
}

void StorageService::_writeProbe(const QString& directory) const {
    QFile probe(QDir(directory).filePath(writeProbeFileName()));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw QmError(
            QmError::Reason::directoryNotWritable,
            QStringLiteral("Cannot create file \"%1\": %2").arg(probe.fileName(), probe.errorString()),
            QM_TRACE_HERE);
    }
    const QByteArray text("test");
    if (probe.write(text) != text.size() || !probe.flush()) {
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

        try {
            _writeProbe(directory);
            log.d(QStringLiteral("StorageService: 目录可写验证成功"), logSource);
        } catch (const std::exception& error) {
            log.e(QStringLiteral("StorageService: 目录不可写!"), logSource, errorDisplayText(error));
            throw;
        }

        log.d(QStringLiteral("StorageService: 初始化 ") + QLatin1String(BoxStore::storeName) +
                  QStringLiteral("..."),
              logSource);
        if (_store->home() != directory) {
            // Boxes left open by an earlier failed attempt belong to another directory.
            _store->closeAll();
        }
        _store->setHome(directory);

        if (!_store->isAdapterRegistered(EncryptedDataAdapter::id)) {
            log.d(QStringLiteral("StorageService: 注册 EncryptedDataAdapter"), logSource);
            _store->registerAdapter(std::make_shared<EncryptedDataAdapter>());
        }

        log.d(QStringLiteral("StorageService: 打开 boxes..."), logSource);
        _passwords = _store->openBox(QString::fromLatin1(passwordsBox));
        _groups = _store->openBox(QString::fromLatin1(groupsBox));
        _settings = _store->openBox(QString::fromLatin1(settingsBox));
        _totp = _store->openBox(QString::fromLatin1(totpBox));
        _recycleBin->_open(*_store);
        _itemHistory->_open(*_store);
        for (const Box* box : {_passwords.get(), _groups.get(), _settings.get(), _totp.get(),
                               &_recycleBin->_bin(), &_itemHistory->_box()}) {
            if (const auto& damage = box->damage()) {
                const QString notice = damageNotice(damage->lostRecords, damage->copyPath);
                log.e(notice, logSource);
                _damageNotices.append(notice);
            }
        }

        _movedMarkerAtOpen = _files->identity(_movedMarkerPath(directory));
        _initialized = true;
        _dataDirectory = directory;
        _recycleBin->_dropRestoredCopies();

        log.i(QStringLiteral("StorageService: 初始化完成! 数据路径: ") + directory, logSource);
        log.i(QStringLiteral("StorageService: 密码数量: ") + QString::number(_passwords->length()) +
                  QStringLiteral(", 分组数量: ") + QString::number(_groups->length()),
              logSource);
    } catch (const std::exception& error) {
        log.e(QStringLiteral("StorageService: 初始化失败!"), logSource, error);
        throw;
    }
}

QString StorageService::damageNotice(int lostRecords, const QString& copyPath) {
    return QCoreApplication::translate("StorageService", "部分数据已损坏：%1 条记录无法读取，原文件已保存到 ")
               .arg(lostRecords) +
           copyPath;
}

QStringList StorageService::catchUp() {
    ensureInitialized();
    QStringList changed;
    for (Box* box : {_passwords.get(), _groups.get(), _settings.get(), _totp.get(), &_recycleBin->_bin(),
                     &_itemHistory->_box()}) {
        if (box->refresh()) {
            changed << box->name();
        }
    }
    return changed;
}

bool StorageService::holdsRecords() const {
    ensureInitialized();
    return _passwords->length() > 0 || _groups->length() > 0 || _totp->length() > 0 ||
           _recycleBin->_bin().length() > 0 || _itemHistory->_box().length() > 0;
}

QStringList StorageService::takeDamageNotices() {
    return std::exchange(_damageNotices, {});
}

void StorageService::ensureInitialized() const {
    const auto isOpen = [](const std::shared_ptr<Box>& box) { return box && box->isOpen(); };
    if (!_initialized || !isOpen(_passwords) || !isOpen(_groups) || !isOpen(_settings) || !isOpen(_totp)) {
        throw QmError(notInitializedMessage(), QmError::Kind::general, QM_TRACE_HERE);
    }
}

Box& StorageService::_box(const char* name) const {
    ensureInitialized();
    const QString boxName = QString::fromLatin1(name);
    for (const auto* box : {&_passwords, &_groups, &_settings, &_totp}) {
        if ((*box)->name() == boxName) {
            return **box;
        }
    }
    if (boxName == QLatin1String(RecycleBin::boxName)) {
        return _recycleBin->_bin();
    }
    if (boxName == QLatin1String(ItemHistory::boxName)) {
        return _itemHistory->_box();
    }
    throw QmError::state(QStringLiteral("No box named \"%1\"").arg(boxName));
}

QCoro::Task<> StorageService::_turnWhenDue(EventLoopSlice& slice) const {
    if (slice.used()) {
        QCoro::Task<> pausing = slice.nextTurn();
        co_await pausing;
        ensureInitialized();  // the store may have closed meanwhile
    }
}

namespace {

// The record stored under key, decoded; nothing for an absent or null record
// or one decode raises for (unreadable, or a secret sealed under a key that
// is not in memory). With mapsOnly, a record that is neither null nor a map
// raises: the box holds foreign data.
template <class T, class Decode>
std::optional<T> decodeStored(const Box& box, const char* boxName, const BoxKey& key, bool mapsOnly,
                              Decode& decode) {
    const std::optional<BoxValue> value = box.get(key);
    if (!value) {
        return std::nullopt;
    }
    if (mapsOnly) {
        recordcodec::requireMapOrNull(*value, boxName, key);
    }
    if (value->isNull()) {
        return std::nullopt;
    }
    try {
        return decode(*value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Every record of the box decoded with decode, in key order, giving the event
// loop its turns in between. Null records are skipped, and so is a record
// decode raises for (the others are still returned). With mapsOnly, a record
// that is neither null nor a map raises: the box holds foreign data.
template <class T, class Decode>
QCoro::Task<std::vector<T>> StorageService::_readRecords(const char* boxName, bool mapsOnly, Decode decode) {
    std::vector<T> records;
    EventLoopSlice slice;
    _box(boxName).refresh();  // other processes may have written since
    for (const BoxKey& key : _box(boxName).keys()) {
        QCoro::Task<> turn = _turnWhenDue(slice);
        co_await turn;
        if (std::optional<T> record = decodeStored<T>(_box(boxName), boxName, key, mapsOnly, decode)) {
            records.push_back(std::move(*record));
        }
    }
    co_return records;
}

template <class T, class Decode>
std::optional<T> StorageService::_readRecord(const char* boxName, bool mapsOnly, const QString& id,
                                             Decode decode) {
    _box(boxName).refresh();  // other processes may have written since
    return decodeStored<T>(_box(boxName), boxName, BoxKey(id), mapsOnly, decode);
}

std::vector<StorageService::RecordName> StorageService::_recordNames(const char* boxName,
                                                                     const QString& field) {
    Box& box = _box(boxName);
    box.refresh();
    std::vector<RecordName> names;
    for (const auto& [key, name] : box.fieldOfEach(field)) {
        if (!key.isText()) {
            continue;  // records are stored under their text id
        }
        names.push_back({key.text(), name && name->isText() ? name->toText() : QString()});
    }
    return names;
}

QCoro::Task<std::vector<PasswordEntry>> StorageService::getPasswordEntries() {
    ensureInitialized();
    const std::optional<SecureBytes> key = _masterKey();
    QCoro::Task<std::vector<PasswordEntry>> reading = _readRecords<PasswordEntry>(
        passwordsBox, false,
        [&key](const BoxValue& record) { return recordcodec::openPasswordRecord(record, key); });
    std::vector<PasswordEntry> entries = co_await reading;
    co_return entries;
}

std::optional<PasswordEntry> StorageService::getPasswordEntry(const QString& id) {
    ensureInitialized();
    const std::optional<SecureBytes> key = _masterKey();
    return _readRecord<PasswordEntry>(passwordsBox, false, id, [&key](const BoxValue& record) {
        return recordcodec::openPasswordRecord(record, key);
    });
}

std::vector<StorageService::RecordName> StorageService::passwordTitles() {
    ensureInitialized();
    return _recordNames(passwordsBox, QStringLiteral("title"));
}

QCoro::Task<> StorageService::savePasswordEntry(PasswordEntry entry) {
    _beforeWrite();
    _passwords->put(BoxKey(entry.id), boxjson::toBoxValue(entry.toJson()));
    co_return;
}

QCoro::Task<> StorageService::deletePasswordEntry(QString id) {
    _beforeWrite();
    _passwords->remove(BoxKey(id));
    co_return;
}

QCoro::Task<std::vector<PasswordGroup>> StorageService::getGroups() {
    ensureInitialized();
    QCoro::Task<std::vector<PasswordGroup>> reading = _readRecords<PasswordGroup>(
        groupsBox, true,
        [](const BoxValue& record) { return PasswordGroup::fromJson(recordcodec::textKeyedRecord(record)); });
    std::vector<PasswordGroup> groups = co_await reading;
    co_return groups;
}

QCoro::Task<> StorageService::saveGroup(PasswordGroup group) {
    _beforeWrite();
    _groups->put(BoxKey(group.id), boxjson::toBoxValue(group.toJson()));
    co_return;
}

QCoro::Task<> StorageService::deleteGroup(QString id) {
    _beforeWrite();
    _groups->remove(BoxKey(id));
    co_return;
}

QCoro::Task<std::vector<TotpEntry>> StorageService::getTotpEntries() {
    ensureInitialized();
    const std::optional<SecureBytes> key = _masterKey();
    QCoro::Task<std::vector<TotpEntry>> reading = _readRecords<TotpEntry>(
        totpBox, true, [&key](const BoxValue& record) { return recordcodec::openTotpRecord(record, key); });
    std::vector<TotpEntry> entries = co_await reading;
    co_return entries;
}

std::optional<TotpEntry> StorageService::getTotpEntry(const QString& id) {
    ensureInitialized();
    const std::optional<SecureBytes> key = _masterKey();
    return _readRecord<TotpEntry>(totpBox, true, id, [&key](const BoxValue& record) {
        return recordcodec::openTotpRecord(record, key);
    });
}

std::vector<StorageService::RecordName> StorageService::totpNames() {
    ensureInitialized();
    return _recordNames(totpBox, QStringLiteral("name"));
}

QCoro::Task<> StorageService::saveTotpEntry(TotpEntry entry) {
    _beforeWrite();
    _totp->put(BoxKey(entry.id), recordcodec::sealedTotpRecord(entry, _masterKey()));
    co_return;
}

QCoro::Task<> StorageService::deleteTotpEntry(QString id) {
    _beforeWrite();
    _totp->remove(BoxKey(id));
    co_return;
}

QCoro::Task<StorageService::Json> StorageService::exportData() {
    ensureInitialized();
    const std::vector<PasswordEntry> entries = co_await getPasswordEntries();
    const std::vector<PasswordGroup> groups = co_await getGroups();
    const std::vector<TotpEntry> totpEntries = co_await getTotpEntries();
    const auto unreadable = [](const auto& record) { return record.unreadable; };
    const auto unreadableItems = std::count_if(entries.begin(), entries.end(), unreadable);
    const auto unreadableTotp = std::count_if(totpEntries.begin(), totpEntries.end(), unreadable);
    if (unreadableItems + unreadableTotp > 0) {
        throw QmError(QCoreApplication::translate("StorageService",
                                                  "%1 个密码条目和 %2 个验证器无法用当前主密码解密，无法导出")
                          .arg(unreadableItems)
                          .arg(unreadableTotp),
                      QmError::Kind::general, QM_TRACE_HERE);
    }

    Json document = Json::object();
    document["version"] = documentVersion;
    document["exportedAt"] = utf8(toTimeText(Timestamp::now()));
    EventLoopSlice slice;
    Json passwords = Json::array();
    for (const PasswordEntry& entry : entries) {
        QCoro::Task<> turn = _turnWhenDue(slice);
        co_await turn;
        passwords.push_back(entry.toJson());
    }
    Json groupList = Json::array();
    for (const PasswordGroup& group : groups) {
        groupList.push_back(group.toJson());
    }
    Json totpList = Json::array();
    for (const TotpEntry& entry : totpEntries) {
        QCoro::Task<> turn = _turnWhenDue(slice);
        co_await turn;
        totpList.push_back(entry.toJson());
    }
    document["passwords"] = std::move(passwords);
    document["groups"] = std::move(groupList);
    document["totpEntries"] = std::move(totpList);
    co_return document;
}

QCoro::Task<ImportResult> StorageService::importData(Json document, std::optional<SecureBytes> backupKey,
                                                     std::optional<SecureBytes> newKey) {
    _beforeWrite();
    const auto version = document.is_object() ? document.find("version") : document.end();
    if (!document.is_object() || version == document.end() || !version->is_string() ||
        version->get<std::string>() != documentVersion) {
        throw QmError(QCoreApplication::translate("StorageService", "不支持的备份数据版本"),
                      QmError::Kind::format, QM_TRACE_HERE);
    }
    for (const char* section : {"passwords", "groups", "totpEntries"}) {
        if (auto found = document.find(section); found != document.end() && !found->is_array()) {
            throw QmError(QCoreApplication::translate("StorageService", "备份中的 %1 必须是列表")
                              .arg(QLatin1String(section)),
                          QmError::Kind::format, QM_TRACE_HERE);
        }
    }
    Json noRecords = Json::array();
    const auto sectionOf = [&document, &noRecords](const char* section) -> Json& {
        const auto found = document.find(section);
        return found == document.end() ? noRecords : *found;
    };
    using Record = std::pair<BoxKey, BoxValue>;

    ImportResult result;
    EventLoopSlice slice;
    const auto passwordRecord = [&backupKey, &newKey](const Json& element) {
        PasswordEntry entry = PasswordEntry::fromJson(element);
        if (entry.id.isEmpty()) {
            throw QmError(QCoreApplication::translate("StorageService", "密码条目缺少 ID"));
        }
        if (backupKey) {
            if (!newKey) {
                throw QmError::state(QStringLiteral("No key to seal imported passwords with"));
            }
            const QString secret = EncryptionService::decrypt(entry.encryptedPassword, *backupKey);
            entry.encryptedPassword = EncryptionService::encrypt(secret, *newKey);
            if (entry.customFields) {
                sealedfield::resealAll(*entry.customFields, *backupKey, *newKey);
            }
        }
        return Record(BoxKey(entry.id), boxjson::toBoxValue(entry.toJson()));
    };
    QCoro::Task<> importingPasswords =
        importSection([this]() -> Box& { return _box(passwordsBox); }, sectionOf("passwords"),
                      result.importedPasswords, result.failedPasswords, slice, passwordRecord);
    co_await importingPasswords;

    const auto groupRecord = [](const Json& element) {
        const PasswordGroup group = PasswordGroup::fromJson(element);
        if (group.id.isEmpty()) {
            throw QmError(QCoreApplication::translate("StorageService", "分组缺少 ID"));
        }
        return Record(BoxKey(group.id), boxjson::toBoxValue(group.toJson()));
    };
    QCoro::Task<> importingGroups =
        importSection([this]() -> Box& { return _box(groupsBox); }, sectionOf("groups"),
                      result.importedGroups, result.failedGroups, slice, groupRecord);
    co_await importingGroups;

    const std::optional<SecureBytes> vaultKey = _masterKey();
    const auto totpRecord = [&vaultKey](const Json& element) {
        const TotpEntry entry = TotpEntry::fromJson(element);
        if (entry.id.isEmpty()) {
            throw QmError(QCoreApplication::translate("StorageService", "TOTP 条目缺少 ID"));
        }
        return Record(BoxKey(entry.id), recordcodec::sealedTotpRecord(entry, vaultKey));
    };
    QCoro::Task<> importingTotp =
        importSection([this]() -> Box& { return _box(totpBox); }, sectionOf("totpEntries"),
                      result.importedTotp, result.failedTotp, slice, totpRecord);
    co_await importingTotp;
    result.success = result.failedTotal() == 0;
    co_return result;
}

std::shared_ptr<VaultMove> StorageService::_planMove(const QString& directory) const {
    bool isDefault = false;
    const QString target = _resolveDirectory(directory, &isDefault);
    QStringList boxes;
    for (const char* box :
         {passwordsBox, groupsBox, settingsBox, totpBox, RecycleBin::boxName, ItemHistory::boxName}) {
        boxes << QString::fromLatin1(box);
    }
    return std::make_shared<VaultMove>(_files, _dataDirectory, target, boxes,
                                       QStringList{QLatin1String(vaultCredentialsFileName)});
}

QCoro::Task<MoveTarget> StorageService::inspectMoveTarget(QString directory) {
    ensureInitialized();
    const std::shared_ptr<VaultMove> move = _planMove(directory);
    // The worker's own copy of the key (a function object must be copyable).
    const auto key = std::make_shared<const std::optional<SecureBytes>>(_masterKey());
    QCoro::Task<MoveTarget> inspecting = runOnWorker<MoveTarget>([move, key] { return move->inspect(*key); });
    const MoveTarget found = co_await inspecting;
    co_return found;
}

QCoro::Task<> StorageService::changeDataDirectory(QString directory, bool replaceEarlierCopy) {
    if (!_initialized) {
        throw QmError(notInitializedMessage(), QmError::Kind::general, QM_TRACE_HERE);
    }
    ensureInitialized();
    QCoro::Task<MoveTarget> inspecting = inspectMoveTarget(directory);
    const MoveTarget found = co_await inspecting;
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
    _writeMovedMarker(target);
    catchUp();
    // The stored records themselves are carried over, not their decoded form:
    // authenticator secrets stay sealed (no vault key needed) and records this
    // version cannot read are not lost in the move. The old directory stays
    // open and untouched until the copy has been written and read back.
    std::vector<VaultMove::BoxRecords> boxes;
    for (const char* box :
         {passwordsBox, groupsBox, settingsBox, totpBox, RecycleBin::boxName, ItemHistory::boxName}) {
        boxes.push_back({QString::fromLatin1(box), recordsOf(_box(box))});
    }
    const std::shared_ptr<VaultMove> move = _planMove(directory);
    std::exception_ptr copyFailure;
    try {
        QCoro::Task<bool> copying = runOnWorker<bool>([move, boxes = std::move(boxes)] {
            move->run(boxes);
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

    co_await close();
    std::exception_ptr failure;
    try {
        QCoro::Task<> opening = init(directory);
        co_await opening;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Back to the directory that still holds everything.
        move->undo();
        QFile::remove(_movedMarkerPath(previous));
        QCoro::Task<> reopening = init(previous);
        co_await reopening;
        std::rethrow_exception(failure);
    }
    move->commit();
}

QCoro::Task<> StorageService::close() {
    if (_initialized) {
        for (auto* box : {&_passwords, &_groups, &_settings, &_totp}) {
            if (*box) {
                (*box)->close();
                box->reset();
            }
        }
        _recycleBin->_close();
        _itemHistory->_close();
        _initialized = false;
    }
    co_return;
}

}  // namespace qm
