#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include "core/models/EncryptedData.h"
#include "crypto/SecureBytes.h"

namespace qm {

// What a key-derivation worker is given: copies only, nothing shared with
// the caller.
struct DeriveKeyParams {
    QString password;
    QByteArray salt;
    int iterations = 100000;
    int keyLength = 32;
};

// Every cryptographic operation of the vault. Stateless: keys and passwords
// are never kept after a call returns.
class EncryptionService {
public:
    static constexpr int iterations = 100000;
    static constexpr int keyLength = 32;
    static constexpr int saltLength = 16;
    static constexpr int nonceLength = 12;
    static constexpr int tagLength = 16;

    // PBKDF2-HMAC-SHA256 over the UTF-8 bytes of the password (no trimming,
    // no normalisation), run on a worker thread so the event loop keeps
    // running. Same password and salt always give the same 32-byte key.
    static QCoro::Task<SecureBytes> deriveKeyAsync(QString password, QByteArray salt);

    static QByteArray generateSalt();
    static QByteArray generateNonce();

    // AES-256-GCM with a fresh nonce and empty associated data.
    static EncryptedData encrypt(const QString& plaintext, const SecureBytes& key);
    // Raises QmError on malformed Base64, a tag that does not verify (wrong
    // key or any altered field) or plaintext that is not valid UTF-8.
    static QString decrypt(const EncryptedData& data, const SecureBytes& key);

    // The derivation itself, blocking; what the worker runs.
    static SecureBytes deriveKey(const DeriveKeyParams& params);
    // encrypt() with a given nonce, so known-answer vectors can be checked.
    // Never reuse a nonce under one key.
    static EncryptedData encryptWithNonce(const QString& plaintext, const SecureBytes& key,
                                          const QByteArray& nonce);

private:
    static QByteArray _randomBytes(int length);
    // Strict standard Base64 (RFC 4648 section 4); raises QmError otherwise.
    static QByteArray _decodeBase64(const QString& text, const char* field);
};

}  // namespace qm
