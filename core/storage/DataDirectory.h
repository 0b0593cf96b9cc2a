#pragma once

#include <QDir>
#include <QString>

namespace qm {

// The folder made inside the documents folder when no data directory was
// chosen (the vault and the configuration file live there): the one home of
// its name.
inline constexpr const char* defaultDataDirectoryName = "quill_mere_data";

inline QString defaultDataDirectory(const QString& documentsDirectory) {
    return QDir(documentsDirectory).filePath(QLatin1String(defaultDataDirectoryName));
}

}  // namespace qm
