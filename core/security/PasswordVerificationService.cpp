/*
 * Decides whether a sensitive operation may proceed and remembers the last success. A request
 * first looks at that memory, then tries biometrics if the policy allows, and finally asks for the
 * master password through the caller's dialog. A typed password is checked by deriving a key from
 * it with the vault's salt and comparing that with the key AuthService holds, so a password can
 * only be confirmed while the vault is unlocked. Both routes record success through
 * markAsVerified, and failures while reading the salt, scanning or deriving count as a no.
 */
#include "core/security/PasswordVerificationService.h"

#include <QCoreApplication>

#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"

namespace qm {

PasswordVerificationService::PasswordVerificationService(std::shared_ptr<BiometricAuthenticator> biometrics,
                                                         std::function<AuthService*()> auth, Clock clock)
    : _biometrics(std::move(biometrics)),
      _auth(std::move(auth)),
      _clock(clock ? std::move(clock) : Clock(&Timestamp::now)) {}

void PasswordVerificationService::markAsVerified() {
    _lastVerifiedTime = _clock();
    _isVerified = true;
}

void PasswordVerificationService::clearVerification() {
    _lastVerifiedTime.reset();
    _isVerified = false;
}

// The timeout is the caller's and is applied at query time, so one success can be fresh for one
// policy and stale for another. The bound is exclusive: with 30 seconds, 29,999,999 microseconds
// still count and 30,000,000 do not, and a zero timeout asks again even at the same instant.
bool PasswordVerificationService::needsVerification(std::chrono::microseconds timeout) const {
    if (!_isVerified || !_lastVerifiedTime) {
        return true;
    }
    const qint64 elapsed = _clock().microsSinceEpoch() - _lastVerifiedTime->microsSinceEpoch();
    return !(elapsed < timeout.count());
}

QCoro::Task<bool> PasswordVerificationService::requestVerification(std::shared_ptr<Prompter> prompter,
                                                                   Policy policy, QString operationTitle) {
    // A success still fresh answers at once, without touching the prompter or the sensor.
    if (!needsVerification(policy.timeout)) {
        co_return true;
    }
    QCoro::Task<bool> verifying =
        _performVerification(std::move(prompter), policy, std::move(operationTitle));
    const bool result = co_await verifying;
    co_return result;
}

QCoro::Task<bool> PasswordVerificationService::requestMasterPasswordOnly(std::shared_ptr<Prompter> prompter,
                                                                         QString operationTitle) {
    // No look at needsVerification here: a recent success does not spare the user the dialog.
    // Passing it still renews the remembered time.
    if (!prompter->isCallerMounted()) {
        co_return false;
    }
    const auto result = co_await _showVerificationDialog(std::move(prompter), std::move(operationTitle));
    co_return result;
}

QCoro::Task<bool> PasswordVerificationService::_performVerification(std::shared_ptr<Prompter> prompter,
                                                                    Policy policy, QString operationTitle) {
    if (policy.biometricFullUnlock) {
        QCoro::Task<bool> scanning = _tryBiometricVerification();
        const bool scanned = co_await scanning;
        // A refused, failed or absent scan is not final; control falls through to the password
        // dialog.
        if (scanned) {
            markAsVerified();
            co_return true;
        }
    }
    // The scan may have suspended for a while, and the calling screen can be gone by now.
    if (!prompter->isCallerMounted()) {
        co_return false;
    }
    const auto result = co_await _showVerificationDialog(std::move(prompter), std::move(operationTitle));
    co_return result;
}

QCoro::Task<bool> PasswordVerificationService::_tryBiometricVerification() {
    if (!_biometrics) {
        co_return false;
    }
    try {
        const auto result = co_await _biometrics->authenticate(
            QCoreApplication::translate("PasswordVerificationService", biometricReason),
            BiometricAuthenticator::Options{});
        co_return result;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> PasswordVerificationService::_showVerificationDialog(std::shared_ptr<Prompter> prompter,
                                                                       QString operationTitle) {
    std::optional<QString> saltText;
    try {
        // The salt the vault's key was derived with (its folder's proof).
        AuthService* auth = _auth ? _auth() : nullptr;
        if (auth != nullptr) {
            QCoro::Task<std::optional<QString>> reading = auth->masterSaltHex();
            saltText = co_await reading;
        }
    } catch (...) {
        co_return false;  // a question: every failure is a no
    }
    // No salt means there is no master password to check against. The screen is asked about again
    // because reading the salt suspended.
    if (!saltText || !prompter->isCallerMounted()) {
        co_return false;
    }
    QByteArray salt;
    try {
        salt = AuthService::saltFromHex(*saltText);
    } catch (...) {
        co_return false;
    }
    // Not a capturing coroutine: the lambda only forwards to a member coroutine
    // taking its arguments by value.
    Prompter::Check check = [this, salt](QString typed) {
        return _checkTypedPassword(std::move(typed), salt);
    };
    const std::optional<QString> password = co_await prompter->showPasswordDialog(
        operationTitle, QCoreApplication::translate("PasswordVerificationService", dialogHint),
        std::move(check));
    // Nothing means the dialog was closed, and the remembered state stays as it was. A returned
    // text has, by the Prompter's contract, already been accepted, so it is not checked again.
    if (!password) {
        co_return false;
    }
    markAsVerified();
    co_return true;
}

QCoro::Task<bool> PasswordVerificationService::_checkTypedPassword(QString typed, QByteArray salt) {
    try {
        AuthService* auth = _auth ? _auth() : nullptr;
        if (auth == nullptr || !auth->masterKey()) {
            co_return false;  // locked: no key to compare with
        }
        const SecureBytes key = co_await EncryptionService::deriveKeyAsync(std::move(typed), std::move(salt));
        // Fetched anew because the vault may have been locked, or the service replaced, during the
        // derivation; the earlier pointer and key cannot be relied on after the wait.
        auth = _auth ? _auth() : nullptr;
        if (auth == nullptr || !auth->masterKey()) {
            co_return false;
        }
        // Compared in place: no unwiped copy of either key is made.
        co_return key.size() == auth->masterKey()->size() && key == *auth->masterKey();
    } catch (...) {
        co_return false;
    }
}

bool PasswordVerificationService::_listEquals(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace qm
