/*
 * Keeps the log entries in a list in memory and publishes the whole list after each change. The
 * short calls d, i, w and e build an entry and pass it to add, which appends, trims and then
 * publishes. Listeners receive the snapshots through queued connections, so they run from their
 * own event loop and not inside the logging call.
 */
#include "core/logging/LogService.h"

#include "common/QmError.h"

namespace qm {

LogService& LogService::instance() {
    // Never deleted, so code that runs during static destruction can still log.
    static LogService* _instance = new LogService();  // lives until the process ends
    return *_instance;
}

// Queued delivery stores the argument and needs its type registered, under the qualified name that
// the signal uses.
LogService::LogService() { qRegisterMetaType<LogSnapshot>("qm::LogSnapshot"); }

void LogService::d(const QString& message, const QString& source) { add(LogEntry::debug(message, source)); }
void LogService::i(const QString& message, const QString& source) { add(LogEntry::info(message, source)); }
void LogService::w(const QString& message, const QString& source) { add(LogEntry::warning(message, source)); }

void LogService::e(const QString& message, const QString& source, const std::optional<QString>& error,
                   const std::optional<QString>& stackTrace) {
    QString text = message;
    // Error and stack trace become further lines of the same message, so they count as one entry
    // and are dropped together.
    if (error) {
        text += QStringLiteral("\n错误: ") + *error;
    }
    if (stackTrace) {
        text += QStringLiteral("\n堆栈:\n") + *stackTrace;
    }
    add(LogEntry::error(text, source));
}

void LogService::e(const QString& message, const QString& source, const std::exception& error) {
    std::optional<QString> trace;
    // Only a QmError carries a trace; for other exceptions, or an empty trace, the stack section
    // is left out.
    if (auto* qmError = dynamic_cast<const QmError*>(&error); qmError && !qmError->trace().isEmpty()) {
        trace = qmError->trace();
    }
    e(message, source, errorDisplayText(error), trace);
}

void LogService::add(const LogEntry& entry) {
    _logs.append(entry);
    if (_logs.size() > maxEntries) {
        // Removes from the front, where the oldest entries are: at 1001 entries exactly one goes.
        _logs.remove(0, _logs.size() - maxEntries);
    }
    _notifyListeners();
}

void LogService::clear() {
    _logs.clear();
    _notifyListeners();
    // Logged after clearing, or it would be wiped too. The log therefore ends with one entry, and
    // listeners get two snapshots: the empty one and the one with this entry.
    i(QStringLiteral("日志已清除"), QStringLiteral("LogService"));
}

QList<QPair<QString, int>> LogService::getStatistics() const {
    // One slot per LogLevel, indexed by its number; a new level needs a larger array and a line in
    // the result.
    int counts[4] = {0, 0, 0, 0};
    for (const auto& entry : _logs) {
        ++counts[static_cast<int>(entry.level())];
    }
    return {{QStringLiteral("total"), static_cast<int>(_logs.size())},
            {QStringLiteral("debug"), counts[0]},
            {QStringLiteral("info"), counts[1]},
            {QStringLiteral("warning"), counts[2]},
            {QStringLiteral("error"), counts[3]}};
}

QString LogService::exportToText() const {
    QString text = QStringLiteral("=== Quillmere 日志导出 ===\n");
    text += QStringLiteral("导出时间: ") + toTimeText(Timestamp::now()) + QLatin1Char('\n');
    text += QStringLiteral("日志总数: ") + QString::number(_logs.size()) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (const auto& entry : _logs) {
        text += entry.format() + QLatin1Char('\n');
    }
    return text;
}

QMetaObject::Connection LogService::listen(QObject* context, std::function<void(const LogSnapshot&)> listener) {
    // The snapshot is copied for the queue, which costs little because QList shares its data until
    // one side changes it.
    return connect(this, &LogService::published, context, std::move(listener), Qt::QueuedConnection);
}

void LogService::_notifyListeners() { emit published(_logs); }

}  // namespace qm
