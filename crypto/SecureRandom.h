#pragma once

#include <QByteArray>
#include <cstdint>

#include "crypto/SecureBytes.h"

namespace qm {

// The operating system's secure random source (through OpenSSL's DRBG,
// seeded by the OS; never seeded by the program).
class SecureRandom {
public:
    static QByteArray bytes(int count);
    static SecureBytes secureBytes(std::size_t count);
    // A uniform integer in [0, bound), bound >= 1, without modulo bias:
    // draws outside the largest multiple of bound are rejected and redrawn.
    static std::uint32_t uniform(std::uint32_t bound);
};

}  // namespace qm
