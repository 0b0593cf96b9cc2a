#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qm {

// Where file dialogs start: the Downloads folder (where exports go and files
// usually arrive), else the documents folder, else home.
QString fileDialogStartFolder();

// The platform's file-open dialog over parent's window, shown through the
// dialog seam so tests can answer it. The chosen existing file, or nothing
// when the person cancelled.
QCoro::Task<std::optional<QString>> pickExistingFile(QWidget* parent, QString title, QStringList nameFilters,
                                                     QString objectName);
// The save dialog for a new file, suggesting suggestedName; it does not ask
// about replacing a file (whoever writes refuses to).
QCoro::Task<std::optional<QString>> pickNewFile(QWidget* parent, QString title, QStringList nameFilters,
                                                QString objectName, QString suggestedName);

}  // namespace qm
