#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/TimeText.h"
#include "crypto/SecureBytes.h"
#include "platform/BiometricAuthenticator.h"
#include "platform/CredentialStore.h"

namespace qm {

class VaultReencryptor;

// Owns the master password: its persistent proof (salt and verifier in the
// credential store), the check of a typed password, and while unlocked the
// vault key. Also the single door to biometric verification. Writes no log
// entries: everything it handles is secret.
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

    QCoro::Task<> setupMasterPassword(QString password);
    QCoro::Task<> setupMasterPasswordWithBiometric(QString password, bool enableBiometric);
    // Never raises: any failure is a no, and a no leaves the unlock state as it was.
    // A journal left by an interrupted password change is finished first,
    // towards this password when it is either the old or the new one.
    QCoro::Task<bool> verifyMasterPassword(QString password);
    QCoro::Task<bool> hasMasterPassword();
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

    // Unlocked, and the last successful verification less than timeout ago.
    bool isUnlockValid(std::chrono::microseconds timeout) const;
    // Forgets (and wipes) the vault key and the unlock time.
    void lock();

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
        QString saltHex;
        QString verifierJson;
        SecureBytes key;
    };
    static QCoro::Task<Proof> _makeProof(QString password);
    // Salt first, then verifier; when the verifier write fails the previous
    // salt (or none) is put back so the stored pair still matches one password.
    QCoro::Task<> _writeProof(QString saltHex, QString verifierJson, std::optional<QString> previousSalt);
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
    Clock _clock;
    VaultReencryptor* _reencryptor = nullptr;
};

}  // namespace qm
