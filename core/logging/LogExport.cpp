/*
 * Saves the log as a new file in a given folder and returns its path. The steps run in order:
 * create the folder, find a free name, build the whole content in memory, then write it in one
 * call. Any step that fails raises a QmError with a text to show.
 */
#include "core/logging/LogExport.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "common/QmError.h"
#include "common/WholeFile.h"
#include "core/logging/LogService.h"

namespace qm {

QString exportLogFile(const LogService& log, LogExportFormat format, const QString& directory,
                      const QDateTime& now) {
    if (directory.isEmpty()) {
        throw QmError(QCoreApplication::translate("LogExport", "没有可用的下载文件夹"));
    }
    QDir dir(directory);
    // Creates the folder with its missing parents, and also succeeds when it already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        throw QmError(QCoreApplication::translate("LogExport", "无法创建文件夹 %1")
                          .arg(QDir::toNativeSeparators(directory)));
    }
    const QString stem = QStringLiteral("quillmere_logs_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString suffix = format == LogExportFormat::json ? QStringLiteral(".json") : QStringLiteral(".txt");
    QString path = dir.filePath(stem + suffix);
    // Starts at 2 because the plain name counts as the first; if that and "_2" exist, the result
    // ends in "_3".
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = dir.filePath(stem + QStringLiteral("_%1").arg(n) + suffix);
    }

    QByteArray bytes;
    if (format == LogExportFormat::json) {
        nlohmann::ordered_json entries = nlohmann::ordered_json::array();
        for (const LogEntry& entry : log.logs()) {
            entries.push_back(entry.toJson());
        }
        // An empty log still gives a valid document, an empty array.
        bytes = QByteArray::fromStdString(entries.dump(2)) + '\n';
    } else {
        bytes = log.exportToText().toUtf8();
    }

    // Private from the first byte: the log may name the user's items.
    if (const std::optional<QString> failure = wholefile::write(path, bytes)) {
        // wholefile::write returns a text only on failure, which becomes part of the message.
        throw QmError(QCoreApplication::translate("LogExport", "无法写入 %1: %2")
                          .arg(QDir::toNativeSeparators(path), *failure));
    }
    return path;
}

}  // namespace qm
