#pragma once

#include <nlohmann/json.hpp>

#include "crypto/SecureBytes.h"

namespace qm {

// A backup document opened and checked: the vault document inside it and
// the key that opened it (needed to re-encrypt its passwords on import).
// Holds key material: keep it only until the import has run.
struct DecryptedBackup {
    nlohmann::ordered_json payload;
    SecureBytes backupKey;
};

}  // namespace qm
