/*
 * Turns the vault into a self-contained encrypted JSON document and back again. On the way out,
 * stored passwords are resealed under the backup key, the whole payload is checksummed and sealed
 * on a worker, and an envelope around it records the salt, key derivation parameters and checksum.
 * On the way in, decryptBackup checks that envelope before it derives a key, opens the payload on
 * a worker and returns payload and key together, which importDecryptedBackup passes on to the
 * storage merge. Exports and safety backups share one document format and one file writer, but go
 * to different folders and are pruned by separate rules.
 */
#include "core/backup/BackupService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "common/FilePermissions.h"
#include "common/QmError.h"
#include "common/TimeText.h"
#include "common/WholeFile.h"
#include "core/async/EventLoopSlice.h"
#include "core/async/WorkerTask.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/json/JsonText.h"
#include "core/logging/LogService.h"
#include "core/models/PasswordEntry.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "core/storage/VaultDocument.h"
#include "crypto/Digest.h"
#include "platform/Folders.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

const QString source = QStringLiteral("BackupService");

// Returns the error instead of throwing it, so each call site keeps its own throw and the end of
// that path stays visible there.
QmError formatError(const QString& message) {
    return QmError(message, QmError::Kind::format, QM_TRACE_HERE);
}

// The member's value, or nullptr when it is absent or null.
const Json* present(const Json& object, const char* key) {
    // A value that is not an object has no members, so callers may pass any JSON value and get
    // nullptr.
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    // Points into object, so the result is valid only while that object lives and is not changed.
    return &*it;
}

// Takes the result of present directly: a null pointer or a value of another kind gives false. A
// version written as the number 1.0 therefore does not match the text "1.0".
bool isText(const Json* value, const char* expected) {
    return value && value->is_string() && *value == expected;
}

// Overwrites text that held decrypted vault content before it is released.
void wipeText(QString& text) {
    // fill detaches a shared string first, so only the buffer of this one QString is overwritten.
    // Call it on the last holder of the text.
    if (!text.isEmpty()) {
        text.fill(QChar(0));
    }
    text.clear();
}

// The vault document as it goes into a backup: sealed, with the checksum of
// its plain text.
struct SealedPayload {
    EncryptedData data;
    QString checksum;
};

// The checksum is taken over the same compact UTF-8 bytes whose text is sealed, so openPayload can
// recompute it from what it decrypts. Both plain forms, the bytes and the text, are wiped before
// the result is returned.
SealedPayload sealPayload(const Json& payload, const SecureBytes& key) {
    QByteArray payloadBytes = jsontext::compact(payload);
    QString payloadText = QString::fromUtf8(payloadBytes);
    SealedPayload sealed;
    sealed.checksum = BackupService::calculateChecksum(payloadBytes);
    sealed.data = EncryptionService::encrypt(payloadText, key);
    wipeText(payloadText);
    wipeByteArray(payloadBytes);
    return sealed;
}

