#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace qm {

// One AES-256-GCM encryption: Base64 texts of nonce, ciphertext (without tag) and tag.
struct EncryptedData {
    QString nonce;
    QString ciphertext;
    QString tag;

    // {"nonce": …, "ciphertext": …, "tag": …}
    nlohmann::ordered_json toJson() const;
    // All three keys are required texts; throws QmError otherwise.
    static EncryptedData fromJson(const nlohmann::ordered_json& json);
};

}  // namespace qm
