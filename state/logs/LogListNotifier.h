#pragma once

#include <QList>
#include <QPair>
#include <memory>

#include "core/logging/LogEntry.h"
#include "core/logging/LogService.h"
#include "state/foundation/StateHolder.h"
#include "state/registry/Registry.h"
#include "state/registry/ServiceProviders.h"

namespace qm {

// The operation log, newest entry first, following the service.
class LogListNotifier : public StateHolder<LogSnapshot> {
    Q_OBJECT
public:
    explicit LogListNotifier(LogService& service);
    // Stops following the service.
    void dispose();

private:
    QMetaObject::Connection _subscription;
};

// Newest first.
LogSnapshot reversedLogs(const LogSnapshot& logs);
// Entries whose source names a part of the system (start-up, storage, the
// log itself, backup, sync, the box store, providers); the rest are user operations.
bool isSystemLogEntry(const LogEntry& entry);
// The entries shown under a tab, order kept.
LogSnapshot logsOfType(const LogSnapshot& logs, LogType type);
// Entries of at least this severity (all for debug), order kept.
LogSnapshot logsAtLeast(const LogSnapshot& logs, LogLevel level);
// Entries whose message or source contains the text, ignoring case; all for an empty text.
LogSnapshot logsMatching(const LogSnapshot& logs, const QString& query);

inline const Provider<LogListNotifier> logsProvider(QStringLiteral("logsProvider"), [](Registry& registry) {
    return std::make_shared<LogListNotifier>(*registry.read(logServiceProvider));
});

// The lowest level shown; shared by both log viewers.
inline const Provider<StateHolder<LogLevel>> logFilterLevelProvider(
    QStringLiteral("logFilterLevelProvider"),
    [](Registry&) { return std::make_shared<StateHolder<LogLevel>>(LogLevel::debug); });

inline const Provider<StateHolder<QString>> logSearchQueryProvider(
    QStringLiteral("logSearchQueryProvider"),
    [](Registry&) { return std::make_shared<StateHolder<QString>>(QString()); });

inline const Provider<DerivedHolder<LogSnapshot>> filteredLogsProvider(
    QStringLiteral("filteredLogsProvider"), [](Registry& registry) {
        auto logs = registry.read(logsProvider);
        auto level = registry.read(logFilterLevelProvider);
        return std::make_shared<DerivedHolder<LogSnapshot>>(
            [logs, level] { return logsAtLeast(logs->state(), level->state()); },
            QList<StateHolderBase*>{logs.get(), level.get()});
    });

inline const Provider<DerivedHolder<LogSnapshot>> searchedLogsProvider(
    QStringLiteral("searchedLogsProvider"), [](Registry& registry) {
        auto filtered = registry.read(filteredLogsProvider);
        auto query = registry.read(logSearchQueryProvider);
        return std::make_shared<DerivedHolder<LogSnapshot>>(
            [filtered, query] { return logsMatching(filtered->state(), query->state()); },
            QList<StateHolderBase*>{filtered.get(), query.get()});
    });

// "total", "debug", "info", "warning", "error": the counts of the moment of
// the first read, kept for the rest of the run.
using LogStatistics = QList<QPair<QString, int>>;
inline const Provider<LogStatistics> logStatisticsProvider(
    QStringLiteral("logStatisticsProvider"), [](Registry& registry) {
        return std::make_shared<LogStatistics>(registry.read(logServiceProvider)->getStatistics());
    });

}  // namespace qm