// Opens the sealed content of a backup with key and checks it against the
// recorded checksum (null: none recorded); the vault document inside, or the
// error that says why not.
Json openPayload(const EncryptedData& data, const SecureBytes& key, bool withPassword, bool hasSalt,
                 const Json& checksum) {
    // Stays empty when decryption throws, which keeps a failure apart from a text that opened and
    // is merely empty.
    std::optional<QString> plain;
    try {
        plain = EncryptionService::decrypt(data, key);
    } catch (const std::exception&) {
        // Tag mismatch, bad Base64 and bad UTF-8 all mean "this key does not open it".
    }
    if (!plain) {
        // The error depends on what can still help. With a salt and no password tried, the key may
        // belong to another installation, so a password is asked for. Without a salt no password
        // can be turned into the key, so prompting would be pointless. With a salt and a password
        // that failed, either the password or the file is wrong.
        if (!withPassword && hasSalt) {
            throw BackupPasswordRequired();
        }
        if (!hasSalt) {
            throw formatError(QCoreApplication::translate(
                "BackupService", "旧备份无法使用当前密钥解密，且缺少加密盐；请在原设备恢复后重新导出备份"));
        }
        throw formatError(QCoreApplication::translate("BackupService", "备份密码不正确或备份文件已损坏"));
    }

    // The checksum was made over UTF-8 bytes, so the text is turned back into that form before it
    // is compared and parsed.
    QByteArray plainBytes = plain->toUtf8();
    wipeText(*plain);
    // A recorded checksum that is not a text counts as a mismatch. The comparison is
    // case-sensitive and calculateChecksum gives lower-case digits, so the same digest in upper
    // case is refused as well.
    if (!checksum.is_null()) {
        if (!checksum.is_string() || QString::fromStdString(checksum.get<std::string>()) !=
                                         BackupService::calculateChecksum(plainBytes)) {
            wipeByteArray(plainBytes);
            throw formatError(
                QCoreApplication::translate("BackupService", "备份文件校验和不匹配，文件可能已损坏"));
        }
    }

    Json payload;
    // The plain bytes must be wiped when parsing fails too, so the error is caught, the bytes are
    // cleared and the same error goes on unchanged.
    try {
        payload = jsontext::parse(plainBytes);
    } catch (...) {
        wipeByteArray(plainBytes);
        throw;
    }
    wipeByteArray(plainBytes);
    if (!payload.is_object()) {
        throw QmError(QStringLiteral("The backup content must be a JSON object, not %1")
                          .arg(jsontext::typeName(payload)),
                      QmError::Kind::type, QM_TRACE_HERE);
    }
    // The vault document carries its own version besides the one on the envelope, which
    // decryptBackup has already checked; both must be "1.0".
    if (!isText(present(payload, "version"), BackupService::documentVersion)) {
        throw formatError(QCoreApplication::translate("BackupService", "不支持的备份数据版本"));
    }
    // A list may be missing, but one that is there must be an array. Unlike present, find also
    // sees an explicit null, so "groups": null is refused.
    for (const char* list : {"passwords", "groups", "totpEntries"}) {
        const auto it = payload.find(list);
        if (it != payload.end() && !it->is_array()) {
            throw formatError(QCoreApplication::translate("BackupService", "备份中的 %1 必须是列表")
                                  .arg(QLatin1String(list)));
        }
    }
    return payload;
}

