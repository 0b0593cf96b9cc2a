#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/backup/BackupInfo.h"
#include "core/backup/BackupPasswordRequired.h"
#include "core/backup/DecryptedBackup.h"
#include "core/storage/ImportResult.h"
#include "crypto/SecureBytes.h"

namespace qm {

class AuthService;
class Folders;
class StorageService;

// The encrypted backup document: the whole vault as one JSON object whose
// content is sealed with a key derived from a password and the recorded
// salt, so whoever knows the password can open it on any installation. The
// same document is the sync payload.
//
// A light object made for one operation; the storage service, master
// password service and folders must outlive the tasks it starts.
class BackupService {
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* documentVersion = "1.0";
    static constexpr const char* formatName = "quillmere-encrypted";
    static constexpr const char* kdfName = "PBKDF2-HMAC-SHA256";
    static constexpr int kdfIterations = 100000;
    static constexpr int kdfKeyLength = 32;
    static constexpr const char* fileNamePrefix = "quillmere_backup_";
    static constexpr int backupsKept = 5;
    static constexpr const char* safetyFolderName = "safety_backups";
    static constexpr const char* safetyFileNamePrefix = "quillmere_safety_";
    static constexpr int safetyBackupsKept = 10;

    // auth: where the vault's master salt is read (AuthService::masterSaltHex).
    BackupService(StorageService& storage, AuthService& auth, const Folders& folders);

    // The vault as a backup document sealed with key. salt: the salt text to
    // record (default: the vault's master salt). sourceKey: the key the
    // stored passwords are encrypted with (default: key); each is sealed
    // again with key inside the payload.
    QCoro::Task<Json> createEncryptedBackup(SecureBytes key, std::optional<QString> salt = std::nullopt,
                                            std::optional<SecureBytes> sourceKey = std::nullopt);
    // Writes a backup of the vault under the master key and salt to a new
    // file in the backup directory, whole or not at all; returns its path.
    QCoro::Task<QString> exportEncryptedBackup(SecureBytes key);
    // Before an import or a sync download changes the vault: a backup of it
    // under the master key, as an export, in "<data directory>/safety_backups/"
    // as "quillmere_safety_<yyyyMMdd_HHmmss>.json"; the newest ten there are
    // kept. Logs and returns its path; raises when it cannot be written (the
    // change must not go ahead then).
    QCoro::Task<QString> writeSafetyBackup(SecureBytes key);
    QString safetyBackupDirectory() const;
    // Keeps the five most recently modified backup files; never raises.
    QCoro::Task<> cleanupOldBackups();
    // Nothing when the file cannot be read as a backup document.
    QCoro::Task<std::optional<BackupInfo>> getBackupInfo(QString file);
    // Checks and opens a parsed backup document with key, or with the key
    // derived from password and the recorded salt. Raises
    // BackupPasswordRequired when key fails on a document with a salt.
    QCoro::Task<DecryptedBackup> decryptBackup(Json document, SecureBytes key,
                                               std::optional<QString> password = std::nullopt);
    // Merges the decrypted vault into storage, sealing its passwords with newKey.
    QCoro::Task<ImportResult> importDecryptedBackup(DecryptedBackup backup, SecureBytes newKey);

    // 32 hex digits (either case) to 16 bytes; format error otherwise.
    static QByteArray parseSalt(const QString& text);
    // SHA-256 of the UTF-8 bytes, 64 lower-case hex digits.
    static QString calculateChecksum(const QString& text);
    static QString calculateChecksum(const QByteArray& utf8);
    // Downloads folder, or documents folder where there is none.
    QString backupDirectory() const;
    // "quillmere_backup_" + local time text with ":" as "-" + ".json".
    static QString backupFileName(const QString& timeText);

private:
    // Whole file or nothing, owner-only.
    static void writeBackupFile(const QString& path, const Json& document);
    // writeBackupFile on a worker thread.
    static QCoro::Task<> writeBackupFileOnWorker(QString path, Json document);

    StorageService& _storage;
    AuthService& _auth;
    const Folders& _folders;
};

}  // namespace qm
