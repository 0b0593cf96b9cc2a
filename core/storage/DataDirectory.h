#pragma once

#include <QDir>
#include <QString>

namespace qm {

// The folder made inside the documents folder when no data directory was
// chosen (the vault and the configuration file live there): the one home of
// its name.
inline constexpr const char* defaultDataDirectoryName = "quill_mere_data";

// The vault's own copy of its master-password salt and verifier, kept next to
// its boxes so the folder opens with its password alone.
inline constexpr const char* vaultCredentialsFileName = "vault_credentials.json";

inline QString defaultDataDirectory(const QString& documentsDirectory) {
    return QDir(documentsDirectory).filePath(QLatin1String(defaultDataDirectoryName));
}

}  // namespace qm
