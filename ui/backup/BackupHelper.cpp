#include "ui/backup/BackupHelper.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "common/QmError.h"
#include "core/backup/BackupService.h"
#include "core/backup/JsonText.h"
#include "state/CredentialStoreProvider.h"
#include "state/FoldersProvider.h"
#include "state/Providers.h"
#include "ui/app/DialogSeam.h"
#include "ui/app/Mounted.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/backup/ExportSuccessDialog.h"
#include "ui/backup/ImportConfirmDialog.h"
#include "ui/backup/ProgressDialog.h"

namespace qm {

namespace {

std::optional<SecureBytes> currentKey(Registry& registry) {
    return registry.read(authServiceProvider)->masterKeyCopy();
}

ProgressDialog* openProgress(QWidget* screen, const QString& text) {
    // Not through the seam: nobody answers it, the flow closes it.
    auto* dialog = new ProgressDialog(text, screen->window());
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}

void closeProgress(QPointer<ProgressDialog>& dialog) {
    if (dialog) {
        dialog->finish();
        dialog->deleteLater();
    }
    dialog = nullptr;
}

// The platform's file-open dialog, through the seam so tests can answer it.
QCoro::Task<std::optional<QString>> pickBackupFile(QWidget* screen) {
    auto* dialog = new QFileDialog(screen->window(), QStringLiteral("选择 Quillmere 备份文件"));
    dialog->setObjectName(QStringLiteral("qmBackupFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("JSON (*.json)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await DialogSeam::exec(dialog);
    if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty()) {
        co_return std::nullopt;
    }
    const QString file = guard->selectedFiles().constFirst();
    if (file.isEmpty()) {
        co_return std::nullopt;
    }
    co_return file;
}

struct ParsedDocument {
    nlohmann::ordered_json document;
    std::exception_ptr error;
};

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw QmError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
    }
    return file.readAll();
}

// One try of the backup password prompt: yes keeps what it opened.
QCoro::Task<bool> tryBackupPassword(BackupService& backup, std::shared_ptr<nlohmann::ordered_json> document,
                                    std::shared_ptr<SecureBytes> key, QString password,
                                    std::shared_ptr<std::optional<DecryptedBackup>> kept) {
    bool opened = false;
    try {
        DecryptedBackup result = co_await backup.decryptBackup(*document, key->clone(), std::move(password));
        kept->emplace(std::move(result));
        opened = true;
    } catch (const std::exception&) {
        opened = false;  // any failure is a wrong password to the prompt
    }
    co_return opened;
}

}  // namespace

QCoro::Task<nlohmann::ordered_json> BackupHelper::parseJsonObject(QByteArray text, QString notAnObject) {
    // A large vault takes long enough to parse to stall the window.
    auto parsed = std::make_shared<ParsedDocument>();
    auto bytes = std::make_shared<const QByteArray>(std::move(text));
    co_await QtConcurrent::run([parsed, bytes] {
        try {
            parsed->document = jsontext::parse(*bytes);
        } catch (...) {
            parsed->error = std::current_exception();
        }
    });
    if (parsed->error) {
        std::rethrow_exception(parsed->error);
    }
    if (!parsed->document.is_object()) {
        throw QmError::type(notAnObject);
    }
    co_return std::move(parsed->document);
}

std::unique_ptr<BackupService> BackupHelper::makeBackupService(Registry& registry) {
    return std::make_unique<BackupService>(*registry.read(storageServiceProvider),
                                           *registry.read(credentialStoreProvider),
                                           *registry.read(foldersProvider));
}

NoticeKind BackupHelper::noticeKindFor(const ImportResult& result) {
    if (result.success) {
        return NoticeKind::success;
    }
    return result.importedAny() ? NoticeKind::hint : NoticeKind::failure;
}

QCoro::Task<bool> BackupHelper::reloadLists(QWidget* screen, Registry& registry) {
    QPointer<QWidget> guard(screen);
    auto entries = registry.read(passwordEntriesProvider);
    auto groups = registry.read(passwordGroupsProvider);
    auto totp = registry.read(totpEntriesProvider);
    co_await entries->loadEntries();
    if (!isMounted(guard)) {
        co_return false;
    }
    co_await groups->loadGroups();
    if (!isMounted(guard)) {
        co_return false;
    }
    co_await totp->loadEntries();
    co_return isMounted(guard);
}

