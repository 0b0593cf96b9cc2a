#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/models/TotpEntry.h"
#include "crypto/Hmac.h"

namespace qm {

// Time-based one-time codes (RFC 6238 over RFC 4226) for authenticator
// entries. Stateless; reads only the system clock.
class TotpService {
public:
    static constexpr int minDigits = 1;
    static constexpr int maxDigits = 10;

    static QString generateCode(const TotpEntry& entry);
    // Raises QmError for digits outside 1..10 or a period below 1: such
    // values would divide by zero or overflow the modulus.
    static QString generateTotpCode(const QString& secret, int digits, int period, const QString& algorithm);
    // Whole seconds until the code changes, 1..period.
    static int getRemainingSeconds(int period);
    // Remaining seconds / period, in (0, 1].
    static double getProgress(int period);

    // The same at a given time (whole seconds since the epoch).
    static QString generateTotpCodeAt(const QString& secret, int digits, int period, const QString& algorithm,
                                      std::int64_t unixSeconds);
    static int remainingSecondsAt(int period, std::int64_t unixSeconds);
    static std::int64_t nowSeconds();

    // Lenient: case-insensitive, everything outside A-Z and 2-7 is skipped,
    // leftover bits are dropped.
    static QByteArray decodeBase32(const QString& text);
    // "SHA256" and "SHA512" (any case) select those; anything else SHA-1.
    static HashAlgorithm hashAlgorithmNamed(const QString& algorithm);
    static std::int64_t powerOfTen(int digits);
    // True when digits and period can produce codes.
    static bool isUsable(int digits, int period);

    // Rules for secrets and algorithms typed by the user or read from links
    // and imports (stored records are never judged by them): a secret may
    // hold only Base32 letters in any case, spaces and "=" padding, and must
    // decode to at least one byte; the algorithm must be SHA1, SHA256 or
    // SHA512 in any case.
    static bool isAcceptableSecret(const QString& secret);
    static bool isSupportedAlgorithm(const QString& algorithm);
    // Unpadded upper-case Base32 of the bytes.
    static QString encodeBase32(const QByteArray& bytes);
};

}  // namespace qm
