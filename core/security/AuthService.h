#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/TimeText.h"
#include "core/security/VaultCredentialsFile.h"
#include "crypto/SecureBytes.h"
#include "platform/BiometricAuthenticator.h"
#include "platform/CredentialStore.h"

namespace qm {

class VaultReencryptor;

// Owns the master password: its persistent proof (salt and verifier), the
// check of a typed password, and while unlocked the vault key. Also the
// single door to biometric verification. Writes no log entries: everything it
// handles is secret.
//
// The proof is kept in the vault folder (VaultCredentialsFile) and, for the
// user's own vault, mirrored in the credential store. The folder's copy
// decides whenever it exists, so a folder opens with its password alone; a
// folder without one is served by the credential store and gets its copy at
// its first unlock. Without a folder (setVaultFolder never called) the
// credential store is the only record.
class AuthService {
public:
    // Fixed across installations; only its encryption is stored.
    static constexpr const char* verificationText = "QuillmereVerify!";
    static constexpr const char* biometricReason = "Please authenticate to access Quillmere";

    using Clock = std::function<Timestamp()>;

    AuthService(std::shared_ptr<CredentialStore> credentials,
                std::shared_ptr<BiometricAuthenticator> biometrics, Clock clock = {});
    ~AuthService();
    AuthService(const AuthService&) = delete;
    AuthService& operator=(const AuthService&) = delete;

    // The vault whose secrets a password change must re-seal. Not owned;
    // must outlive this service or be replaced first.
    void setVaultReencryptor(VaultReencryptor* reencryptor) { _reencryptor = reencryptor; }

    // Runs after every successful verifyMasterPassword (an unlock, or a
    // re-verification while unlocked); must not raise.
    void setOnUnlocked(std::function<void()> onUnlocked) { _onUnlocked = std::move(onUnlocked); }

    // The data directory whose proof this service reads and writes.
    // userVault: the folder is the user's own vault (the data directory kept
    // in the credential store), whose proof the credential store mirrors and
    // serves while the folder has no copy. Any other folder (one named for a
    // single run) never reads or writes the credential store's proof, which
    // belongs to another vault. Called again when the data directory moves.
    void setVaultFolder(QString directory, bool userVault);

    QCoro::Task<> setupMasterPassword(QString password);
    QCoro::Task<> setupMasterPasswordWithBiometric(QString password, bool enableBiometric);
    // Never raises: any failure is a no, and a no leaves the unlock state as it was.
    // A journal left by an interrupted password change is finished first,
    // towards this password when it is either the old or the new one.
    QCoro::Task<bool> verifyMasterPassword(QString password);
    // The folder's copy exists, or (for the user's vault) the credential
    // store holds both keys. Raises when the credential store cannot be read.
    QCoro::Task<bool> hasMasterPassword();
    // The vault's master salt as hexadecimal text, from where the proof is
    // read; nothing when there is no master password. Raises when the
    // credential store cannot be read.
    QCoro::Task<std::optional<QString>> masterSaltHex();
    // No (nothing written) for a wrong current password. Otherwise writes the
    // change journal, re-seals every stored secret under the new key, writes
    // the new salt and verifier and removes the journal. Raises when a step
    // fails, after trying to go back to the old password; a stop at any step
    // leaves a vault that either password opens completely at the next unlock.
    QCoro::Task<bool> changeMasterPassword(QString currentPassword, QString newPassword);

    // Raises "Master key not available. User must be unlocked first." while locked.
    QCoro::Task<> storeEncryptedMasterPassword(QString password);
    // Absent when not stored or unreadable.
    QCoro::Task<std::optional<QString>> getDecryptedMasterPassword();
    QCoro::Task<> updateBiometricEnabled();
    QCoro::Task<bool> authenticateWithBiometrics();
    QCoro::Task<bool> isBiometricAvailable();
    // Why biometrics cannot be used here, in words for the user; empty when
    // they can. Errors of the platform pass on.
    QCoro::Task<QString> biometricUnavailableReason();

