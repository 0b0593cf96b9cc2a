#pragma once

#include <QCoroTask>
#include <QString>

#include "crypto/SecureBytes.h"

namespace qm {

// What a master password change needs from the vault: every stored secret
// (the encryptedPassword of each entry, the encrypted secret of each
// authenticator entry) moved from the old key to the new one, with a
// recovery copy written first. Implemented by the storage layer; AuthService
// only sees this interface, so neither depends on the other.
class VaultReencryptor {
public:
    virtual ~VaultReencryptor() = default;

    // Writes a copy of every stored secret, still sealed under oldKey, to the
    // data directory, together with the salt and verifier texts that open it
    // with the old password. Raises when it cannot be written completely.
    virtual QCoro::Task<> writeRecoveryBackup(SecureBytes oldKey, QString oldSaltHex,
                                              QString oldVerifierJson) = 0;

    // Re-seals every stored secret that opens under `from` with `to`.
    // Secrets that already open under `to` are left as they are, so a run
    // that stopped midway can be repeated or run backwards (to -> from) to
    // undo it. Raises on the first secret it cannot rewrite.
    virtual QCoro::Task<> reencryptAll(SecureBytes from, SecureBytes to) = 0;

    // Deletes the recovery copy after a completed change.
    virtual QCoro::Task<> removeRecoveryBackup() = 0;
};

}  // namespace qm
