#pragma once

#include <QByteArrayView>

#include "crypto/SecureBytes.h"

namespace qm {

// PBKDF2 (RFC 8018) with HMAC-SHA-256 as the pseudo-random function.
class Pbkdf2 {
public:
    static SecureBytes hmacSha256(QByteArrayView password, QByteArrayView salt, int iterations,
                                  std::size_t keyLength);
};

}  // namespace qm
