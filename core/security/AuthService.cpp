/*
 * Keeps the master password's proof (a salt and a verifier), checks typed passwords against it and
 * holds the derived key while the vault is unlocked. A password and the salt give a key, and the
 * key is right when it decrypts the verifier to a fixed text. The proof lives in the vault folder,
 * in the credential store or in both, with the folder's copy read first. Changing the password
 * re-encrypts the vault under a journal, which the next unlock finishes if the change was
 * interrupted. Unlocking fills _masterKey, _unlockTime and _unlockedWith, and lock() clears all
 * three.
 */
#include "core/security/AuthService.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <nlohmann/json.hpp>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/EncryptedData.h"
#include "core/security/CredentialKeys.h"
#include "core/storage/VaultReencryptor.h"

namespace qm {

namespace {

// Returns the value of one hex digit in either case, or -1 for another character, which
// saltFromHex turns into an error.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

}  // namespace

// An empty clock falls back to Timestamp::now, so _clock can be called without a check. Passing
// another one lets the caller control the time isUnlockValid measures.
AuthService::AuthService(std::shared_ptr<CredentialStore> credentials,
                         std::shared_ptr<BiometricAuthenticator> biometrics, Clock clock)
    : _credentials(std::move(credentials)),
      _biometrics(std::move(biometrics)),
      _clock(clock ? std::move(clock) : Clock(&Timestamp::now)) {}

AuthService::~AuthService() = default;

QString AuthService::saltToHex(const QByteArray& salt) {
    return QString::fromLatin1(salt.toHex());
}

// Reads two digits per byte: "3f" gives 3 * 16 + 15 = 63. A character that is no hex digit raises
// a format error instead of being skipped, since a salt with a byte missing would derive a
// different key. Empty text gives an empty array.
QByteArray AuthService::saltFromHex(const QString& text) {
    const qsizetype count = text.size() / 2;
    QByteArray bytes(count, Qt::Uninitialized);
    for (qsizetype i = 0; i < count; ++i) {
        const int high = hexValue(text[2 * i]);
        const int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            throw QmError::format(QStringLiteral("Invalid hexadecimal salt"));
        }
        bytes[i] = char(high * 16 + low);
    }
    return bytes;
}

// Decides where later calls read and write the proof. With a folder its copy leads, and userVault
// adds the credential store as a mirror; until a folder is set, the credential store alone is
// written.
void AuthService::setVaultFolder(QString directory, bool userVault) {
    _folder = std::move(directory);
    _userVault = userVault;
}

// Builds a proof for a new password without storing it. The verifier is a known text encrypted
// under the derived key, so neither the password nor the key has to be kept to check a later
// attempt. The key is returned beside the proof to spare the caller a second derivation.
QCoro::Task<AuthService::Proof> AuthService::_makeProof(QString password) {
    const QByteArray salt = EncryptionService::generateSalt();
    SecureBytes key = co_await EncryptionService::deriveKeyAsync(std::move(password), salt);
    const EncryptedData verifier = EncryptionService::encrypt(QString::fromLatin1(verificationText), key);
    co_return Proof{VaultCredentials{saltToHex(salt), QString::fromStdString(verifier.toJson().dump())},
                    std::move(key)};
}

// Finds the proof to check against and notes in fromFolder where it came from, which tells
// _keepCopiesInStep which side may need writing. No result means that no complete proof was found.
QCoro::Task<std::optional<AuthService::StoredProof>> AuthService::_readProof() {
    if (_folder) {
        try {
            if (const std::optional<VaultCredentials> copy = VaultCredentialsFile(*_folder).read()) {
                co_return StoredProof{*copy, true};
            }
        } catch (const QmError&) {
            // An unreadable copy decides nothing; the user's vault may still
            // be served by the credential store, which then rewrites the copy.
        }
    }
    if (!_usesCredentialStore()) {
        co_return std::nullopt;
    }
    const std::optional<QString> saltHex = co_await _credentials->read(CredentialKeys::masterSalt);
    const std::optional<QString> verifierJson = co_await _credentials->read(CredentialKeys::passwordVerifier);
    // Half a pair proves nothing: a verifier can only be tested with a key derived from its own
    // salt.
    if (!saltHex || !verifierJson) {
        co_return std::nullopt;
    }
    co_return StoredProof{VaultCredentials{*saltHex, *verifierJson}, false};
}

