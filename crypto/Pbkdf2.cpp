/*
 * Derives a key of the requested length from a password and salt with PBKDF2, writing it straight
 * into a SecureBytes so that it is wiped when released.
 */
#include "crypto/Pbkdf2.h"

#include <openssl/evp.h>

#include "common/QmError.h"
#include "crypto/OpenSslError.h"

namespace qm {

SecureBytes Pbkdf2::hmacSha256(QByteArrayView password, QByteArrayView salt, int iterations,
                               std::size_t keyLength) {
    // OpenSSL needs at least one iteration, and a zero length would leave the key buffer null.
    if (iterations < 1 || keyLength == 0) {
        throw QmError(QStringLiteral("PBKDF2: iterations and key length must be positive"));
    }
    SecureBytes key(keyLength);
    // A null pointer with length 0 is fine for OpenSSL, but keep it non-null.
    static const char empty = 0;
    // Only the pointer is replaced for empty input; the length passed on is still 0.
    const char* pass = password.isEmpty() ? &empty : password.data();
    const auto* saltBytes = reinterpret_cast<const unsigned char*>(salt.isEmpty() ? &empty : salt.data());
    if (PKCS5_PBKDF2_HMAC(pass, int(password.size()), saltBytes, int(salt.size()), iterations, EVP_sha256(),
                          int(keyLength), key.data()) != 1) {
        throwOpenSslError(QStringLiteral("PBKDF2"));
    }
    return key;
}

}  // namespace qm
