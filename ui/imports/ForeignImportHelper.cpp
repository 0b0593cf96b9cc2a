/*
 * Runs the whole import as one coroutine: pick a file, read it into a preview, ask for the format
 * if it was not recognised, show the plan and store it once confirmed. Each wait returns to the
 * event loop, where the screen may be destroyed, so the guard is tested after every wait that
 * comes before storing.
 */
#include "ui/imports/ForeignImportHelper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include "state/imports/ForeignImportFlow.h"
#include "ui/backup/BackupHelper.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/imports/ForeignFormatDialog.h"
#include "ui/imports/ForeignImportPreviewDialog.h"
#include "ui/widgets/FilePicker.h"

namespace qm {

QCoro::Task<> ForeignImportHelper::importFromOtherApp(QWidget* screen, Registry& registry) {
    // Turns null when the widget is destroyed. After the first wait only the guard is used, not
    // the raw pointer.
    QPointer<QWidget> guard(screen);
    const QString title = QCoreApplication::translate("ForeignImportHelper", "选择其他应用的导出文件");
    const QStringList filters{
        QCoreApplication::translate("ForeignImportHelper", "导出文件 (*.csv *.json *.txt)"),
        QCoreApplication::translate("ForeignImportHelper", "所有文件 (*)")};
    const QString name = QStringLiteral("qmForeignExportFileDialog");
    QCoro::Task<std::optional<QString>> picking = pickExistingFile(screen, title, filters, name);
    const std::optional<QString> file = co_await picking;
    if (!file || !isMounted(guard)) {
        co_return;
    }
    // Lives in the coroutine's frame, so it is still there when its tasks resume.
    ForeignImportFlow flow(registry);
    QCoro::Task<ForeignImportPreview> reading = flow.preview(*file);
    ForeignImportPreview preview = co_await reading;
    if (!isMounted(guard)) {
        co_return;
    }
    if (preview.unrecognised) {
        // Not recognised: the person may know which app wrote it.
        QPointer<ForeignFormatDialog> choice = new ForeignFormatDialog(
            QCoreApplication::translate("ForeignImportHelper", "选择文件格式"),
            QCoreApplication::translate("ForeignImportHelper",
                                        "无法识别“%1”的格式。如果知道是哪个应用导出的，请选择它的格式：")
                .arg(QFileInfo(*file).fileName()),
            foreignFormat::all(), false, guard->window());
        const int chosen = co_await DialogSeam::exec(choice);
        if (!isMounted(guard)) {
            co_return;
        }
        // The dialog is a child of the window and can be deleted while it is open, hence the test
        // for null before format() is called. Giving up here shows why the first reading failed.
        if (chosen != QDialog::Accepted || !choice) {
            NoticeOverlay::show(guard, preview.failure, NoticeKind::failure);
            co_return;
        }
        // The second reading uses the chosen format and replaces the whole preview, so the check
        // for a plan below covers both readings.
        QCoro::Task<ForeignImportPreview> again = flow.preview(*file, choice->format());
        preview = co_await again;
        if (!isMounted(guard)) {
            co_return;
        }
    }
    if (!preview.plan) {
        NoticeOverlay::show(guard, preview.failure, NoticeKind::failure);
        co_return;
    }
    // The dialog copies what it shows while it is being built and keeps no reference to the plan,
    // which is why the plan can be moved away below.
    auto* dialog =
        new ForeignImportPreviewDialog(*preview.plan, QFileInfo(*file).fileName(), guard->window());
    const int answer = co_await DialogSeam::exec(dialog);
    if (answer != QDialog::Accepted || !isMounted(guard)) {
        co_return;
    }
    // The plan is handed over here; preview.plan must not be read afterwards.
    QCoro::Task<FlowOutcome> storing = flow.apply(std::move(*preview.plan));
    const FlowOutcome outcome = co_await storing;
    BackupHelper::showOutcome(guard, outcome);
}

}  // namespace qm
