/*
 * Declares the entry that the log stores and hands out, with its levels and their text forms. An
 * entry gets its four values on construction and offers only const access afterwards. LogSnapshot
 * is a list of such entries, as passed to listeners.
 */
#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include "common/TimeText.h"

namespace qm {

// The order carries meaning: the numbers 0 to 3 are used as severity and as index into the arrays
// of names and counts.
enum class LogLevel { debug, info, warning, error };

// "DEBUG", "INFO", "WARNING", "ERROR".
QString logLevelLabel(LogLevel level);
int logLevelSeverity(LogLevel level);
// "LogLevel.debug", ...
QString logLevelText(LogLevel level);

// The order must match the name array in logTypeText.
enum class LogType { all, system, user };
QString logTypeText(LogType type);

// One immutable entry of the operation log.
class LogEntry {
public:
    LogEntry(QString message, LogLevel level, Timestamp timestamp, QString source);

    static LogEntry debug(const QString& message, const QString& source);
    static LogEntry info(const QString& message, const QString& source);
    static LogEntry warning(const QString& message, const QString& source);
    static LogEntry error(const QString& message, const QString& source);

    // The references returned here and below last only as long as the entry itself.
    const QString& message() const { return _message; }
    LogLevel level() const { return _level; }
    const Timestamp& timestamp() const { return _timestamp; }
    const QString& source() const { return _source; }

    nlohmann::ordered_json toJson() const;
    // "HH:MM:SS.mmm LABEL   [source] message"
    QString format() const;

private:
    QString _message;
    LogLevel _level;
    Timestamp _timestamp;
    QString _source;
};

using LogSnapshot = QList<LogEntry>;

}  // namespace qm
