/*
 * Turns an entry's encrypted password into plain text with the master key that AuthService holds,
 * and reports a locked vault or a failed decryption as a displayable notice in the result.
 */
#include "state/passwords/PasswordSecrets.h"

#include <QCoreApplication>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"

namespace qm {

SecretOutcome decryptEntrySecret(const AuthService& auth, const PasswordEntry& entry) {
    // Must come before the dereference of the key below.
    if (!auth.masterKey()) {
        return {std::nullopt, QCoreApplication::translate("PasswordSecrets", "密码库已锁定")};
    }
    try {
        return {EncryptionService::decrypt(entry.encryptedPassword, *auth.masterKey()), QString()};
    } catch (const QmError& error) {
        return {std::nullopt,
                QCoreApplication::translate("PasswordSecrets", "解密失败: ") + error.displayText()};
    } catch (const std::exception& error) {
        return {std::nullopt, QCoreApplication::translate("PasswordSecrets", "解密失败: ") +
                                  QString::fromUtf8(error.what())};
    }
}

}  // namespace qm
