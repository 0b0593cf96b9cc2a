#include "state/backup/BackupFlows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/QmError.h"
#include "common/ResolvedPath.h"
#include "common/WholeFile.h"
#include "core/async/WorkerTask.h"
#include "core/backup/BackupService.h"
#include "core/json/JsonText.h"
#include "core/security/AuthService.h"
#include "state/registry/Providers.h"
#include "state/shell/VaultLists.h"

namespace qm {

namespace {

const char* const lockedText = QT_TRANSLATE_NOOP("BackupFlows", "请先解锁 Quillmere");

// One password attempt at a backup; what opened it stays here for the flow.
struct Attempt {
    nlohmann::ordered_json document;
    SecureBytes key;
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<Folders> folders;
    std::optional<DecryptedBackup> opened;
};

QCoro::Task<bool> tryPassword(std::shared_ptr<Attempt> attempt, QString password) {
    BackupService backup(*attempt->storage, *attempt->auth, *attempt->folders);
    bool opened = false;
    try {
        QCoro::Task<DecryptedBackup> opening =
            backup.decryptBackup(attempt->document, attempt->key.clone(), password);
        attempt->opened = co_await opening;
        opened = true;
    } catch (const std::exception&) {
        opened = false;  // any failure is a wrong password to the person typing it
    }
    co_return opened;
}

// A file, or a link where one would be created (even one leading nowhere).
bool taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void refuseInsideDataDirectory(const QString& path, const QString& dataDirectory) {
    if (resolvedpath::isInside(path, dataDirectory)) {
        throw QmError(QCoreApplication::translate("BackupFlows", "不能把备份写入数据目录: ") + path);
    }
}

void refuseTaken(const QString& path) {
    throw QmError(QCoreApplication::translate("BackupFlows", "文件已存在，未覆盖: ") + path);
}

// The file a copy to target lands in: target, or inside it when it is a folder.
QString copyPath(const QString& written, const QString& target) {
    return QFileInfo(target).isDir() ? QDir(target).filePath(QFileInfo(written).fileName()) : target;
}

// Copies the written backup to target (a folder or a file name), owner-only;
// the copy's path. Without overwrite an existing file (or link) is refused,
// checked by the creation itself; with it the file is replaced whole or not
// at all, at the place a link leads to.
QString copyExport(const QString& written, const QString& target, bool overwrite,
                   const QString& dataDirectory) {
    const QString path = copyPath(written, target);
    if (resolvedpath::resolve(path) == resolvedpath::resolve(written)) {
        return written;
    }
    refuseInsideDataDirectory(path, dataDirectory);
    QFile source(written);
    if (!source.open(QIODevice::ReadOnly)) {
        throw QmError(QStringLiteral("Cannot read file \"%1\": %2").arg(written, source.errorString()));
    }
    const QByteArray bytes = source.readAll();
    // Replacing writes where a link leads (checked above), never over the link itself.
    const std::optional<QString> failure =
        overwrite ? wholefile::write(resolvedpath::resolve(path), bytes, wholefile::Existing::replace)
                  : wholefile::write(path, bytes, wholefile::Existing::refuse);
    if (failure) {
        if (!overwrite && taken(path)) {
            refuseTaken(path);
        }
        throw QmError(QStringLiteral("Cannot write file \"%1\": %2").arg(path, *failure));
    }
    return path;
}

// Text from a file or a server as a backup document object; what names it in the error.
nlohmann::ordered_json parseObject(const QByteArray& text, const QString& what) {
    nlohmann::ordered_json document = jsontext::parse(text);
    if (!document.is_object()) {
        throw QmError::format(what + QCoreApplication::translate("BackupFlows", "不是有效的 JSON 对象"));
    }
    return document;
}

nlohmann::ordered_json readObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw QmError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    }
    return parseObject(file.readAll(), QCoreApplication::translate("BackupFlows", "备份文件"));
}

}  // namespace

BackupFlows::BackupFlows(Registry& registry)
    : _registry(registry),
      _storage(registry.read(storageServiceProvider)),
      _auth(registry.read(authServiceProvider)),
      _folders(registry.read(foldersProvider)) {}

SecureBytes BackupFlows::_requireKey() const {
    std::optional<SecureBytes> key = _auth->masterKeyCopy();
    if (!key) {
        throw QmError::state(QCoreApplication::translate("BackupFlows", lockedText));
    }
    return std::move(*key);
}

QCoro::Task<FlowOutcome> BackupFlows::exportBackup(std::optional<QString> copyTo, bool overwrite) {
    std::optional<SecureBytes> key = _auth->masterKeyCopy();
    if (!key) {
        co_return FlowOutcome::failed(QCoreApplication::translate("BackupFlows", lockedText),
                                      FlowNotice::Tone::plain);
    }
    FlowOutcome outcome;
    try {
        _storage->ensureInitialized();
        const QString dataDirectory = _storage->dataDirectory();
        BackupService backup(*_storage, *_auth, *_folders);
        // Refused before anything is written: a backup must never land on
        // the vault's own files, nor replace a file nobody asked to replace.
        refuseInsideDataDirectory(backup.backupDirectory(), dataDirectory);
        if (copyTo) {
            refuseInsideDataDirectory(*copyTo, dataDirectory);
            if (!overwrite && !QFileInfo(*copyTo).isDir() && taken(*copyTo)) {
                refuseTaken(*copyTo);
            }
        }
        QCoro::Task<QString> exporting = backup.exportEncryptedBackup(std::move(*key));
        QString path = co_await exporting;
        QCoro::Task<> pruning = backup.cleanupOldBackups();
        co_await pruning;
        if (copyTo) {
            path = copyExport(path, *copyTo, overwrite, dataDirectory);
        }
        outcome.path = QFileInfo(path).absoluteFilePath();
        outcome.notice = FlowNotice{FlowNotice::Tone::success,
                                    QCoreApplication::translate("BackupFlows", "备份导出成功！")};
    } catch (const std::exception& error) {
        outcome = FlowOutcome::failed(QCoreApplication::translate("BackupFlows", "导出失败: ") +
                                      errorDisplayText(error));
    }
    co_return outcome;
}

