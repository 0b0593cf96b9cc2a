/*
 * Runs an import in two steps that a window calls in turn: preview turns a file into a plan, or
 * into a failure text, and apply stores that plan. Both need the vault unlocked and take their own
 * copy of the master key, so the vault may lock and unlock between them. In apply the safety
 * backup must finish before storing begins, and its path is kept so that a later failure can name
 * it. Errors caught on the way become text for the caller.
 */
#include "state/imports/ForeignImportFlow.h"

#include <QCoreApplication>
#include <QFile>

#include "common/QmError.h"
#include "core/backup/BackupService.h"
#include "core/import/ForeignExport.h"
#include "core/security/AuthService.h"
#include "state/registry/Providers.h"
#include "state/shell/VaultLists.h"

namespace qm {

namespace {

// Only marked for translation here; preview and apply look the text up when they need it, so it
// follows the language in use then.
const char* const lockedText = QT_TRANSLATE_NOOP("ForeignImportFlow", "请先解锁 Quillmere");

}  // namespace

ForeignImportFlow::ForeignImportFlow(Registry& registry)
    : _registry(registry),
      _storage(registry.read(storageServiceProvider)),
      _auth(registry.read(authServiceProvider)),
      _folders(registry.read(foldersProvider)) {}

QCoro::Task<ForeignImportPreview> ForeignImportFlow::preview(QString path,
                                                             std::optional<ForeignFormat> format) {
    ForeignImportPreview result;
    if (!_auth->masterKey()) {
        result.failure = QCoreApplication::translate("ForeignImportFlow", lockedText);
        co_return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure =
            QCoreApplication::translate("ForeignImportFlow", "无法读取文件: ") + file.errorString();
        co_return result;
    }
    ForeignExport source;
    try {
        source = readForeignExport(file, format);
    } catch (const QmError& error) {
        // The reader's error is recognised by its translated text, so the context and constant
        // must stay the ones that message is built from. With a format given the flag stays false,
        // as naming one again would not help.
        result.unrecognised =
            !format && error.message() == QCoreApplication::translate("ForeignExport", kUnknownExportMessage);
        result.failure = QCoreApplication::translate("ForeignImportFlow", "导入失败: ") + error.message();
    }
    file.close();
    // Each failure text starts with a fixed prefix, so an empty one means the file was read.
    if (!result.failure.isEmpty()) {
        co_return result;
    }
    try {
        const std::vector<PasswordEntry> entries = co_await _storage->getPasswordEntries();
        const std::vector<PasswordGroup> groups = co_await _storage->getGroups();
        const std::vector<TotpEntry> totp = co_await _storage->getTotpEntries();
        // Stored secrets are compared with the file's: the vault may have locked meanwhile.
        const std::optional<SecureBytes> key = _auth->masterKeyCopy();
        if (!key) {
            result.failure = QCoreApplication::translate("ForeignImportFlow", lockedText);
            co_return result;
        }
        result.plan = planForeignImport(std::move(source), entries, groups, totp, *key);
    } catch (const std::exception& error) {
        result.failure =
            QCoreApplication::translate("ForeignImportFlow", "导入失败: ") + errorDisplayText(error);
    }
    co_return result;
}

FlowNotice ForeignImportFlow::noticeOf(const ForeignImportOutcome& outcome) {
    const bool added = outcome.passwords + outcome.totpEntries > 0;
    // No failures gives success even when nothing was added, as with a file of duplicates. With 2
    // failures, 1 added password gives warning and 0 added gives failure.
    const FlowNotice::Tone tone = outcome.failed == 0 ? FlowNotice::Tone::success
                                  : added             ? FlowNotice::Tone::warning
                                                      : FlowNotice::Tone::failure;
    return FlowNotice{tone, outcome.summary()};
}

QCoro::Task<FlowOutcome> ForeignImportFlow::apply(ForeignImportPlan plan) {
    std::optional<SecureBytes> key = _auth->masterKeyCopy();
    if (!key) {
        co_return FlowOutcome::failed(QCoreApplication::translate("ForeignImportFlow", lockedText),
                                      FlowNotice::Tone::plain);
    }
    std::optional<ForeignImportOutcome> stored;
    QString failure;
    try {
        // The backup gets a clone because the key itself is moved into the storing task below.
        // QCoro tasks start running when called, so the storing task must not be created until
        // this one has been awaited.
        QCoro::Task<> safety = _beforeStore(key->clone());
        co_await safety;
        QCoro::Task<ForeignImportOutcome> storing =
            applyForeignImport(std::move(plan), *_storage, std::move(*key));
        stored = co_await storing;
    } catch (const std::exception& error) {
        failure = QCoreApplication::translate("ForeignImportFlow", "导入失败: ") + errorDisplayText(error);
        if (_safetyBackupPath) {
            // The argument fills the hint alone, so a percent sign in the error text before it is
            // left as it is.
            failure += QCoreApplication::translate("ForeignImportFlow", "（导入前的数据已备份到 %1）")
                           .arg(*_safetyBackupPath);
        }
    }
    if (!stored) {
        co_return FlowOutcome::failed(failure);
    }
    // Runs outside the try block, so an error while reloading is not reported as a failed import.
    if (stored->passwords + stored->totpEntries > 0) {
        co_await reloadVaultLists(_registry);
    }
    FlowOutcome outcome;
    outcome.notice = noticeOf(*stored);
    co_return outcome;
}

QCoro::Task<> ForeignImportFlow::_beforeStore(SecureBytes key) {
    // The vault as it is now, so an import can be undone. A safety backup
    // that cannot be written stops the import.
    BackupService backup(*_storage, *_auth, *_folders);
    // The task works on the local backup object, which therefore has to live until the await is
    // done.
    QCoro::Task<QString> writing = backup.writeSafetyBackup(std::move(key));
    _safetyBackupPath = co_await writing;
}

}  // namespace qm
