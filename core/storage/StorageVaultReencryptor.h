#pragma once

#include "core/security/VaultReencryptor.h"

#include <QString>

namespace qm {

class StorageService;

// Moves every sealed secret of the vault (the encryptedPassword of each entry,
// the sealed secret of each authenticator entry) from one key to another,
// record by record, for a master password change. Before that it writes a
// recovery file to the data directory that still opens with the old password.
class StorageVaultReencryptor : public VaultReencryptor {
public:
    static constexpr const char* recoveryFileName = "master_password_recovery.json";

    // The storage service must outlive this object.
    explicit StorageVaultReencryptor(StorageService& storage);

    QCoro::Task<> writeRecoveryBackup(SecureBytes oldKey, QString oldSaltHex,
                                      QString oldVerifierJson) override;
    // Secrets that open under neither key (damaged, or from another vault)
    // are left as they are; they were unreadable before the change too.
    QCoro::Task<> reencryptAll(SecureBytes from, SecureBytes to) override;
    QCoro::Task<> removeRecoveryBackup() override;

    // Path of the recovery file in the current data directory.
    QString recoveryFilePath() const;

private:
    StorageService& _storage;
};

}  // namespace qm
