/*
 * Supplies random bytes and unbiased integers from OpenSSL's generator. All requests go through
 * fill, which throws on failure, so callers never receive a partly filled buffer.
 */
#include "crypto/SecureRandom.h"

#include <openssl/rand.h>

#include <limits>

#include "common/QmError.h"
#include "crypto/OpenSslError.h"

namespace qm {

namespace {

void fill(unsigned char* out, std::size_t count) {
    if (count && RAND_bytes(out, int(count)) != 1) {
        throwOpenSslError(QStringLiteral("RAND_bytes"));
    }
}

}  // namespace

QByteArray SecureRandom::bytes(int count) {
    // Left uninitialized because fill either overwrites every byte or throws.
    QByteArray out(count, Qt::Uninitialized);
    fill(reinterpret_cast<unsigned char*>(out.data()), std::size_t(count));
    return out;
}

SecureBytes SecureRandom::secureBytes(std::size_t count) {
    SecureBytes out(count);
    fill(out.data(), count);
    return out;
}

std::uint32_t SecureRandom::uniform(std::uint32_t bound) {
    if (bound == 0) {
        throw QmError(QStringLiteral("SecureRandom: bound must be positive"));
    }
    // 2^32 mod bound values at the top would make small results more likely.
    const std::uint64_t range = std::uint64_t(std::numeric_limits<std::uint32_t>::max()) + 1;
    // For bound 10, 2^32 % 10 is 6, so limit is 4294967290 and the top six draws are repeated. For
    // a power of two limit is 2^32 itself, which needs the 64-bit type, and no draw is rejected.
    const std::uint64_t limit = range - range % bound;
    for (;;) {
        std::uint32_t draw = 0;
        fill(reinterpret_cast<unsigned char*>(&draw), sizeof draw);
        if (draw < limit) {
            return draw % bound;
        }
    }
}

}  // namespace qm
