#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <optional>

#include "crypto/SecureBytes.h"

namespace qm {

// What a master password change needs from the vault: a journal file next to
// the boxes, and every stored secret (the encryptedPassword of each entry, the
// encrypted secret of each authenticator entry) moved from one key to the
// other. Implemented by the storage layer; AuthService only sees this
// interface and owns what the journal says.
class VaultReencryptor {
public:
    static constexpr const char* journalFileName = "master_password_change.journal";

    virtual ~VaultReencryptor() = default;

    // Replaces the journal with these bytes as a whole: written to a new file
    // (owner-only), flushed, renamed into place, the directory flushed.
    virtual QCoro::Task<> writeJournal(QByteArray text) = 0;
    // The journal's bytes, or nothing when there is none.
    virtual QCoro::Task<std::optional<QByteArray>> readJournal() = 0;
    // Deletes the journal (and flushes the directory); none is not an error.
    virtual QCoro::Task<> removeJournal() = 0;

    // Re-seals every stored secret that opens under `from` with `to`, each box
    // with one batched write. Secrets that already open under `to` are left as
    // they are, so a run that stopped midway can be repeated or run backwards.
    // Raises on the first box it cannot rewrite.
    virtual QCoro::Task<> reencryptAll(SecureBytes from, SecureBytes to) = 0;
};

}  // namespace qm