    // Unlocked, and the last successful verification less than timeout ago.
    bool isUnlockValid(std::chrono::microseconds timeout) const;
    // Forgets (and wipes) the vault key and the unlock time.
    void lock();
    // Another process changed the master password since this one unlocked
    // (the folder's proof is not the one the key was checked against) or is
    // changing it now (its journal is there): secrets sealed from now on with
    // this key would not open under the new one, so the key is forgotten.
    // Yes when it locked now; no while locked, during this process's own
    // change, and for a folder without its own proof (nothing to compare).
    bool lockIfChangedElsewhere();
    static constexpr const char* changedElsewhereText =
        QT_TRANSLATE_NOOP("AuthService", "主密码已在另一个程序中更改，此处已锁定，请用新的主密码重新解锁");

    // The vault key while unlocked; absent while locked.
    const std::optional<SecureBytes>& masterKey() const { return _masterKey; }
    std::optional<SecureBytes> masterKeyCopy() const;
    const std::optional<Timestamp>& unlockTime() const { return _unlockTime; }

    // Lowercase hexadecimal, two digits per byte.
    static QString saltToHex(const QByteArray& salt);
    // Raises on a non-hexadecimal pair; an odd last character is ignored.
    static QByteArray saltFromHex(const QString& text);

private:
    QCoro::Task<> _storeEncryptedMasterPassword(QString password);
    QCoro::Task<> _storeMasterPasswordForBiometric(QString password);

    struct Proof {
        VaultCredentials stored;
        SecureBytes key;
    };
    static QCoro::Task<Proof> _makeProof(QString password);
    struct StoredProof {
        VaultCredentials stored;
        bool fromFolder = false;
    };
    // The proof that decides: the folder's copy when it can be read, else
    // the credential store's pair (where this vault may use it).
    QCoro::Task<std::optional<StoredProof>> _readProof();
    bool _usesCredentialStore() const { return !_folder || _userVault; }
    // Writes the proof where this vault keeps it: the folder's copy (raising
    // when it cannot be written) and, for the user's vault, the credential
    // store, whose failure then only leaves a mirror behind (it is written
    // again at the next unlock). Without a folder the credential store is the
    // only record and its errors raise.
    QCoro::Task<> _recordProof(VaultCredentials proof, bool restoreStoreOnFailure);
    // Salt first, then verifier. With restoreOnFailure, a failed verifier
    // write puts the previous salt (or none) back so the stored pair still
    // matches one password.
    QCoro::Task<> _writeStorePair(VaultCredentials proof, bool restoreOnFailure);
    // After an unlock with proof: the folder gets its copy when it has none,
    // and the credential store mirrors the user's vault. Never raises; what
    // cannot be written now is written at a later unlock.
    QCoro::Task<> _keepCopiesInStep(StoredProof proof);
    // The key of the password when it matches the salt and verifier, else nothing.
    static QCoro::Task<std::optional<SecureBytes>> _checkPassword(QString password, QString saltHex,
                                                                  QString verifierJson);
    // Finishes the interrupted change the journal describes towards the
    // password: yes when it was the old or new one (then unlocked), no when
    // neither, nothing when the journal cannot be read. Raises when a write fails.
    QCoro::Task<std::optional<bool>> _finishChange(QString password, QByteArray journal);

    std::shared_ptr<CredentialStore> _credentials;
    std::shared_ptr<BiometricAuthenticator> _biometrics;
    std::optional<SecureBytes> _masterKey;
    std::optional<Timestamp> _unlockTime;
    // The proof the key was checked against (or made with), while unlocked.
    std::optional<VaultCredentials> _unlockedWith;
    bool _changing = false;  // this process's own password change is running
    Clock _clock;
    VaultReencryptor* _reencryptor = nullptr;
    std::function<void()> _onUnlocked;
    std::optional<QString> _folder;
    bool _userVault = true;
};

}  // namespace qm