// What the confirmation shows of a backup file; nothing when it cannot be
// read as a backup document.
std::optional<BackupInfo> readBackupInfo(const QString& file) {
    // Reads only the unsealed members of the envelope, so no key is needed. Parse errors end in
    // the catch below and look the same to the caller as an unreadable file.
    try {
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        const QByteArray bytes = input.readAll();
        // readAll returns whatever it got even when reading breaks off, so the error state has to
        // be asked for separately.
        if (input.error() != QFileDevice::NoError) {
            return std::nullopt;
        }
        const Json document = jsontext::parse(bytes);
        if (!document.is_object()) {
            return std::nullopt;
        }
        // A missing or null member leaves the default of BackupInfo in place, while one of the
        // wrong kind makes the whole file count as unreadable.
        BackupInfo info;
        if (const Json* version = present(document, "version")) {
            if (!version->is_string()) {
                return std::nullopt;
            }
            info.version = QString::fromStdString(version->get<std::string>());
        }
        if (const Json* encrypted = present(document, "encrypted")) {
            if (!encrypted->is_boolean()) {
                return std::nullopt;
            }
            info.encrypted = encrypted->get<bool>();
        }
        if (const Json* exportedAt = present(document, "exportedAt")) {
            if (!exportedAt->is_string()) {
                return std::nullopt;
            }
            info.exportedAt = QString::fromStdString(exportedAt->get<std::string>());
        }
        // Counts the bytes that were parsed rather than asking the file system again, so the size
        // belongs to the content shown.
        info.fileSize = bytes.size();
        return info;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

BackupService::BackupService(StorageService& storage, AuthService& auth, const Folders& folders)
    : _storage(storage), _auth(auth), _folders(folders) {}

QByteArray BackupService::parseSalt(const QString& text) {
    // fromHex skips characters that are not hex digits, so length and content are checked first;
    // otherwise a damaged salt would quietly give fewer than 16 bytes.
    const bool wellFormed =
        text.size() == 32 && std::all_of(text.begin(), text.end(), [](QChar c) {
            // Plain ranges instead of QChar::isDigit, which would also accept the digits of other
            // scripts.
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
    if (!wellFormed) {
        throw formatError(QCoreApplication::translate("BackupService", "备份加密盐格式错误"));
    }
    return QByteArray::fromHex(text.toLatin1());
}

QString BackupService::calculateChecksum(const QByteArray& utf8) {
    return QString::fromLatin1(Digest::sha256(utf8).toHex());
}

// Converts to UTF-8 first, so a text and its encoded bytes give the same checksum.
QString BackupService::calculateChecksum(const QString& text) {
    return calculateChecksum(text.toUtf8());
}

// The result is empty when neither folder is known; exportEncryptedBackup and cleanupOldBackups
// both test for that.
QString BackupService::backupDirectory() const {
    const QString downloads = _folders.downloads();
    return downloads.isEmpty() ? _folders.documents() : downloads;
}

// Counts up from 2 in front of the suffix: with a.json and a_2.json taken, a.json becomes
// a_3.json. completeBaseName cuts at the last dot only, so earlier dots in the name survive.
QString BackupService::unusedPath(const QString& path) {
    const QFileInfo wanted(path);
    const QString stem = wanted.dir().filePath(wanted.completeBaseName());
    const QString suffix = wanted.suffix().isEmpty() ? QString() : QLatin1Char('.') + wanted.suffix();
    QString candidate = path;
    // exists follows links and reports false for one whose target is gone. The second test keeps
    // such a name from being taken as free.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n) {
        candidate = stem + QStringLiteral("_%1").arg(n) + suffix;
    }
    return candidate;
}

// Windows does not allow colons in file names, so the time text cannot be used as it is. The
// prefix is what cleanupOldBackups later recognises the file by.
QString BackupService::backupFileName(const QString& timeText) {
    QString stamp = timeText;
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return QString::fromLatin1(fileNamePrefix) + stamp + QStringLiteral(".json");
}

// The salt is only recorded here, not used to derive anything. The caller must pass the key that
// belongs to it, or a password will not open the document later.
QCoro::Task<BackupService::Json> BackupService::createEncryptedBackup(SecureBytes key,
                                                                      std::optional<QString> salt,
                                                                      std::optional<SecureBytes> sourceKey) {
    if (!salt) {
        salt = co_await _auth.masterSaltHex();
    }
    if (!salt) {
        throw formatError(QCoreApplication::translate("BackupService", "无法获取加密盐，请先设置主密码"));
    }
    // Called for its check alone: a malformed salt raises here, before any vault content is
    // exported.
    parseSalt(*salt);

    Json payload = co_await vaultdocument::exportData(_storage);

    // Seal every stored password with the backup key; the rest of each item
    // stays exactly as exported.
    const SecureBytes& openKey = sourceKey ? *sourceKey : key;
    const auto passwords = payload.find("passwords");
    if (passwords != payload.end() && passwords->is_array()) {
        EventLoopSlice slice;
        Json resealed = Json::array();
        for (Json& item : *passwords) {
            // The resealing runs on the calling thread, so the loop gives the event loop a turn
            // whenever the slice is used up.
            if (slice.used()) {
                QCoro::Task<> pausing = slice.nextTurn();
                co_await pausing;
            }
            // Must be read before item is moved from below.
            const PasswordEntry entry = PasswordEntry::fromJson(item);
            // If one password cannot be opened, the exception ends the whole backup rather than
            // leaving that entry out of it.
            QString plain = EncryptionService::decrypt(entry.encryptedPassword, openKey);
            Json copy = std::move(item);
            // Assigning to an existing member of an ordered_json keeps its position, so the member
            // order stays as exported.
            copy["encryptedPassword"] = EncryptionService::encrypt(plain, key).toJson();
            wipeText(plain);
            // value refers to the member inside copy, so the assignment replaces it in place. Only
            // texts are passed to reseal; other kinds of value stay as they are.
            if (const auto fields = copy.find("customFields"); fields != copy.end() && fields->is_object()) {
                for (auto& [name, value] : fields->items()) {
                    if (value.is_string()) {
                        value = sealedfield::reseal(QString::fromStdString(value.get<std::string>()), openKey,
                                                    key)
                                    .toStdString();
                    }
                }
            }
            resealed.push_back(std::move(copy));
        }
        *passwords = std::move(resealed);
    }

    // Sealing the whole document in one piece takes long for a large vault:
    // on a worker, with its own copies, while the window keeps answering.
    // The worker holds the only copy, so the document is also freed there.
    std::function<SealedPayload()> seal = [content = std::make_shared<const Json>(std::move(payload)),
                                           sealingKey = std::make_shared<const SecureBytes>(key.clone())] {
        // std::function needs a copyable callable. With shared pointers as captures, copying it
        // copies two pointers and not the vault or the key.
        return sealPayload(*content, *sealingKey);
    };
    QCoro::Task<SealedPayload> sealing = runOnWorker<SealedPayload>(std::move(seal));
    const SealedPayload sealed = co_await sealing;

    // decryptBackup accepts exactly these three values, so changing one of the constants makes
    // documents written earlier unreadable for it.
    Json kdf = Json::object();
    kdf["name"] = kdfName;
    kdf["iterations"] = kdfIterations;
    kdf["keyLength"] = kdfKeyLength;

    Json document = Json::object();
    document["version"] = documentVersion;
    document["format"] = formatName;
    document["encrypted"] = true;
    document["salt"] = salt->toStdString();
    document["kdf"] = std::move(kdf);
    document["data"] = sealed.data.toJson();
    document["checksum"] = sealed.checksum.toStdString();
    document["exportedAt"] = toTimeText(Timestamp::now()).toStdString();
    co_return document;
}

// Leaves salt and sourceKey at their defaults, so key has to be the one the stored passwords are
// encrypted with.
QCoro::Task<QString> BackupService::exportEncryptedBackup(SecureBytes key) {
    QCoro::Task<Json> creating = createEncryptedBackup(std::move(key));
    Json document = co_await creating;

    const QString directory = backupDirectory();
    if (directory.isEmpty()) {
        throw QmError(QStringLiteral("No downloads or documents folder to write the backup to"),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
    // mkpath also succeeds when the directory already exists, so false means that it could not be
    // made.
    if (!QDir().mkpath(directory)) {
        throw QmError(QStringLiteral("Cannot create directory %1").arg(directory), QmError::Kind::general,
                      QM_TRACE_HERE);
    }
    // Writing renames over its target, so an earlier export with the same time text would be
    // replaced if unusedPath did not pick another name.
    const QString path = unusedPath(QDir(directory).filePath(backupFileName(toTimeText(Timestamp::now()))));

    QCoro::Task<> writing = writeBackupFileOnWorker(path, std::move(document));
    co_await writing;
    co_return path;
}

// A failure up to and including the file write is thrown to the caller. Pruning comes after that,
// and a file it cannot remove is only logged.
QCoro::Task<QString> BackupService::writeSafetyBackup(SecureBytes key) {
    _storage.ensureInitialized();
    QCoro::Task<Json> creating = createEncryptedBackup(std::move(key));
    Json document = co_await creating;
    const QString directory = safetyBackupDirectory();
    if (!QDir().mkpath(directory)) {
        throw QmError(QStringLiteral("Cannot create directory %1").arg(directory), QmError::Kind::general,
                      QM_TRACE_HERE);
    }
    // Done before the write, so the folder's permissions are dealt with by the time the backup
    // lands in it.
    filepermissions::makeOwnerOnly(directory);
    const QString base =
        QDir(directory).filePath(QLatin1String(safetyFileNamePrefix) +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
    // Two in one second must not replace the first, which holds the older
    // vault; the padded number (above any kept one of that second) keeps the
    // names in the order they were written.
    QString path = base + QStringLiteral(".json");
    const QString baseName = QFileInfo(base).fileName();
    // The unnumbered file counts as number 1, so the next one becomes _002. With _002 and _003
    // also present, last ends at 3 and the new file gets _004.
    int last = QFileInfo::exists(path) ? 1 : 0;
    for (const QString& name :
         QDir(directory).entryList({baseName + QStringLiteral("_*.json")}, QDir::Files)) {
        // Cuts the base name and underscore off the front and the five characters of ".json" off
        // the end: "_003.json" leaves "003", which gives 3. Text that is not a number gives 0 and
        // does not raise last.
        last = std::max(last, name.mid(baseName.size() + 1).chopped(5).toInt());
    }
    if (last > 0) {
        // Padding makes _010 sort after _009, and the underscore sorts after the dot of the
        // unnumbered file. The pruning by name below relies on both.
        path = base + QStringLiteral("_%1.json").arg(last + 1, 3, 10, QLatin1Char('0'));
    }
    QCoro::Task<> writing = writeBackupFileOnWorker(path, std::move(document));
    co_await writing;
    LogService::instance().i(QStringLiteral("安全备份已写入: ") + path, source);

    // Only this folder's own files are pruned; the user's exports live elsewhere.
    QStringList names =
        QDir(directory).entryList({QLatin1String(safetyFileNamePrefix) + QStringLiteral("*.json")},
                                  QDir::Files, QDir::Name | QDir::Reversed);
    // The stamp in the names runs from year to second in fixed widths, so reversed name order is
    // newest first. With twelve files, indexes 10 and 11 are removed, the two oldest.
    for (qsizetype i = safetyBackupsKept; i < names.size(); ++i) {
        // The new backup is already written at this point, so a file that cannot be removed does
        // not stop the loop.
        if (!QFile::remove(QDir(directory).filePath(names[i]))) {
            LogService::instance().w(QStringLiteral("清理安全备份失败: ") + names[i], source);
        }
    }
    co_return path;
}

QString BackupService::safetyBackupDirectory() const {
    return QDir(_storage.dataDirectory()).filePath(QLatin1String(safetyFolderName));
}

// Uses nothing but its arguments, so it can run on a worker without touching the service.
void BackupService::writeBackupFile(const QString& path, const Json& document) {
    // Whole file or nothing, renamed over the target only when everything
    // went in. The vault inside is sealed, but the file is still the owner's alone.
    const QByteArray bytes = jsontext::compact(document);
    // The write reports failure as a returned text, which is easy to overlook; raising it keeps
    // callers from going on as if the file existed.
    if (const std::optional<QString> failure = wholefile::write(path, bytes)) {
        throw QmError(QStringLiteral("Cannot write %1: %2").arg(path, *failure), QmError::Kind::general,
                      QM_TRACE_HERE);
    }
}

QCoro::Task<> BackupService::writeBackupFileOnWorker(QString path, Json document) {
    // A large document takes a while to turn into text and reach the disk.
    std::function<bool()> write = [path, content = std::make_shared<const Json>(std::move(document))] {
        writeBackupFile(path, *content);
        // The value carries no meaning; it only gives the bool task a result, which the wait below
        // drops.
        return true;
    };
    QCoro::Task<bool> writing = runOnWorker<bool>(std::move(write));
    co_await writing;
}

// The whole body sits in the try block, so a missing folder and a failed deletion both end as a
// log entry instead of reaching the caller.
QCoro::Task<> BackupService::cleanupOldBackups() {
    try {
        const QString directory = backupDirectory();
        const QDir dir(directory);
        if (directory.isEmpty() || !dir.exists()) {
            throw QmError(QStringLiteral("Directory not found: %1").arg(directory), QmError::Kind::general,
                          QM_TRACE_HERE);
        }
        QFileInfoList backups;
        // Hidden and system files are asked for explicitly because a plain listing can leave them
        // out. Sorting is switched off here as the matches are sorted below.
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort)) {
            // Matching by prefix alone also takes in the numbered names that unusedPath gives.
            if (info.isFile() && info.fileName().startsWith(QLatin1String(fileNamePrefix))) {
                backups.append(info);
            }
        }
        // Newest first; equal times fall back to the name, which carries the time.
        std::sort(backups.begin(), backups.end(), [](const QFileInfo& a, const QFileInfo& b) {
            const QDateTime ma = a.lastModified();
            const QDateTime mb = b.lastModified();
            return ma != mb ? ma > mb : a.fileName() > b.fileName();
        });
        // With seven matches, indexes 5 and 6 are deleted; with five or fewer the loop does not
        // run.
        for (qsizetype i = backupsKept; i < backups.size(); ++i) {
            QFile file(backups[i].filePath());
            // Unlike the pruning of safety backups, the first file that cannot be deleted ends the
            // cleanup, and the older ones behind it stay.
            if (!file.remove()) {
                throw QmError(QStringLiteral("Cannot delete %1: %2").arg(file.fileName(), file.errorString()),
                              QmError::Kind::general, QM_TRACE_HERE);
            }
        }
    } catch (const std::exception& error) {
        LogService::instance().w(QStringLiteral("清理备份文件失败: ") + errorDisplayText(error), source);
    }
    // Nothing above waits, so this statement is what makes the function a coroutine.
    co_return;
}

// The reading is done by a free function with its own copy of the path, so the worker touches no
// service state. Failure comes back as an empty optional, not as an exception.
QCoro::Task<std::optional<BackupInfo>> BackupService::getBackupInfo(QString file) {
    // Reading a large file means parsing all of it: on a worker.
    std::function<std::optional<BackupInfo>()> read = [file] { return readBackupInfo(file); };
    QCoro::Task<std::optional<BackupInfo>> reading = runOnWorker<std::optional<BackupInfo>>(std::move(read));
    std::optional<BackupInfo> info = co_await reading;
    co_return info;
}

// The checks go from cheap to costly: envelope members first, then key derivation, then
// decryption. When a password is given, key is not used at all.
QCoro::Task<DecryptedBackup> BackupService::decryptBackup(Json document, SecureBytes key,
                                                          std::optional<QString> password) {
    if (!isText(present(document, "version"), documentVersion)) {
        throw formatError(QCoreApplication::translate("BackupService", "不支持的备份版本"));
    }
    // Only a literal true passes; a missing, null or non-boolean flag is refused like false.
    const Json* encrypted = present(document, "encrypted");
    if (!encrypted || !encrypted->is_boolean() || !encrypted->get<bool>()) {
        throw formatError(QCoreApplication::translate("BackupService", "不是有效的 Quillmere 加密备份"));
    }
    // A document without a format member is let through; only one that names a different format is
    // refused.
    if (const Json* format = present(document, "format"); format && !isText(format, formatName)) {
        throw formatError(QCoreApplication::translate("BackupService", "不是有效的 Quillmere 加密备份"));
    }

    // A missing salt is no error yet, because key may open the document without it. It becomes one
    // as soon as there is a kdf member or a password.
    std::optional<QByteArray> salt;
    if (const Json* saltText = present(document, "salt")) {
        if (!saltText->is_string()) {
            throw formatError(QCoreApplication::translate("BackupService", "备份加密盐格式错误"));
        }
        salt = parseSalt(QString::fromStdString(saltText->get<std::string>()));
    }

    if (const Json* kdf = present(document, "kdf")) {
        const QString unsupported = QCoreApplication::translate("BackupService", "不支持的备份密钥派生参数");
        if (!kdf->is_object() || !salt) {
            throw formatError(unsupported);
        }
        // Numeric equality: 100000.0 is 100000, the text "100000" is not.
        const Json* iterations = present(*kdf, "iterations");
        const Json* keyLength = present(*kdf, "keyLength");
        // deriveKeyAsync below is given no iteration count or key length, so a document that
        // states others has to be refused here. Otherwise it would fail later and look like a
        // wrong password.
        if (!isText(present(*kdf, "name"), kdfName) || !iterations || !iterations->is_number() ||
            *iterations != Json(kdfIterations) || !keyLength || !keyLength->is_number() ||
            *keyLength != Json(kdfKeyLength)) {
            throw formatError(unsupported);
        }
    }

    const Json* dataJson = present(document, "data");
    // Dereferences dataJson, so it may only be called once that is known to be an object. The
    // condition below ensures this by testing the pointer and the kind first and stopping at the
    // first failure.
    const auto hasText = [dataJson](const char* key) {
        const Json* value = present(*dataJson, key);
        return value && value->is_string();
    };
    if (!dataJson || !dataJson->is_object() || !hasText("nonce") || !hasText("ciphertext") ||
        !hasText("tag")) {
        throw QmError(
            QStringLiteral(
                "Backup member \"data\" must be an object with the texts nonce, ciphertext and tag"),
            QmError::Kind::type, QM_TRACE_HERE);
    }
    const EncryptedData data = EncryptedData::fromJson(*dataJson);

    SecureBytes usedKey;
    if (password) {
        if (!salt) {
            throw formatError(QCoreApplication::translate("BackupService",
                                                          "旧备份缺少加密盐，请在原设备恢复后重新导出备份"));
        }
        QCoro::Task<SecureBytes> deriving = EncryptionService::deriveKeyAsync(*password, *salt);
        usedKey = co_await deriving;
    } else {
        usedKey = std::move(key);
    }

    // Opening and parsing the whole vault document takes long for a large
    // vault: on a worker, with its own copies.
    auto openingKey = std::make_shared<SecureBytes>(std::move(usedKey));
    const bool withPassword = password.has_value();
    const bool hasSalt = salt.has_value();
    const Json* recorded = present(document, "checksum");
    // Copied so that the worker does not depend on document. Without a recorded checksum it is a
    // JSON null, which openPayload takes as nothing to compare.
    const Json checksum = recorded ? *recorded : Json();
    std::function<Json()> open = [data, openingKey, withPassword, hasSalt, checksum] {
        return openPayload(data, *openingKey, withPassword, hasSalt, checksum);
    };
    QCoro::Task<Json> opening = runOnWorker<Json>(std::move(open));
    // Errors raised by openPayload on the worker, BackupPasswordRequired among them, reach the
    // caller through this wait.
    Json payload = co_await opening;
    // The key may be moved out only now: doing so before the wait would leave the worker with an
    // emptied key.
    co_return DecryptedBackup{std::move(payload), std::move(*openingKey)};
}

// Uses up the backup: payload and key both move into the merge, which needs the old key because
// the passwords inside the payload are still sealed with it.
QCoro::Task<ImportResult> BackupService::importDecryptedBackup(DecryptedBackup backup, SecureBytes newKey) {
    QCoro::Task<ImportResult> merging =
        vaultdocument::importData(_storage, std::move(backup.payload), std::move(backup.backupKey), std::move(newKey));
    ImportResult result = co_await merging;
    co_return result;
}

}  // namespace qm
