/*
 * Builds log entries and gives their text and JSON forms. The four named factories stamp an entry
 * with the current time and pass it to the constructor, which takes any time. toJson and format
 * both name the level through logLevelLabel, so a change to a label shows in both.
 */
#include "core/logging/LogEntry.h"
#include <nlohmann/json.hpp>

namespace qm {

QString logLevelLabel(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return QStringLiteral("DEBUG");
        case LogLevel::info:
            return QStringLiteral("INFO");
        case LogLevel::warning:
            return QStringLiteral("WARNING");
        case LogLevel::error:
            return QStringLiteral("ERROR");
    }
    // Reached only by a value outside the enum.
    return {};
}

int logLevelSeverity(LogLevel level) {
    // Severity is the place in the enum: debug is 0 and error is 3.
    return static_cast<int>(level);
}

QString logLevelText(LogLevel level) {
    // Indexed by the enum's number, so the names must keep the enum's order; a level added without
    // a name here would read past the array.
    static const char* names[] = {"debug", "info", "warning", "error"};
    return QStringLiteral("LogLevel.") + QLatin1String(names[static_cast<int>(level)]);
}

QString logTypeText(LogType type) {
    // Follows the order of LogType in the same way.
    static const char* names[] = {"all", "system", "user"};
    return QStringLiteral("LogType.") + QLatin1String(names[static_cast<int>(type)]);
}

LogEntry::LogEntry(QString message, LogLevel level, Timestamp timestamp, QString source)
    : _message(std::move(message)),
      _level(level),
      _timestamp(std::move(timestamp)),
      _source(std::move(source)) {}

LogEntry LogEntry::debug(const QString& message, const QString& source) {
    return LogEntry(message, LogLevel::debug, Timestamp::now(), source);
}
LogEntry LogEntry::info(const QString& message, const QString& source) {
    return LogEntry(message, LogLevel::info, Timestamp::now(), source);
}
LogEntry LogEntry::warning(const QString& message, const QString& source) {
    return LogEntry(message, LogLevel::warning, Timestamp::now(), source);
}
LogEntry LogEntry::error(const QString& message, const QString& source) {
    return LogEntry(message, LogLevel::error, Timestamp::now(), source);
}

nlohmann::ordered_json LogEntry::toJson() const {
    nlohmann::ordered_json json;
    // ordered_json keeps the keys in the order they are set here.
    json["message"] = _message.toStdString();
    json["level"] = logLevelLabel(_level).toStdString();
    json["timestamp"] = toTimeText(_timestamp).toStdString();
    json["source"] = _source.toStdString();
    return json;
}

QString LogEntry::format() const {
    // Seven is the length of "WARNING", the longest label, so the brackets line up: "INFO" is
    // padded with three spaces.
    return _timestamp.dateTime.toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') +
           logLevelLabel(_level).leftJustified(7, QLatin1Char(' ')) + QStringLiteral(" [") + _source +
           QStringLiteral("] ") + _message;
}

}  // namespace qm
