#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qm {

// The platform's file-open dialog over parent's window, shown through the
// dialog seam so tests can answer it. The chosen existing file, or nothing
// when the person cancelled.
QCoro::Task<std::optional<QString>> pickExistingFile(QWidget* parent, QString title, QStringList nameFilters,
                                                     QString objectName);

}  // namespace qm
