/*
 * Runs the unencrypted export as one coroutine: verify the master password, choose a format under
 * a warning, pick a new file, write it and report. Leaving one of the dialogs ends the export
 * quietly, while a missing key or a failed write shows a notice. The registry is held by reference
 * across all the waits, so it must outlive the coroutine.
 */
#include "ui/imports/PlainExportHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include "common/QmError.h"
#include "core/import/PlainExport.h"
#include "core/security/AuthService.h"
#include "platform/Folders.h"
#include "state/imports/PlainExportFlow.h"
#include "state/registry/Providers.h"
#include "ui/auth/PasswordVerification.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/imports/ForeignFormatDialog.h"
#include "ui/widgets/FilePicker.h"

namespace qm {

namespace {

// Keeps the order of the full list and drops the formats that cannot be written, so the dialog
// offers no choice that would fail later for that reason.
std::vector<ForeignFormat> writableFormats() {
    std::vector<ForeignFormat> formats;
    for (const ForeignFormat format : foreignFormat::all()) {
        if (canWritePlainExport(format)) {
            formats.push_back(format);
        }
    }
    return formats;
}

}  // namespace

QCoro::Task<> PlainExportHelper::exportToOtherApp(QWidget* screen, Registry& registry) {
    QPointer<QWidget> guard(screen);
    const QString title = QCoreApplication::translate("PlainExportHelper", "导出到其他应用");
    QCoro::Task<bool> verifying = requestMasterPasswordVerification(screen, registry, title);
    const bool verified = co_await verifying;
    if (!verified || !isMounted(guard)) {
        co_return;
    }
    QPointer<ForeignFormatDialog> choice =
        new ForeignFormatDialog(title, plainExportWarning(), writableFormats(), true, guard->window());
    const int answer = co_await DialogSeam::exec(choice);
    // The dialog belongs to the window and may be deleted while open, so it is tested before its
    // format is read.
    if (answer != QDialog::Accepted || !choice || !isMounted(guard)) {
        co_return;
    }
    // Copied out before the next wait, after which the dialog may no longer exist.
    const ForeignFormat format = choice->format();
    // Only this format gets a CSV name and filter; all the others are offered as JSON.
    const bool csv = format == ForeignFormat::keepassxcCsv;
    const QString suggested =
        QDir(registry.read(foldersProvider)->documents())
            .filePath(csv ? QStringLiteral("quillmere-export.csv") : QStringLiteral("quillmere-export.json"));
    const QStringList filters{csv ? QCoreApplication::translate("PlainExportHelper", "CSV 文件 (*.csv)")
                                  : QCoreApplication::translate("PlainExportHelper", "JSON 文件 (*.json)")};
    QCoro::Task<std::optional<QString>> picking =
        pickNewFile(guard, QCoreApplication::translate("PlainExportHelper", "保存未加密的导出文件"), filters,
                    QStringLiteral("qmPlainExportFileDialog"), suggested);
    const std::optional<QString> path = co_await picking;
    if (!path || !isMounted(guard)) {
        co_return;
    }
    // The shared pointer keeps the storage alive while the write below is suspended.
    std::shared_ptr<StorageService> storage = registry.read(storageServiceProvider);
    // Fetched only after the last dialog: no copy of the key is held while the dialogs are open,
    // and a vault locked in the meantime is noticed here.
    std::optional<SecureBytes> key = registry.read(authServiceProvider)->masterKeyCopy();
    if (!key) {
        NoticeOverlay::show(guard, QCoreApplication::translate("PlainExportHelper", "请先解锁 Quillmere"),
                            NoticeKind::failure);
        co_return;
    }
    QString written;
    QString failure;
    try {
        // The key is moved into the call, so it must not be used again below.
        QCoro::Task<QString> writing = exportForOtherApp(*storage, std::move(*key), *path, format);
        written = co_await writing;
    } catch (const std::exception& error) {
        // A non-empty text doubles as the sign of failure for the notice below.
        failure = QCoreApplication::translate("PlainExportHelper", "导出失败: ") + errorDisplayText(error);
    }
    // The screen may have gone during the write; the result then stays without a notice, even if
    // the file was written.
    if (!isMounted(guard)) {
        co_return;
    }
    if (!failure.isEmpty()) {
        NoticeOverlay::show(guard, failure, NoticeKind::failure);
    } else {
        NoticeOverlay::show(guard,
                            QCoreApplication::translate("PlainExportHelper", "已导出（未加密）: ") + written,
                            NoticeKind::success);
    }
}

}  // namespace qm
