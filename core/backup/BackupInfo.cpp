/*
 * Turns a backup's size and export date into text for display.
 */
#include "core/backup/BackupInfo.h"

#include "common/TimeText.h"

namespace qm {

QString BackupInfo::formattedFileSize() const {
    if (fileSize < 1024) {
        return QString::number(fileSize) + QStringLiteral(" B");
    }
    // 1048576 bytes show as "1.0 MB", while one byte less still shows as "1024.0 KB".
    if (fileSize > 1048575) {
        return QString::number(double(fileSize) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    }
    return QString::number(double(fileSize) / 1024.0, 'f', 1) + QStringLiteral(" KB");
}

std::optional<QString> BackupInfo::formattedExportDate() const {
    if (!exportedAt) {
        return std::nullopt;
    }
    const auto parsed = parseTimeText(*exportedAt);
    if (!parsed) {
        return *exportedAt;
    }
    // A text ending in 10:00:00Z shows as 18:00:00 where local time is UTC+8; fractions are
    // dropped.
    return parsed->dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace qm
