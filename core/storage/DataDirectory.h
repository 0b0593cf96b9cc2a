#pragma once

#include <QDir>
#include <QString>

namespace qm {

// The folder made inside the documents folder when no data directory was
// chosen (the vault and the configuration file live there): the one home of
// its name.
inline constexpr const char* defaultDataDirectoryName = "quill_mere_data";

// The vault's own copy of its master salt and verifier, next to the boxes:
// the folder opens with its password alone (the credential store may be new,
// reset or out of reach). A move of the data directory carries it along.
inline constexpr const char* vaultCredentialsFileName = "vault_credentials.json";

inline QString defaultDataDirectory(const QString& documentsDirectory) {
    return QDir(documentsDirectory).filePath(QLatin1String(defaultDataDirectoryName));
}

}  // namespace qm
