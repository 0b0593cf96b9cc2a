#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "crypto/SecureBytes.h"

namespace qm {

// AES-256 in Galois/Counter Mode (NIST SP 800-38D) with 12-byte nonces and
// 16-byte tags, whole buffers in one call.
class AesGcm {
public:
    static constexpr int keyLength = 32;
    static constexpr int nonceLength = 12;
    static constexpr int tagLength = 16;

    struct Sealed {
        QByteArray ciphertext;  // as long as the plaintext
        QByteArray tag;         // 16 bytes
    };

    // The caller supplies a fresh nonce for every call under the same key.
    static Sealed encrypt(const SecureBytes& key, QByteArrayView nonce, QByteArrayView plaintext,
                          QByteArrayView aad = {});
    // Raises QmError when the tag does not verify (wrong key, changed nonce,
    // ciphertext, tag or associated data) or a length is wrong.
    static SecureBytes decrypt(const SecureBytes& key, QByteArrayView nonce, QByteArrayView ciphertext,
                               QByteArrayView tag, QByteArrayView aad = {});
};

}  // namespace qm
