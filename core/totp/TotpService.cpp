/*
 * Computes time-based one-time codes and the time left in their period, and converts secrets to
 * and from Base32. A code starts from the decoded secret and the number of whole periods since the
 * epoch, goes through an HMAC, and is cut down to the wanted digits. The variants without a time
 * argument read the clock and pass it to those with one, so the calculation itself can be repeated
 * for a fixed time.
 */
#include "core/totp/TotpService.h"

#include <chrono>

#include "common/QmError.h"

namespace qm {

namespace {

// Rounds down where C++ division rounds toward zero: -1 / 30 is 0 there but -1 here. Times before
// the epoch thus get periods of their own instead of sharing period 0. The divisor must not be
// zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

void checkUsable(int digits, int period) {
    if (!TotpService::isUsable(digits, period)) {
        throw QmError::format(
            QStringLiteral("Unusable TOTP parameters: digits %1, period %2").arg(digits).arg(period));
    }
}

}  // namespace

bool TotpService::isUsable(int digits, int period) {
    return digits >= minDigits && digits <= maxDigits && period >= 1;
}

std::int64_t TotpService::nowSeconds() {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    return floorDiv(floorDiv(micros, 1000), 1000);
}

QString TotpService::generateCode(const TotpEntry& entry) {
    return generateTotpCode(entry.secret, entry.digits, entry.period, entry.algorithm);
}

QString TotpService::generateTotpCode(const QString& secret, int digits, int period,
                                      const QString& algorithm) {
    return generateTotpCodeAt(secret, digits, period, algorithm, nowSeconds());
}

QString TotpService::generateTotpCodeAt(const QString& secret, int digits, int period,
                                        const QString& algorithm, std::int64_t unixSeconds) {
    // Must come before the division by period and the modulus below.
    checkUsable(digits, period);
    const QByteArray key = decodeBase32(secret);
    const std::int64_t counter = floorDiv(unixSeconds, period);
    char message[8];
    for (int i = 0; i < 8; ++i) {
        // The counter is written with its highest byte first: 59 seconds with a period of 30 give
        // counter 1, sent as seven zero bytes and a 1.
        message[i] = char((std::uint64_t(counter) >> (56 - 8 * i)) & 0xFF);
    }
    const QByteArray h = Hmac::compute(hashAlgorithmNamed(algorithm), key, QByteArrayView(message, 8));
    // Going through uint8_t prevents sign extension, which would turn the byte 0xFF into
    // 0xFFFFFFFF where char is signed.
    const auto byte = [&h](int i) { return std::uint32_t(std::uint8_t(h[i])); };
    // The low four bits give an offset of 0 to 15, so the four bytes read end at index 18 at most,
    // inside even the 20 bytes of SHA-1.
    const int offset = int(byte(int(h.size()) - 1) & 0x0F);
    const std::uint32_t value =
        ((byte(offset) & 0x7F) << 24) | (byte(offset + 1) << 16) | (byte(offset + 2) << 8) | byte(offset + 3);
    // With six digits, 1284755224 gives 755224. Leading zeros belong to the code, so a remainder
    // of 42 becomes "000042".
    const std::int64_t code = std::int64_t(value) % powerOfTen(digits);
    return QString::number(code).rightJustified(digits, QLatin1Char('0'));
}

int TotpService::getRemainingSeconds(int period) {
    return remainingSecondsAt(period, nowSeconds());
}

double TotpService::getProgress(int period) {
    // A period below 1 raises inside getRemainingSeconds, before the division takes place.
    return double(getRemainingSeconds(period)) / double(period);
}

int TotpService::remainingSecondsAt(int period, std::int64_t unixSeconds) {
    if (period < 1) {
        throw QmError::format(QStringLiteral("Unusable TOTP period: %1").arg(period));
    }
    // The elapsed part is 0 to period - 1, so the result is never 0: with a period of 30, second
    // 60 gives 30 and second 89 gives 1.
    const std::int64_t elapsed = unixSeconds - floorDiv(unixSeconds, period) * period;
    return int(period - elapsed);
}

QByteArray TotpService::decodeBase32(const QString& text) {
    QByteArray out;
    out.reserve(text.size() * 5 / 8);
    std::uint32_t buffer = 0;
    int bits = 0;
    // Upper-case the whole text first: full case mapping may turn one
    // character into several letters.
    const QString upper = text.toUpper();
    for (const QChar ch : upper) {
        const char16_t c = ch.unicode();
        int v;
        if (c >= u'A' && c <= u'Z') {
            v = c - u'A';
        } else if (c >= u'2' && c <= u'7') {
            v = c - u'2' + 26;
        } else {
            continue;
        }
        buffer = ((buffer << 5) | std::uint32_t(v)) & 0xFFFF;  // only the low 13 bits are ever needed
        bits += 5;
        // At most 7 bits are left over from earlier letters, so a letter completes at most one
        // byte. "MY" supplies ten bits: eight form 0x66 and the last two are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

bool TotpService::isAcceptableSecret(const QString& secret) {
    // Characters are checked before case mapping, so "ß" is refused here although decodeBase32
    // would read it as "SS". A lone "A" passes the loop but yields no whole byte and fails at the
    // end.
    for (const QChar ch : secret) {
        const char16_t c = ch.unicode();
        const bool base32 = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'2' && c <= u'7');
        if (!base32 && c != u' ' && c != u'=') {
            return false;
        }
    }
    return !decodeBase32(secret).isEmpty();
}

bool TotpService::isSupportedAlgorithm(const QString& algorithm) {
    const QString name = algorithm.toUpper();
    return name == QLatin1String("SHA1") || name == QLatin1String("SHA256") ||
           name == QLatin1String("SHA512");
}

QString TotpService::encodeBase32(const QByteArray& bytes) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString out;
    out.reserve((bytes.size() * 8 + 4) / 5);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char byte : bytes) {
        buffer = ((buffer << 8) | std::uint8_t(byte)) & 0xFFF;  // at most 12 pending bits
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            out.append(QLatin1Char(alphabet[(buffer >> bits) & 0x1F]));
        }
    }
    if (bits > 0) {
        // Pads the last group with zero bits on the right: 0x66 gives "M", then its remaining bits
        // 110 become 11000, which is "Y".
        out.append(QLatin1Char(alphabet[(buffer << (5 - bits)) & 0x1F]));
    }
    return out;
}

HashAlgorithm TotpService::hashAlgorithmNamed(const QString& algorithm) {
    const QString name = algorithm.toUpper();
    if (name == QLatin1String("SHA256")) {
        return HashAlgorithm::sha256;
    }
    if (name == QLatin1String("SHA512")) {
        return HashAlgorithm::sha512;
    }
    return HashAlgorithm::sha1;
}

// Needs 64 bits, since ten digits give 10000000000.
std::int64_t TotpService::powerOfTen(int digits) {
    std::int64_t result = 1;
    for (int i = 0; i < digits; ++i) {
        result *= 10;
    }
    return result;
}

}  // namespace qm
