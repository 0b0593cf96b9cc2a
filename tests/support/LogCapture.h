#pragma once

#include <QStringList>

#include "core/logging/LogService.h"

namespace qm::testing {

// Starts from an empty operation log and reads back what one source wrote.
class LogCapture {
public:
    LogCapture() { LogService::instance().clear(); }

    // "LEVEL message" for every entry of the source, oldest first.
    QStringList lines(const QString& source) const {
        QStringList result;
        for (const LogEntry& entry : LogService::instance().logs()) {
            if (entry.source() == source) {
                result << logLevelLabel(entry.level()) + QLatin1Char(' ') + entry.message();
            }
        }
        return result;
    }

    bool contains(const QString& source, const QString& linePrefix) const {
        for (const QString& line : lines(source)) {
            if (line.startsWith(linePrefix)) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace qm::testing
