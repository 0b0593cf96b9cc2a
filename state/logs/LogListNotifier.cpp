/*
 * Keeps an observable, reversed copy of the service's log and offers filters over such snapshots.
 * The constructor seeds the state from the service and then replaces it whole with each snapshot
 * it is handed, until dispose() cuts the connection. The filters keep the order they are given, so
 * they can be chained on the already reversed list.
 */
#include "state/logs/LogListNotifier.h"

#include <algorithm>

#include "boxstore/BoxStore.h"

namespace qm {

LogListNotifier::LogListNotifier(LogService& service) : StateHolder(reversedLogs(service.logs())) {
    // Snapshots arrive queued and stop with this object.
    _subscription =
        service.listen(this, [this](const LogSnapshot& snapshot) { setState(reversedLogs(snapshot)); });
}

void LogListNotifier::dispose() {
    QObject::disconnect(_subscription);
}

LogSnapshot reversedLogs(const LogSnapshot& logs) {
    LogSnapshot reversed(logs.rbegin(), logs.rend());
    return reversed;
}

bool isSystemLogEntry(const LogEntry& entry) {
    // Matched as substrings of the lower-cased source, so these must stay lower case. For example
    // "PasswordProvider" becomes "passwordprovider", contains "provider" and counts as a system
    // entry.
    static const QStringList markers = {
        QStringLiteral("main"),
        QStringLiteral("storage"),
        QStringLiteral("authservice"),
        QStringLiteral("encryption"),
        QStringLiteral("logservice"),
        QStringLiteral("log"),
        QStringLiteral("backup"),
        QStringLiteral("sync"),
        QString::fromLatin1(BoxStore::storeName).toLower(),
        QStringLiteral("provider"),
    };
    const QString source = entry.source().toLower();
    return std::any_of(markers.begin(), markers.end(),
                       [&source](const QString& marker) { return source.contains(marker); });
}

LogSnapshot logsOfType(const LogSnapshot& logs, LogType type) {
    if (type == LogType::all) {
        return logs;
    }
    LogSnapshot shown;
    for (const LogEntry& entry : logs) {
        // Compares two booleans: for system the marked entries stay, for a type that is neither
        // all nor system the unmarked ones do.
        if (isSystemLogEntry(entry) == (type == LogType::system)) {
            shown.append(entry);
        }
    }
    return shown;
}

LogSnapshot logsAtLeast(const LogSnapshot& logs, LogLevel level) {
    // Debug counts as the lowest level, so the severity comparison is skipped.
    if (level == LogLevel::debug) {
        return logs;
    }
    LogSnapshot shown;
    for (const LogEntry& entry : logs) {
        if (logLevelSeverity(entry.level()) >= logLevelSeverity(level)) {
            shown.append(entry);
        }
    }
    return shown;
}

LogSnapshot logsMatching(const LogSnapshot& logs, const QString& query) {
    if (query.isEmpty()) {
        return logs;
    }
    const QString needle = query.toLower();
    LogSnapshot shown;
    for (const LogEntry& entry : logs) {
        if (entry.message().toLower().contains(needle) || entry.source().toLower().contains(needle)) {
            shown.append(entry);
        }
    }
    return shown;
}

}  // namespace qm
