/*
 * Pins down TotpService: Base32 in both directions, code generation against the RFC 6238 tables,
 * and the time left in a step. The functions ending in "At" take the time as an argument and can
 * be checked exactly; those that read the clock are checked by range or against each other.
 * Decoding and hash choice are lenient and fall back silently, whereas isAcceptableSecret and
 * isSupportedAlgorithm are the strict checks for input. Digits or periods that cannot be used
 * raise QmError.
 */
#include "core/totp/TotpService.h"

#include <gtest/gtest.h>

#include "common/QmError.h"
#include "core/logging/LogService.h"

namespace qm {
namespace {

// RFC 6238 appendix B seeds, in Base32.
const QString sha1Seed = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
// Each hash has a seed as long as its output. Here 32 bytes are 256 bits, which take 52 Base32
// characters, and four "=" fill the last group of eight.
const QString sha256Seed = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA====");
// 64 bytes are 512 bits, hence 103 characters and a single "=".
const QString sha512Seed = QStringLiteral(
    "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNA"
    "=");

TEST(TotpServiceTest, ReproducesRfc6238AppendixB) {
    struct Row {
        // 64 bits wide because the last row, 20000000000, does not fit in 32.
        std::int64_t time;
        const char* sha1;
        const char* sha256;
        const char* sha512;
    };
    // The times 1111111109 and 1111111111 lie on either side of a step boundary: divided by 30
    // they give counters 37037036 and 37037037, so their codes differ.
    const Row rows[] = {
        {59, "94287082", "46119246", "90693936"},         {1111111109, "07081804", "68084774", "25091201"},
        {1111111111, "14050471", "67062674", "99943326"}, {1234567890, "89005924", "91819424", "93441116"},
        {2000000000, "69279037", "90698825", "38618901"}, {20000000000, "65353130", "77737706", "47863826"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.time);
        EXPECT_EQ(TotpService::generateTotpCodeAt(sha1Seed, 8, 30, QStringLiteral("SHA1"), r.time),
                  QLatin1String(r.sha1));
        EXPECT_EQ(TotpService::generateTotpCodeAt(sha256Seed, 8, 30, QStringLiteral("SHA256"), r.time),
                  QLatin1String(r.sha256));
        EXPECT_EQ(TotpService::generateTotpCodeAt(sha512Seed, 8, 30, QStringLiteral("SHA512"), r.time),
                  QLatin1String(r.sha512));
    }
}

TEST(TotpServiceTest, MessyBase32GivesTheSameCodeAsCleanCapitals) {
    const QString messy = QStringLiteral("gezd gnbv gy3t qojq gezd gnbv gy3t qojq====");
    EXPECT_EQ(TotpService::decodeBase32(messy), QByteArray("12345678901234567890"));
    EXPECT_EQ(TotpService::generateTotpCodeAt(messy, 8, 30, QStringLiteral("SHA1"), 1111111109),
              QStringLiteral("07081804"));
    // The RFC lists 8-digit codes, so the 6-digit ones are compared with those from the clean
    // seed.
    for (const std::int64_t t : {59LL, 1234567890LL, 2000000000LL}) {
        EXPECT_EQ(TotpService::generateTotpCodeAt(messy, 6, 30, QStringLiteral("SHA1"), t),
                  TotpService::generateTotpCodeAt(sha1Seed, 6, 30, QStringLiteral("SHA1"), t));
    }
}

TEST(TotpServiceTest, Base32DecodingIsLenient) {
    struct Case {
        const char* text;
        QByteArray expected;
    };
    // Each valid character adds 5 bits and each full 8 bits make a byte. "MZXW6YTBO" has 9
    // characters, 45 bits, so five bytes come out and 5 bits are dropped; "M" alone gives nothing.
    // The digits 0, 1, 8 and 9 are outside the alphabet and are skipped.
    const Case cases[] = {
        {"", QByteArray()},
        {"0189 -=!", QByteArray()},  // no valid character at all
        {"MZXW6===", QByteArray("foo")},
        {"mzxw6ytboi", QByteArray("foobar")},
        {"MZ-XW-6Y-TB-OI", QByteArray("foobar")},
        {"MZXW6YTBO", QByteArray("fooba")},  // pending bits dropped
        {"M", QByteArray()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TotpService::decodeBase32(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
    // Full upper-casing: "ß" becomes "SS".
    EXPECT_EQ(TotpService::decodeBase32(QStringLiteral("ß")),
              TotpService::decodeBase32(QStringLiteral("SS")));
}

TEST(TotpServiceTest, HashChoice) {
    EXPECT_EQ(TotpService::hashAlgorithmNamed(QStringLiteral("sha256")), HashAlgorithm::sha256);
    EXPECT_EQ(TotpService::hashAlgorithmNamed(QStringLiteral("SHA512")), HashAlgorithm::sha512);
    // Unknown names quietly become SHA1 here, even "SHA-256". Code that must refuse them has to
    // ask isSupportedAlgorithm first.
    EXPECT_EQ(TotpService::hashAlgorithmNamed(QStringLiteral("SHA-256")), HashAlgorithm::sha1);
    EXPECT_EQ(TotpService::hashAlgorithmNamed(QString()), HashAlgorithm::sha1);
    EXPECT_EQ(TotpService::hashAlgorithmNamed(QStringLiteral("MD5")), HashAlgorithm::sha1);
}

TEST(TotpServiceTest, CodesArePaddedToTheirLength) {
    // Truncated values with fewer digits than asked keep their leading zeros.
    EXPECT_EQ(TotpService::generateTotpCodeAt(sha1Seed, 8, 30, QStringLiteral("SHA1"), 1111111109),
              QStringLiteral("07081804"));
    // The same moment as above with a smaller modulus: the last six digits of 07081804, leading
    // zero included.
    EXPECT_EQ(TotpService::generateTotpCodeAt(sha1Seed, 6, 30, QStringLiteral("SHA1"), 1111111109),
              QStringLiteral("081804"));
    // The truncated value has 31 bits, at most 2147483647, so ten digits are the most it can fill.
    EXPECT_EQ(TotpService::generateTotpCodeAt(sha1Seed, 10, 30, QStringLiteral("SHA1"), 1111111109).size(),
              10);
    // An empty secret still gives a code, computed from an empty key; refusing it is left to
    // isAcceptableSecret.
    EXPECT_EQ(TotpService::generateTotpCodeAt(QString(), 6, 30, QStringLiteral("SHA1"), 59).size(), 6);
    EXPECT_EQ(TotpService::powerOfTen(0), 1);
    // Ten to the tenth exceeds 32 bits, so the result type has to be wider.
    EXPECT_EQ(TotpService::powerOfTen(10), 10000000000LL);
}

TEST(TotpServiceTest, UnusableParametersRaiseInsteadOfDividingByZero) {
    struct Case {
        int digits, period;
    };
    // A period of 0 would divide by zero, and 10^19 for 19 digits would overflow a signed 64-bit
    // integer.
    for (const Case c : {Case{0, 30}, Case{11, 30}, Case{19, 30}, Case{6, 0}, Case{6, -30}}) {
        EXPECT_THROW(
            TotpService::generateTotpCodeAt(sha1Seed, c.digits, c.period, QStringLiteral("SHA1"), 59),
            QmError)
            << c.digits << "/" << c.period;
    }
    EXPECT_THROW(TotpService::getRemainingSeconds(0), QmError);
}

TEST(TotpServiceTest, RemainingSecondsAndProgress) {
    // The result is the period minus the time modulo the period. 1200 is a multiple of 30 and
    // gives the full 30, 1199 gives 30 - 29 = 1, and 0 does not occur.
    EXPECT_EQ(TotpService::remainingSecondsAt(30, 1200), 30);
    EXPECT_EQ(TotpService::remainingSecondsAt(30, 1199), 1);
    EXPECT_EQ(TotpService::remainingSecondsAt(30, 1201), 29);
    EXPECT_EQ(TotpService::remainingSecondsAt(60, 59), 1);
    // These two read the real clock, so a range is all that can be expected. Progress may reach 1
    // but not 0, like the seconds left, which run from 1 to the period.
    const int remaining = TotpService::getRemainingSeconds(30);
    EXPECT_GE(remaining, 1);
    EXPECT_LE(remaining, 30);
    const double progress = TotpService::getProgress(30);
    EXPECT_GT(progress, 0.0);
    EXPECT_LE(progress, 1.0);
}

TEST(TotpServiceTest, GenerateCodeUsesTheEntryAndLogsNothingSecret) {
    // The period is not set, so the comparison with 30 below also relies on the entry's default.
    TotpEntry entry;
    entry.secret = sha1Seed;
    entry.digits = 8;
    entry.algorithm = QStringLiteral("SHA256");
    const QString code = TotpService::generateCode(entry);
    EXPECT_EQ(code, TotpService::generateTotpCode(sha1Seed, 8, 30, QStringLiteral("SHA256")));
    for (const LogEntry& log : LogService::instance().logs()) {
        EXPECT_FALSE(log.message().contains(sha1Seed));
    }
}

// Typed and imported secrets: Base32 letters in any case, spaces and "="
// padding, at least one whole key byte.
TEST(TotpServiceTest, AcceptableSecrets) {
    struct Case {
        const char* secret;
        bool acceptable;
    };
    // "GE" is 10 bits and holds one whole byte; "G" has only 5 bits. A plain space is the one kind
    // of white space allowed: the tab and the line feed are refused, so pasted text needs trimming
    // first.
    const Case cases[] = {
        {"JBSWY3DPEHPK3PXP", true},
        {"jbsw y3dp ehpk 3pxp", true},
        {"GEZDGNBV====", true},
        {"GE", true},
        {"G", false},
        {"", false},
        {"  ==  ", false},
        {"!!!", false},
        {"GEZD-GNBV", false},
        {"GEZDGNB1", false},
        {"GEZDGNB8", false},
        {"GEZD\tGNBV", false},
        {"ÄBCDEFGH", false},
        {"GEZDGNBV\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TotpService::isAcceptableSecret(QString::fromUtf8(c.secret)), c.acceptable) << c.secret;
    }
    for (const char* name : {"SHA1", "sha256", "Sha512"}) {
        EXPECT_TRUE(TotpService::isSupportedAlgorithm(QLatin1String(name))) << name;
    }
    // The name must match apart from case; hyphens and blanks are not forgiven.
    for (const char* name : {"", "MD5", "SHA-256", "SHA384", "SHA 1", "SHA1 "}) {
        EXPECT_FALSE(TotpService::isSupportedAlgorithm(QLatin1String(name))) << name;
    }
}

TEST(TotpServiceTest, Base32EncodingIsTheInverseOfDecoding) {
    EXPECT_EQ(TotpService::encodeBase32(QByteArray("12345678901234567890")), sha1Seed);
    // The encoder writes no padding: the usual form would be "MZXW6===".
    EXPECT_EQ(TotpService::encodeBase32(QByteArray("foo")), QStringLiteral("MZXW6"));
    EXPECT_EQ(TotpService::encodeBase32(QByteArray()), QString());
    QByteArray bytes;
    // The byte is appended after the check, so length equals the size of bytes in each pass.
    // Lengths 0 to 39 meet each remainder modulo 5, and with it each shape of the last Base32
    // group, eight times.
    for (int length = 0; length < 40; ++length) {
        EXPECT_EQ(TotpService::decodeBase32(TotpService::encodeBase32(bytes)), bytes) << length;
        bytes.append(char(0xA5 ^ (length * 37)));
    }
}

}  // namespace
}  // namespace qm
