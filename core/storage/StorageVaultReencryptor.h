#pragma once

#include "core/storage/VaultReencryptor.h"

#include <QString>

namespace qm {

class StorageService;

// The vault side of a master password change: the journal file in the data
// directory and the re-sealing of every stored secret (the encryptedPassword
// of each entry, the sealed secret of each authenticator entry, and those of
// the records in the recycle bin and the item history), each box rewritten
// with one batched write.
class StorageVaultReencryptor : public VaultReencryptor {
public:
    // The storage service must outlive this object.
    explicit StorageVaultReencryptor(StorageService& storage);

    QCoro::Task<> writeJournal(QByteArray text) override;
    QCoro::Task<std::optional<QByteArray>> readJournal() override;
    QCoro::Task<> removeJournal() override;
    // Secrets that open under neither key (damaged, or from another vault)
    // are left as they are; they were unreadable before the change too.
    QCoro::Task<> reencryptAll(SecureBytes from, SecureBytes to) override;

    // Path of the journal in the current data directory.
    QString journalPath() const;

private:
    StorageService& _storage;
};

}  // namespace qm
