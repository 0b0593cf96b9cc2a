#pragma once

#include <QDateTime>
#include <QString>

namespace qm {

class LogService;

enum class LogExportFormat { text, json };

// Writes the log to <directory>/quillmere_logs_<yyyyMMdd_HHmmss>.txt (the
// export text) or .json (an array of the entries' JSON form), readable by the
// owner only; a name already taken gets "_2", "_3", ... The directory is
// created when missing. Returns the file's path; raises a QmError when the
// file cannot be written (nothing partial is left behind).
QString exportLogFile(const LogService& log, LogExportFormat format, const QString& directory,
                      const QDateTime& now = QDateTime::currentDateTime());

}  // namespace qm