// Writes salt and verifier as two separate entries, so a failure between them can leave a new salt
// beside an old verifier. With restoreOnFailure the earlier salt is read beforehand and put back.
// Callers changing a password pass false, because their journal holds both proofs.
QCoro::Task<> AuthService::_writeStorePair(VaultCredentials proof, bool restoreOnFailure) {
    std::optional<QString> previousSalt;
    if (restoreOnFailure) {
        previousSalt = co_await _credentials->read(CredentialKeys::masterSalt);
    }
    // If this first write throws, the error leaves directly and the verifier has not been touched.
    co_await _credentials->write(CredentialKeys::masterSalt, proof.saltHex);
    std::exception_ptr failure;
    try {
        co_await _credentials->write(CredentialKeys::passwordVerifier, proof.verifierJson);
    } catch (...) {
        // The exception is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and restoring the salt has to await.
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (restoreOnFailure) {
        // The verifier on record still belongs to the previous salt: put it
        // back (or take the new one away) so the stored pair matches one password.
        try {
            if (previousSalt) {
                co_await _credentials->write(CredentialKeys::masterSalt, *previousSalt);
            } else {
                co_await _credentials->remove(CredentialKeys::masterSalt);
            }
        } catch (...) {
            // The original failure is the one to report.
        }
    }
    std::rethrow_exception(failure);
}

// Stores a new proof wherever the current vault keeps it. Without a folder the credential store is
// the only record, so its failure reaches the caller; with one, only a failed folder write does.
QCoro::Task<> AuthService::_recordProof(VaultCredentials proof, bool restoreStoreOnFailure) {
    if (!_folder) {
        QCoro::Task<> writing = _writeStorePair(std::move(proof), restoreStoreOnFailure);
        co_await writing;
        co_return;
    }
    VaultCredentialsFile(*_folder).write(proof);
    // Another folder's vault must not overwrite the pair in the credential store, which belongs to
    // the user's own vault.
    if (!_userVault) {
        co_return;
    }
    try {
        QCoro::Task<> mirroring = _writeStorePair(std::move(proof), restoreStoreOnFailure);
        co_await mirroring;
    } catch (...) {
        // The folder's copy decides; the mirror is written at a later unlock.
    }
}

// Runs after a successful unlock, when the proof is known to match the password, and repairs the
// side that lacks it. Failures are swallowed, so they cannot turn a correct password into a failed
// unlock.
QCoro::Task<> AuthService::_keepCopiesInStep(StoredProof proof) {
    if (!_folder) {
        co_return;
    }
    try {
        // The proof came from the credential store, so the folder had no copy or an unreadable
        // one; it gets one now.
        if (!proof.fromFolder) {
            VaultCredentialsFile(*_folder).write(proof.stored);
        } else if (_userVault) {
            // A reset or new credential store gets the user's vault back.
            const std::optional<QString> salt = co_await _credentials->read(CredentialKeys::masterSalt);
            const std::optional<QString> verifier =
                co_await _credentials->read(CredentialKeys::passwordVerifier);
            // Comparing first avoids rewriting the store at each unlock. A missing entry counts as
            // different, since an empty optional never equals a value.
            if (salt != proof.stored.saltHex || verifier != proof.stored.verifierJson) {
                QCoro::Task<> mirroring = _writeStorePair(proof.stored, true);
                co_await mirroring;
            }
        }
    } catch (...) {
        // Tried again at the next unlock; the unlock itself stands.
    }
}

// Sets the first password. The proof is recorded before the key is taken into memory, so a failed
// write leaves the service without a key that no stored proof matches.
QCoro::Task<> AuthService::setupMasterPassword(QString password) {
    Proof proof = co_await _makeProof(std::move(password));
    QCoro::Task<> recording = _recordProof(proof.stored, true);
    co_await recording;
    _masterKey = std::move(proof.key);
    _unlockedWith = proof.stored;
}

// The password is stored for biometric unlocking only after the setup succeeded; an exception from
// the setup skips that step.
QCoro::Task<> AuthService::setupMasterPasswordWithBiometric(QString password, bool enableBiometric) {
    co_await setupMasterPassword(password);
    if (enableBiometric) {
        co_await _storeMasterPasswordForBiometric(std::move(password));
    }
}

// Unlocks the vault with a typed password. Errors on the way, such as a failed read or a malformed
// salt, also come back as false, so callers cannot tell them from a wrong password.
QCoro::Task<bool> AuthService::verifyMasterPassword(QString password) {
    try {
        std::optional<QByteArray> journal;
        if (_reencryptor) {
            journal = co_await _reencryptor->readJournal();
        }
        // An interrupted change comes before the ordinary check: the vault may hold secrets under
        // both keys, and the recorded proof may fit only one of them.
        if (journal) {
            const std::optional<bool> finished = co_await _finishChange(password, *journal);
            wipeByteArray(*journal);
            // No value means the journal could not be read, and the ordinary check below goes on.
            // False means it was read but the password fits neither of its proofs.
            if (finished) {
                if (*finished && _onUnlocked) {
                    _onUnlocked();
                }
                co_return *finished;
            }
        }
        const std::optional<StoredProof> proof = co_await _readProof();
        if (!proof) {
            co_return false;
        }
        std::optional<SecureBytes> key =
            co_await _checkPassword(std::move(password), proof->stored.saltHex, proof->stored.verifierJson);
        if (!key) {
            co_return false;
        }
        _masterKey = std::move(*key);
        _unlockTime = _clock();
        // Remembers which proof this key belongs to, so that lockIfChangedElsewhere can notice
        // when the folder's copy becomes another one.
        _unlockedWith = proof->stored;
        QCoro::Task<> keeping = _keepCopiesInStep(*proof);
        co_await keeping;
        if (_onUnlocked) {
            _onUnlocked();
        }
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Derives a key from the password and returns it only if it opens the verifier. A wrong password
// gives no value, while a malformed salt or verifier throws, because only the decryption is inside
// the try block.
QCoro::Task<std::optional<SecureBytes>> AuthService::_checkPassword(QString password, QString saltHex,
                                                                    QString verifierJson) {
    const QByteArray salt = saltFromHex(saltHex);
    SecureBytes key = co_await EncryptionService::deriveKeyAsync(std::move(password), salt);
    const EncryptedData verifier =
        EncryptedData::fromJson(nlohmann::ordered_json::parse(verifierJson.toStdString()));
    bool matches = false;
    try {
        matches = EncryptionService::decrypt(verifier, key) == QLatin1String(verificationText);
    } catch (const QmError&) {
        matches = false;  // another key: the tag does not verify
    }
    if (!matches) {
        co_return std::nullopt;
    }
    co_return std::optional<SecureBytes>(std::move(key));
}

namespace {

// The journal of a master password change: both proofs, and each key sealed
// under the other, so either password recovers both keys.
struct ChangeJournal {
    // The old and new proofs are kept whole, so a typed password can be tested against either
    // without the folder or the credential store.
    QString oldSalt;
    QString oldVerifier;
    QString newSalt;
    QString newVerifier;
    EncryptedData newKeyUnderOld;
    EncryptedData oldKeyUnderNew;
};

// Marks the JSON as this kind of journal; parseJournal rejects other values, so changing it would
// make journals already written unreadable.
constexpr const char* journalKind = "quillmere_master_password_change";

// Writes the key as hex because encrypt() takes text and raw key bytes need not form valid text.
// The bytes 0a ff become "0aff", and keyFromText turns them back. The intermediate array is wiped.
QString keyText(const SecureBytes& key) {
    QByteArray hex = key.view().toByteArray().toHex();
    QString text = QString::fromLatin1(hex);
    wipeByteArray(hex);
    return text;
}

SecureBytes keyFromText(QString text) {
    QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    SecureBytes key(bytes.constData(), std::size_t(bytes.size()));
    wipeByteArray(bytes);
    text.fill(QLatin1Char('0'));
    return key;
}

// The field names must match those parseJournal asks for, as a missing one makes the whole journal
// unreadable.
QByteArray journalText(const ChangeJournal& journal) {
    nlohmann::ordered_json json;
    json["kind"] = journalKind;
    json["oldSalt"] = journal.oldSalt.toStdString();
    json["oldVerifier"] = journal.oldVerifier.toStdString();
    json["newSalt"] = journal.newSalt.toStdString();
    json["newVerifier"] = journal.newVerifier.toStdString();
    json["newKeyUnderOld"] = journal.newKeyUnderOld.toJson();
    json["oldKeyUnderNew"] = journal.oldKeyUnderNew.toJson();
    return QByteArray::fromStdString(json.dump());
}

// Nothing for a journal that cannot be read (it is then left alone).
std::optional<ChangeJournal> parseJournal(const QByteArray& text) {
    try {
        const auto json = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size());
        if (json.value("kind", std::string()) != journalKind) {
            return std::nullopt;
        }
        auto field = [&](const char* name) {
            return QString::fromStdString(json.at(name).get<std::string>());
        };
        return ChangeJournal{field("oldSalt"),
                             field("oldVerifier"),
                             field("newSalt"),
                             field("newVerifier"),
                             EncryptedData::fromJson(json.at("newKeyUnderOld")),
                             EncryptedData::fromJson(json.at("oldKeyUnderNew"))};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// Completes an interrupted change towards the password that was typed. Returns no value for an
// unreadable journal, false when the password fits neither proof, and true once the vault is
// unlocked. If a step throws before removeJournal, the journal stays and the next unlock can try
// again.
QCoro::Task<std::optional<bool>> AuthService::_finishChange(QString password, QByteArray text) {
    const std::optional<ChangeJournal> journal = parseJournal(text);
    wipeByteArray(text);
    if (!journal) {
        co_return std::nullopt;
    }
    // The typed password decides the direction: every secret ends under its key.
    QString salt = journal->oldSalt;
    QString verifier = journal->oldVerifier;
    // Points at the sealed key that the typed password can open: the old password opens the new
    // key, and the new password opens the old one.
    const EncryptedData* otherSealed = &journal->newKeyUnderOld;
    std::optional<SecureBytes> key = co_await _checkPassword(password, salt, verifier);
    if (!key) {
        salt = journal->newSalt;
        verifier = journal->newVerifier;
        otherSealed = &journal->oldKeyUnderNew;
        key = co_await _checkPassword(password, salt, verifier);
    }
    if (!key) {
        co_return std::optional<bool>(false);
    }
    // Both keys are needed, since the interruption may have left some secrets under each. The
    // other key is recovered from the journal with the one just proved.
    const SecureBytes other = keyFromText(EncryptionService::decrypt(*otherSealed, *key));
    co_await _reencryptor->reencryptAll(other.clone(), key->clone());
    QCoro::Task<> recording = _recordProof(VaultCredentials{salt, verifier}, false);
    co_await recording;
    // Removed only after the secrets and the proof agree; dropping it earlier would lose the only
    // record of the other key if a step failed.
    co_await _reencryptor->removeJournal();
    _masterKey = std::move(*key);
    _unlockTime = _clock();
    _unlockedWith = VaultCredentials{salt, verifier};
    co_return std::optional<bool>(true);
}

QCoro::Task<bool> AuthService::hasMasterPassword() {
    // A copy that cannot be read still marks the folder as a vault: a new
    // password must never be set up over it.
    if (_folder && VaultCredentialsFile(*_folder).exists()) {
        co_return true;
    }
    // Without this check a folder with no proof of its own would be reported as having a password
    // because of an unrelated pair in the credential store.
    if (!_usesCredentialStore()) {
        co_return false;
    }
    const std::optional<QString> salt = co_await _credentials->read(CredentialKeys::masterSalt);
    const std::optional<QString> verifier = co_await _credentials->read(CredentialKeys::passwordVerifier);
    co_return salt.has_value() && verifier.has_value();
}

QCoro::Task<std::optional<QString>> AuthService::masterSaltHex() {
    const std::optional<StoredProof> proof = co_await _readProof();
    if (!proof) {
        co_return std::nullopt;
    }
    co_return proof->stored.saltHex;
}

// Replaces the password in a fixed order: verify the current one, write the journal, re-encrypt,
// record the new proof, remove the journal. Returns false only when the current password is not
// accepted; later failures throw, after an attempt to go back.
QCoro::Task<bool> AuthService::changeMasterPassword(QString currentPassword, QString newPassword) {
    // Its own journal and new proof are no sign of a change made elsewhere.
    struct Changing {
        bool& flag;
        // Set for the whole change and cleared by the destructor on each way out, exceptions
        // included. Meanwhile lockIfChangedElsewhere does nothing.
        explicit Changing(bool& f) : flag(f) { flag = true; }
        ~Changing() { flag = false; }
    } changing{_changing};
    // An unfinished earlier change is completed by this verification first.
    if (!co_await verifyMasterPassword(std::move(currentPassword))) {
        co_return false;
    }
    if (!_reencryptor) {
        throw QmError::state(QStringLiteral("The vault is not available for re-encryption"));
    }
    if (!_masterKey) {
        // Locked again by an interleaved lock() while verifying.
        throw QmError::state(QStringLiteral("Master key not available. User must be unlocked first."));
    }
    // Works on a copy because lock() may run during one of the awaits below and wipe the held key,
    // which a rollback would still need.
    const SecureBytes oldKey = _masterKey->clone();
    // Read before anything is written: the old proof goes into the journal and is what a rollback
    // records again.
    const std::optional<StoredProof> old = co_await _readProof();
    if (!old) {
        throw QmError::state(QStringLiteral("The stored master password disappeared during the change"));
    }
    Proof proof = co_await _makeProof(std::move(newPassword));

    // Before any record changes: whichever password is typed at the next
    // unlock recovers both keys from the journal. Nothing has changed yet if
    // it cannot be written.
    const ChangeJournal journal{old->stored.saltHex,
                                old->stored.verifierJson,
                                proof.stored.saltHex,
                                proof.stored.verifierJson,
                                EncryptionService::encrypt(keyText(proof.key), oldKey),
                                EncryptionService::encrypt(keyText(oldKey), proof.key)};
    co_await _reencryptor->writeJournal(journalText(journal));

    std::exception_ptr failure;
    try {
        // Secrets move first and the proof follows. If either step fails, the journal still holds
        // both keys, so a mixture of the two states can be sorted out.
        co_await _reencryptor->reencryptAll(oldKey.clone(), proof.key.clone());
        QCoro::Task<> recording = _recordProof(proof.stored, false);
        co_await recording;
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure) {
        // The key in memory is switched before the journal is removed, because the vault is
        // already under the new key even if that removal throws.
        _masterKey = std::move(proof.key);
        _unlockedWith = proof.stored;
        // A journal left behind would let the old password take the change
        // back at the next unlock, so the change is only reported done once
        // it is gone.
        co_await _reencryptor->removeJournal();
        co_return true;
    }

    // Back to the old password. What cannot be undone here is finished by
    // the next unlock from the journal, towards whichever password is typed.
    try {
        // The same call with the keys swapped, to bring back the secrets already moved. The
        // journal goes last here too, so a rollback that fails halfway can still be finished at
        // the next unlock.
        co_await _reencryptor->reencryptAll(proof.key.clone(), oldKey.clone());
        QCoro::Task<> restoring = _recordProof(old->stored, false);
        co_await restoring;
        co_await _reencryptor->removeJournal();
    } catch (...) {
        // The original failure is the one to report.
    }
    std::rethrow_exception(failure);
}

// Refuses while no key is held, so the password can be stored this way only after an unlock or a
// setup.
QCoro::Task<> AuthService::storeEncryptedMasterPassword(QString password) {
    if (!_masterKey) {
        throw QmError(QStringLiteral("Master key not available. User must be unlocked first."));
    }
    co_await _storeEncryptedMasterPassword(std::move(password));
}

QCoro::Task<> AuthService::_storeEncryptedMasterPassword(QString password) {
    co_await _storeMasterPasswordForBiometric(std::move(password));
}

QCoro::Task<> AuthService::_storeMasterPasswordForBiometric(QString password) {
    co_await _credentials->write(CredentialKeys::biometricUnlockPassword, password);
}

// A failed read gives the same empty result as a missing entry, so the caller can fall back to
// asking for the password.
QCoro::Task<std::optional<QString>> AuthService::getDecryptedMasterPassword() {
    try {
        // Awaited into a local first: GCC 12 miscompiles "co_return co_await".
        std::optional<QString> password =
            co_await _credentials->read(CredentialKeys::biometricUnlockPassword);
        co_return password;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> AuthService::updateBiometricEnabled() {
    co_await _credentials->remove(CredentialKeys::biometricUnlockPassword);
}

// Reports only whether the person was verified; it neither reads the stored password nor sets a
// key. Unlocking still goes through verifyMasterPassword. A refusal and an error both give false.
QCoro::Task<bool> AuthService::authenticateWithBiometrics() {
    try {
        BiometricAuthenticator::Options options;
        options.biometricOnly = true;
        options.stickyAuth = true;
        options.sensitiveTransaction = true;
        options.useErrorDialogs = true;
        const bool verified =
            co_await _biometrics->authenticate(QString::fromLatin1(biometricReason), options);
        co_return verified;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> AuthService::isBiometricAvailable() {
    const bool canCheck = co_await _biometrics->canCheckBiometrics();
    const bool supported = co_await _biometrics->isDeviceSupported();
    co_return canCheck&& supported;
}

QCoro::Task<QString> AuthService::biometricUnavailableReason() {
    const QString reason = co_await _biometrics->unavailableReason();
    co_return reason;
}

// The limit itself is already too late: with a timeout of 300,000,000 microseconds (five minutes),
// 299,999,999 elapsed is valid and 300,000,000 is not. An expired unlock is only reported here;
// the key stays until lock() is called.
bool AuthService::isUnlockValid(std::chrono::microseconds timeout) const {
    if (!_unlockTime || !_masterKey) {
        return false;
    }
    const qint64 elapsed = _clock().microsSinceEpoch() - _unlockTime->microsSinceEpoch();
    return elapsed < timeout.count();
}

// Overwrites the key before releasing it, so its bytes do not linger in freed memory. Calling it
// while already locked changes nothing.
void AuthService::lock() {
    if (_masterKey) {
        _masterKey->wipe();
    }
    _masterKey.reset();
    _unlockTime.reset();
    _unlockedWith.reset();
}

// Locks when the folder's password was changed by someone else, since the key in memory may no
// longer fit the vault. Returns true only if this call locked it. Without a folder, a key or a
// remembered proof there is nothing to compare.
bool AuthService::lockIfChangedElsewhere() {
    if (!_masterKey || _changing || !_folder || !_unlockedWith) {
        return false;
    }
    // A journal file on disk means a change is under way or was interrupted, so some secrets may
    // already be under another key even while the proof still looks the same.
    bool changed =
        QFileInfo::exists(QDir(*_folder).filePath(QLatin1String(VaultReencryptor::journalFileName)));
    if (!changed) {
        try {
            const std::optional<VaultCredentials> now = VaultCredentialsFile(*_folder).read();
            // A missing copy does not count as a change; only a readable proof that differs from
            // the one used to unlock does.
            changed = now && *now != *_unlockedWith;
        } catch (const QmError&) {
            // An unreadable copy decides nothing (the next unlock rewrites it).
        }
    }
    if (changed) {
        lock();
    }
    return changed;
}

// Hands out a clone because lock() wipes the held key, which would pull it from under a caller
// still using it. Empty while locked.
std::optional<SecureBytes> AuthService::masterKeyCopy() const {
    if (!_masterKey) {
        return std::nullopt;
    }
    return _masterKey->clone();
}

}  // namespace qm
