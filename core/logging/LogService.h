#pragma once

#include <QMap>
#include <QObject>
#include <functional>
#include <optional>

#include "core/logging/LogEntry.h"

namespace qm {

// The process-wide operation log: in memory only, at most 1000 entries,
// oldest dropped first. Calls are cheap, synchronous and never raise.
class LogService : public QObject {
    Q_OBJECT
public:
    static constexpr int maxEntries = 1000;

    static LogService& instance();

    void d(const QString& message, const QString& source);
    void i(const QString& message, const QString& source);
    void w(const QString& message, const QString& source);
    void e(const QString& message, const QString& source, const std::optional<QString>& error = std::nullopt,
           const std::optional<QString>& stackTrace = std::nullopt);
    // Error entry for a caught exception: its display text and, for QmError, its throw site.
    void e(const QString& message, const QString& source, const std::exception& error);

    void add(const LogEntry& entry);
    void clear();

    const LogSnapshot& logs() const { return _logs; }
    // "total", "debug", "info", "warning", "error", in this order.
    QList<QPair<QString, int>> getStatistics() const;
    QString exportToText() const;

    // Subscribes to later snapshots. Delivery is queued on the context's
    // thread, after the publishing call returned, in publication order; the
    // subscription ends with the context object.
    QMetaObject::Connection listen(QObject* context, std::function<void(const LogSnapshot&)> listener);

signals:
    void published(const qm::LogSnapshot& snapshot);

protected:
    // Use instance(); tests derive to get a log of their own.
    LogService();

private:
    void _notifyListeners();

    LogSnapshot _logs;
};

}  // namespace qm
