/*
 * Asks the user for a file to open or a path to save to, as coroutines. Each picker configures a
 * dialog and hands it to one shared helper, which waits for the answer and turns a cancelled or
 * empty choice into nullopt. The caller gets only a path; no file is opened or created here.
 */
#include "ui/widgets/FilePicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include "ui/foundation/DialogSeam.h"

namespace qm {

namespace {

QCoro::Task<std::optional<QString>> pick(QFileDialog* dialog) {
    // The dialog can be destroyed during the wait, for instance together with its parent window,
    // so it is reached only through this guard afterwards.
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await DialogSeam::exec(dialog);
    // The order matters: the guard is tested before selectedFiles is called on it, and the list is
    // known to be non-empty before its first entry is taken.
    if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty()) {
        co_return std::nullopt;
    }
    const QString file = guard->selectedFiles().constFirst();
    if (file.isEmpty()) {
        co_return std::nullopt;
    }
    co_return file;
}

}  // namespace

QString fileDialogStartFolder() {
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // writableLocation may name a folder that does not exist, so that is checked before it is
        // used.
        if (!folder.isEmpty() && QDir(folder).exists()) {
            return folder;
        }
    }
    return QDir::homePath();
}

QCoro::Task<std::optional<QString>> pickExistingFile(QWidget* parent, QString title, QStringList nameFilters,
                                                     QString objectName) {
    // The parent must not be null and is used only here, before the wait. The strings are taken by
    // value, so the coroutine holds its own copies while suspended.
    auto* dialog = new QFileDialog(parent->window(), title);
    dialog->setObjectName(objectName);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(fileDialogStartFolder());
    dialog->setNameFilters(nameFilters);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QCoro::Task<std::optional<QString>> picking = pick(dialog);
    std::optional<QString> file = co_await picking;
    co_return file;
}

QCoro::Task<std::optional<QString>> pickNewFile(QWidget* parent, QString title, QStringList nameFilters,
                                                QString objectName, QString suggestedName) {
    auto* dialog = new QFileDialog(parent->window(), title);
    dialog->setObjectName(objectName);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(nameFilters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // The folder and the name apart: a whole path as the name would be read
    // as relative to the dialog's folder.
    dialog->setDirectory(QFileInfo(suggestedName).absolutePath());
    dialog->selectFile(QFileInfo(suggestedName).fileName());
    QCoro::Task<std::optional<QString>> picking = pick(dialog);
    std::optional<QString> file = co_await picking;
    co_return file;
}

}  // namespace qm
