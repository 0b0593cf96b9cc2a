/*
 * Checks how otpauth links become TOTP entries: the defaults for a minimal link, a table of
 * accepted variants and a list of links that must be refused. parseOtpAuthUri() reports refusal as
 * an empty optional, while TotpEntry::fromOtpAuthUri() throws QmError for the same reason, so
 * callers choose how to handle it.
 */
#include "core/models/TotpEntryOtpAuth.h"

#include <gtest/gtest.h>

#include "common/QmError.h"

namespace qm {
namespace {

TEST(TotpEntryOtpAuthTest, LabelWithIssuerPrefixAndDefaults) {
    // The entry takes its id from the clock, so the test brackets the call with two readings
    // instead of expecting a fixed value.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const auto entry =
        parseOtpAuthUri(QStringLiteral("otpauth://totp/Example:alice?secret=jbakq3syrdoz7pza"));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->issuer, QStringLiteral("Example"));
    EXPECT_EQ(entry->name, QStringLiteral("alice"));
    EXPECT_EQ(entry->account, QStringLiteral("alice"));
    EXPECT_EQ(entry->secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
    EXPECT_EQ(entry->digits, 6);
    EXPECT_EQ(entry->period, 30);
    EXPECT_EQ(entry->algorithm, QStringLiteral("SHA1"));
    EXPECT_EQ(entry->groupId, QStringLiteral("default"));
    ASSERT_TRUE(entry->id.startsWith(QStringLiteral("totp_")));
    // Skips the five characters of "totp_"; the rest is the creation time in milliseconds, which
    // must equal createdAt exactly.
    const qint64 idMillis = entry->id.mid(5).toLongLong();
    EXPECT_GE(idMillis, before);
    EXPECT_LE(idMillis, after);
    EXPECT_EQ(entry->createdAt, entry->updatedAt);
    EXPECT_EQ(entry->createdAt.dateTime.toMSecsSinceEpoch(), idMillis);
}

TEST(TotpEntryOtpAuthTest, AcceptedLinks) {
    struct Case {
        const char* link;
        const char* issuer;
        const char* account;
        int digits;
        int period;
        const char* algorithm;
        const char* secret;
    };
    // The label splits at its first colon, so "A:b:c" gives issuer "A" and account "b:c". Both
    // parts are trimmed when there is a colon, but a label without one keeps its blanks. An issuer
    // parameter wins over the prefix, and digits that are not a number fall back to 6.
    const Case cases[] = {
        {"otpauth://totp/Example:alice?secret=S&issuer=Other", "Other", "alice", 6, 30, "SHA1", "S"},
        {"otpauth://totp/A:b:c?secret=S", "A", "b:c", 6, 30, "SHA1", "S"},
        {"otpauth://totp/%20alice%20?secret=S", "", " alice ", 6, 30, "SHA1", "S"},
        {"otpauth://totp/%20Ex%20:%20bob%20?secret=S", "Ex", "bob", 6, 30, "SHA1", "S"},
        {"otpauth://totp/x?secret=S&digits=abc&period=60", "", "x", 6, 60, "SHA1", "S"},
        {"otpauth://totp/x?secret=S&digits=8&algorithm=sha256", "", "x", 8, 30, "SHA256", "S"},
        {"otpauth://totp/x?secret=S&algorithm=md5", "", "x", 6, 30, "MD5", "S"},
        {"OTPAUTH://TOTP/x?secret=S", "", "x", 6, 30, "SHA1", "S"},
        // Form decoding of parameters, the last occurrence counts.
        {"otpauth://totp/x?secret=a&secret=b+c&issuer=ACME+Co%2B%E4%B8%AD", "ACME Co+中", "x", 6, 30, "SHA1",
         "B C"},
        {"otpauth://totp/x?secret=S&counter=5&image=http%3A%2F%2Fa", "", "x", 6, 30, "SHA1", "S"},
        {"otpauth://totp/%E5%BC%A0%E4%B8%89@mail?secret=S&digits=10&period=1", "", "张三@mail", 10, 1, "SHA1",
         "S"},
        {"otpauth://totp/?secret=S", "", "", 6, 30, "SHA1", "S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const auto entry = parseOtpAuthUri(QString::fromUtf8(c.link));
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->issuer, QString::fromUtf8(c.issuer));
        EXPECT_EQ(entry->account, QString::fromUtf8(c.account));
        // Name and account both start out as the account part of the label.
        EXPECT_EQ(entry->name, QString::fromUtf8(c.account));
        EXPECT_EQ(entry->digits, c.digits);
        EXPECT_EQ(entry->period, c.period);
        EXPECT_EQ(entry->algorithm, QString::fromUtf8(c.algorithm));
        EXPECT_EQ(entry->secret, QString::fromUtf8(c.secret));
    }
}

TEST(TotpEntryOtpAuthTest, RefusedLinks) {
    // Numbers that parse but lie out of range refuse the link instead of falling back: digits 0
    // and 11 fail where 10 is accepted, and period 0 fails where 1 is accepted. A link without the
    // slash after "totp" is refused, though an empty label after the slash is allowed. Broken
    // percent escapes and bytes that are not UTF-8 refuse it too.
    const char* links[] = {
        "otpauth://hotp/Example:alice?secret=S",
        "https://totp/Example:alice?secret=S",
        "otpauth://totp/Example:alice",
        "otpauth://totp/Example:alice?secret=",
        "otpauth://totp/Example:alice?issuer=X",
        "otpauth://totp?secret=S",
        "otpauth://totp/x?secret=S&digits=0",
        "otpauth://totp/x?secret=S&digits=11",
        "otpauth://totp/x?secret=S&digits=19",
        "otpauth://totp/x?secret=S&period=0",
        "otpauth://totp/x?secret=S&period=-30",
        "otpauth://totp/x?secret=S%zz",
        "otpauth://totp/x?secret=S&issuer=%FF",
        "not a link at all",
        "",
    };
    for (const char* link : links) {
        EXPECT_FALSE(parseOtpAuthUri(QString::fromUtf8(link)).has_value()) << link;
    }
    EXPECT_THROW(TotpEntry::fromOtpAuthUri(QStringLiteral("otpauth://hotp/x?secret=S")), QmError);
    // Secrets are stored in upper case, whichever way the link was read.
    EXPECT_EQ(TotpEntry::fromOtpAuthUri(QStringLiteral("otpauth://totp/x?secret=s")).secret,
              QStringLiteral("S"));
}

}  // namespace
}  // namespace qm
