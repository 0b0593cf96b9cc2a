#pragma once

#include <QString>
#include <optional>

namespace qm {

// Summary of a backup file for the import confirmation; nothing decrypted.
struct BackupInfo {
    QString version = QStringLiteral("unknown");
    bool encrypted = false;
    std::optional<QString> exportedAt;
    qint64 fileSize = 0;

    // "512 B", "2.0 KB", "1.5 MB".
    QString formattedFileSize() const;
    // exportedAt in local time as "YYYY-MM-DD HH:MM:SS"; the raw text when it
    // is not a date-time; nothing without exportedAt.
    std::optional<QString> formattedExportDate() const;
};

}  // namespace qm
