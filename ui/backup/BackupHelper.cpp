/*
 * Wraps the export and import flows in dialogs, a progress window and notices. Both entry points
 * first refuse to run while there is no master key, then await one step at a time. The screen may
 * be destroyed during any of those waits, so it is held through a QPointer and checked again
 * before further UI is opened over it. A flow's result comes back as an outcome that is turned
 * into a notice or, for a finished export, a dialog with the path.
 */
#include "ui/backup/BackupHelper.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/backup/BackupService.h"
#include "state/registry/Providers.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/backup/ExportSuccessDialog.h"
#include "ui/backup/ImportConfirmDialog.h"
#include "ui/backup/ProgressDialog.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Mounted.h"
#include "ui/widgets/FilePicker.h"

namespace qm {

namespace {

bool isLocked(Registry& registry) {
    return !registry.read(authServiceProvider)->masterKey().has_value();
}

// Returns at once with the window on screen; the caller keeps the pointer and must hand it to
// closeProgress().
ProgressDialog* openProgress(QWidget* screen, const QString& text) {
    // Not through the seam: nobody answers it, the flow closes it.
    auto* dialog = new ProgressDialog(text, screen->window());
    // Narrows the application-wide modality set by the dialog's constructor to the parent window.
    // It has to come before show(), because changing it on a visible window has no effect.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    return dialog;
}

// Does nothing when the dialog already died with its parent window. Clearing the pointer makes a
// second call harmless.
void closeProgress(QPointer<ProgressDialog>& dialog) {
    if (dialog) {
        dialog->finish();
        dialog->deleteLater();
    }
    dialog = nullptr;
}

// A task that finishes immediately without a password, so both branches of the prompt lambda
// return the same type.
QCoro::Task<std::optional<QString>> noAnswer() {
    co_return std::nullopt;
}

}  // namespace

NoticeKind BackupHelper::noticeKindOf(FlowNotice::Tone tone) {
    switch (tone) {
        case FlowNotice::Tone::success:
            return NoticeKind::success;
        case FlowNotice::Tone::warning:
            return NoticeKind::hint;
        case FlowNotice::Tone::failure:
            return NoticeKind::failure;
        case FlowNotice::Tone::plain:
            break;
    }
    // Reached by the plain tone, and by any value outside the named ones.
    return NoticeKind::info;
}

void BackupHelper::showOutcome(QWidget* screen, const FlowOutcome& outcome) {
    if (outcome.notice && isMounted(screen)) {
        NoticeOverlay::show(screen, outcome.notice->text, noticeKindOf(outcome.notice->tone));
    }
}

// The prompt may be called long after it was made, so it captures a QPointer and checks the screen
// at each call, not here.
PasswordPrompt BackupHelper::passwordPrompt(QWidget* screen) {
    QPointer<QWidget> guard(screen);
    return [guard](PasswordCheck check) {
        if (!isMounted(guard)) {
            return noAnswer();  // the screen is gone: ask nothing
        }
        return showMasterPasswordDialog(
            guard, QCoreApplication::translate("BackupHelper", "请输入导出此备份时使用的密码"),
            std::move(check), QCoreApplication::translate("BackupHelper", "输入备份密码"));
    };
}

std::unique_ptr<BackupService> BackupHelper::makeBackupService(Registry& registry) {
    return std::make_unique<BackupService>(*registry.read(storageServiceProvider),
                                           *registry.read(authServiceProvider),
                                           *registry.read(foldersProvider));
}

QCoro::Task<> BackupHelper::exportBackup(QWidget* screen, Registry& registry) {
    QPointer<QWidget> guard(screen);
    if (isLocked(registry)) {
        NoticeOverlay::show(screen, QCoreApplication::translate("BackupHelper", lockedMessage));
        co_return;
    }
    QPointer<ProgressDialog> progress =
        openProgress(screen, QCoreApplication::translate("BackupHelper", "正在导出备份..."));
    BackupFlows flows(registry);
    const FlowOutcome outcome = co_await flows.exportBackup();
    // Closed before the mounted check, so the progress goes away on every path that follows.
    closeProgress(progress);
    if (!isMounted(guard)) {
        co_return;
    }
    if (!outcome.done()) {
        showOutcome(guard, outcome);
        co_return;
    }
    co_await DialogSeam::exec(new ExportSuccessDialog(outcome.path, guard->window()));
}

QCoro::Task<> BackupHelper::importBackup(QWidget* screen, Registry& registry) {
    QPointer<QWidget> guard(screen);
    if (isLocked(registry)) {
        NoticeOverlay::show(screen, QCoreApplication::translate("BackupHelper", lockedMessage));
        co_return;
    }
    const QString title = QCoreApplication::translate("BackupHelper", "选择 Quillmere 备份文件");
    const QStringList filters{QStringLiteral("JSON (*.json)")};
    const QString name = QStringLiteral("qmBackupFileDialog");
    QCoro::Task<std::optional<QString>> picking = pickExistingFile(screen, title, filters, name);
    const std::optional<QString> file = co_await picking;
    if (!file || !isMounted(guard)) {
        co_return;
    }
    const auto backup = makeBackupService(registry);
    BackupService* service = backup.get();
    ImportConfirmDialog::InfoLoader loader = [service](QString path) {
        return service->getBackupInfo(std::move(path));
    };
    // Nothing has been merged yet: any answer but Accepted ends the flow here.
    const int answer = co_await DialogSeam::exec(new ImportConfirmDialog(*file, loader, guard->window()));
    if (answer != QDialog::Accepted || !isMounted(guard)) {
        co_return;
    }
    // The password dialog, when one is needed, opens above the progress.
    QPointer<ProgressDialog> progress =
        openProgress(guard, QCoreApplication::translate("BackupHelper", "正在导入备份..."));
    BackupFlows flows(registry);
    // The flow calls the prompt itself if it needs a password, so no password is asked for up
    // front.
    QCoro::Task<FlowOutcome> importing = flows.importFile(*file, passwordPrompt(guard));
    const FlowOutcome outcome = co_await importing;
    closeProgress(progress);
    showOutcome(guard, outcome);
}

}  // namespace qm
