#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qm {

enum class HashAlgorithm { sha1, sha256, sha512 };

// HMAC (RFC 2104) over SHA-1, SHA-256 or SHA-512.
class Hmac {
public:
    static QByteArray compute(HashAlgorithm algorithm, QByteArrayView key, QByteArrayView data);
};

}  // namespace qm
