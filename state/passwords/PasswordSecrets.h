#pragma once

#include <QString>
#include <optional>

#include "core/models/PasswordEntry.h"

namespace qm {

class AuthService;

// The plain secret of an entry, decrypted on demand for one reveal or copy
// and never kept: either the text, or the notice that says why not.
struct SecretOutcome {
    std::optional<QString> secret;
    QString failure;  // "密码库已锁定" or "解密失败: " + the error
};

SecretOutcome decryptEntrySecret(const AuthService& auth, const PasswordEntry& entry);

}  // namespace qm
