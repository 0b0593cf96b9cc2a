#pragma once

#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/storage/ImportResult.h"
#include "crypto/SecureBytes.h"

namespace qm {

class StorageService;

// The vault as one document, the payload of backups and sync and the way
// imports come in:
// {"version": "1.0", "exportedAt": now, "passwords": [...], "groups": [...],
//  "totpEntries": [...]} with authenticator secrets as Base32 text.
namespace vaultdocument {

using Json = nlohmann::ordered_json;

inline constexpr const char* version = "1.0";

// The whole vault. Raises when an item or authenticator entry does not open
// with the vault key: the document would lose it.
QCoro::Task<Json> exportData(StorageService& storage);

// Merges a vault document: records replace stored ones with the same id,
// nothing is deleted. A wrong version or a section that is not a list raises
// a format error before anything is written; a bad record only counts as
// failed. With backupKey, each entry's encryptedPassword (and sealed custom
// fields) is opened with backupKey and sealed again with newKey.
QCoro::Task<ImportResult> importData(StorageService& storage, Json document,
                                     std::optional<SecureBytes> backupKey = std::nullopt,
                                     std::optional<SecureBytes> newKey = std::nullopt);

}  // namespace vaultdocument
}  // namespace qm