QCoro::Task<> BackupHelper::exportBackup(QWidget* screen, Registry& registry) {
    QPointer<QWidget> guard(screen);
    const std::optional<SecureBytes> key = currentKey(registry);
    if (!key) {
        NoticeOverlay::show(screen, QString::fromUtf8(lockedMessage));
        co_return;
    }
    if (!isMounted(guard)) {
        co_return;
    }
    QPointer<ProgressDialog> progress = openProgress(screen, QStringLiteral("正在导出备份..."));
    std::optional<QString> failure;
    QString path;
    try {
        const auto backup = makeBackupService(registry);
        path = co_await backup->exportEncryptedBackup(key->clone());
        co_await backup->cleanupOldBackups();
    } catch (const std::exception& error) {
        failure = QStringLiteral("导出失败: ") + errorDisplayText(error);
    }
    if (!isMounted(guard)) {
        closeProgress(progress);
        co_return;
    }
    closeProgress(progress);
    if (failure) {
        NoticeOverlay::show(guard, *failure, NoticeKind::failure);
        co_return;
    }
    co_await DialogSeam::exec(new ExportSuccessDialog(path, guard->window()));
}

QCoro::Task<std::optional<DecryptedBackup>> BackupHelper::decryptWithPasswordPrompt(
    QWidget* screen, BackupService& backup, nlohmann::ordered_json document, SecureBytes key) {
    QPointer<QWidget> guard(screen);
    bool needsPassword = false;
    std::optional<DecryptedBackup> opened;
    try {
        opened = co_await backup.decryptBackup(document, key.clone());
    } catch (const BackupPasswordRequired&) {
        needsPassword = true;  // exported elsewhere: its own password opens it
    }
    if (!needsPassword) {
        co_return opened;
    }
    if (!isMounted(guard)) {
        co_return std::nullopt;
    }
    // The check keeps what the accepted password opened, so it is not opened twice.
    auto kept = std::make_shared<std::optional<DecryptedBackup>>();
    auto sharedKey = std::make_shared<SecureBytes>(std::move(key));
    auto sharedDocument = std::make_shared<nlohmann::ordered_json>(std::move(document));
    BackupService* service = &backup;
    MasterPasswordDialog::Check check = [kept, sharedKey, sharedDocument, service](QString password) {
        return tryBackupPassword(*service, sharedDocument, sharedKey, std::move(password), kept);
    };
    const std::optional<QString> accepted = co_await showMasterPasswordDialog(
        guard, QStringLiteral("请输入导出此备份时使用的密码"), check, QStringLiteral("输入备份密码"));
    if (!accepted || !kept->has_value()) {
        co_return std::nullopt;
    }
    co_return std::move(**kept);
}

QCoro::Task<> BackupHelper::importBackup(QWidget* screen, Registry& registry) {
    QPointer<QWidget> guard(screen);
    if (!currentKey(registry)) {
        NoticeOverlay::show(screen, QString::fromUtf8(lockedMessage));
        co_return;
    }
    QPointer<ProgressDialog> progress;
    std::optional<QString> failure;
    try {
        const std::optional<QString> file = co_await pickBackupFile(screen);
        if (!file || !isMounted(guard)) {
            co_return;
        }
        const auto backup = makeBackupService(registry);
        BackupService* service = backup.get();
        ImportConfirmDialog::InfoLoader loader = [service](QString path) {
            return service->getBackupInfo(std::move(path));
        };
        auto* confirm = new ImportConfirmDialog(*file, loader, guard->window());
        const int answer = co_await DialogSeam::exec(confirm);
        if (answer != QDialog::Accepted || !isMounted(guard)) {
            co_return;
        }
        QByteArray text = readWholeFile(*file);
        const QString notAnObject = QStringLiteral("备份文件不是 JSON 对象");
        const nlohmann::ordered_json document = co_await parseJsonObject(std::move(text), notAnObject);
        std::optional<SecureBytes> key = currentKey(registry);
        if (!key) {
            throw QmError::state(QString::fromUtf8(lockedMessage));
        }
        std::optional<DecryptedBackup> opened =
            co_await decryptWithPasswordPrompt(guard, *backup, document, std::move(*key));
        if (!opened || !isMounted(guard)) {
            co_return;
        }
        key = currentKey(registry);
        if (!key) {
            throw QmError::state(QString::fromUtf8(lockedMessage));
        }
        progress = openProgress(guard, QStringLiteral("正在导入备份..."));
        const ImportResult result =
            co_await backup->importDecryptedBackup(std::move(*opened), std::move(*key));
        if (!isMounted(guard)) {
            closeProgress(progress);
            co_return;
        }
        closeProgress(progress);
        if (result.success || result.importedAny()) {
            const bool stillShown = co_await reloadLists(guard, registry);
            if (!stillShown) {
                co_return;
            }
        }
        NoticeOverlay::show(guard, result.displayText(), noticeKindFor(result));
    } catch (const std::exception& error) {
        failure = QStringLiteral("导入失败: ") + errorDisplayText(error);
    }
    closeProgress(progress);
    if (failure && isMounted(guard)) {
        NoticeOverlay::show(guard, *failure, NoticeKind::failure);
    }
}

}  // namespace qm