QCoro::Task<BackupFlows::Json> BackupFlows::parseDocument(QByteArray text, QString what) {
    std::function<Json()> parse = [text, what] { return parseObject(text, what); };
    QCoro::Task<Json> parsing = runOnWorker<Json>(std::move(parse));
    Json document = co_await parsing;
    co_return document;
}

QCoro::Task<BackupFlows::Json> BackupFlows::readDocument(QString path) {
    std::function<Json()> read = [path] { return readObject(path); };
    QCoro::Task<Json> reading = runOnWorker<Json>(std::move(read));
    Json document = co_await reading;
    co_return document;
}

QCoro::Task<std::optional<DecryptedBackup>> BackupFlows::decryptWithPasswordPrompt(Json document,
                                                                                   SecureBytes key,
                                                                                   PasswordPrompt prompt) {
    auto attempt = std::make_shared<Attempt>();
    attempt->document = std::move(document);
    attempt->key = std::move(key);
    attempt->storage = _storage;
    attempt->auth = _auth;
    attempt->folders = _folders;
    bool needsPassword = false;
    try {
        BackupService backup(*_storage, *_auth, *_folders);
        QCoro::Task<DecryptedBackup> opening = backup.decryptBackup(attempt->document, attempt->key.clone());
        attempt->opened = co_await opening;
    } catch (const BackupPasswordRequired&) {
        needsPassword = true;  // made elsewhere: its own password opens it
    }
    if (needsPassword) {
        if (!prompt) {
            co_return std::nullopt;
        }
        const PasswordCheck check = [attempt](QString password) {
            return tryPassword(attempt, std::move(password));
        };
        QCoro::Task<std::optional<QString>> asking = prompt(check);
        const std::optional<QString> accepted = co_await asking;
        if (!accepted) {
            co_return std::nullopt;
        }
    }
    co_return std::move(attempt->opened);
}

QCoro::Task<std::optional<ImportResult>> BackupFlows::mergeDocument(Json document, PasswordPrompt prompt) {
    SecureBytes openingKey = _requireKey();
    QCoro::Task<std::optional<DecryptedBackup>> opening =
        decryptWithPasswordPrompt(std::move(document), std::move(openingKey), std::move(prompt));
    std::optional<DecryptedBackup> opened = co_await opening;
    if (!opened) {
        co_return std::nullopt;
    }
    SecureBytes key = _requireKey();
    co_await _beforeMerge();
    BackupService backup(*_storage, *_auth, *_folders);
    QCoro::Task<ImportResult> merging = backup.importDecryptedBackup(std::move(*opened), std::move(key));
    const ImportResult result = co_await merging;
    if (result.success || result.importedAny()) {
        co_await _reloadLists();
    }
    co_return result;
}

QCoro::Task<> BackupFlows::_beforeMerge() {
    // The vault as it is now, so a merge of an old document over newer edits
    // can be undone. A safety backup that cannot be written stops the merge.
    BackupService backup(*_storage, *_auth, *_folders);
    QCoro::Task<QString> writing = backup.writeSafetyBackup(_requireKey());
    _safetyBackupPath = co_await writing;
}

QString BackupFlows::withSafetyBackupNote(QString failure) const {
    if (_safetyBackupPath) {
        failure +=
            QCoreApplication::translate("BackupFlows", "（合并前的数据已备份到 %1）").arg(*_safetyBackupPath);
    }
    return failure;
}

QCoro::Task<> BackupFlows::_reloadLists() {
    co_await reloadVaultLists(_registry);
}

QCoro::Task<FlowOutcome> BackupFlows::importFile(QString path, PasswordPrompt prompt) {
    if (!_auth->masterKey()) {
        co_return FlowOutcome::failed(QCoreApplication::translate("BackupFlows", lockedText),
                                      FlowNotice::Tone::plain);
    }
    std::optional<ImportResult> result;
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> reading = readDocument(path);
        Json document = co_await reading;
        QCoro::Task<std::optional<ImportResult>> merging =
            mergeDocument(std::move(document), std::move(prompt));
        result = co_await merging;
    } catch (const std::exception& error) {
        failure = QCoreApplication::translate("BackupFlows", "导入失败: ") + errorDisplayText(error);
    }
    if (failure) {
        co_return FlowOutcome::failed(*failure);
    }
    if (!result) {
        co_return FlowOutcome::cancelled();
    }
    co_return FlowOutcome::importedWith(*result);
}

}  // namespace qm
