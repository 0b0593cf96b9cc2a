#include "ui/widgets/FilePicker.h"

#include <QFileDialog>
#include <QPointer>

#include "ui/foundation/DialogSeam.h"

namespace qm {

QCoro::Task<std::optional<QString>> pickExistingFile(QWidget* parent, QString title, QStringList nameFilters,
                                                     QString objectName) {
    auto* dialog = new QFileDialog(parent->window(), title);
    dialog->setObjectName(objectName);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters);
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

}  // namespace qm
