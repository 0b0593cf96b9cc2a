#include "core/totp/TotpEntryOtpAuth.h"

#include <gtest/gtest.h>

#include "common/QmError.h"
#include "core/totp/TotpService.h"

namespace qm {
namespace {

TEST(TotpEntryOtpAuthTest, LabelWithIssuerPrefixAndDefaults) {
    // The entry's id holds its creation time in milliseconds, so the parse is bracketed by two
    // clock readings.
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
    // An assertion, because the next step cuts off these five characters unseen. If the rest is
    // not a number, toLongLong gives 0 and the lower bound fails.
    ASSERT_TRUE(entry->id.startsWith(QStringLiteral("totp_")));
    const qint64 idMillis = entry->id.mid(5).toLongLong();
    EXPECT_GE(idMillis, before);
    EXPECT_LE(idMillis, after);
    // Both timestamps and the id must come from one clock reading; separate readings could differ
    // by a millisecond.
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
        // The secret as stored: upper-cased, but with its spaces and padding kept.
        const char* secret;
    };
    // The issuer parameter wins over the label's prefix, yet the prefix is still removed:
    // "Example:alice" with issuer=Other gives "Other" and "alice". Without a matching parameter
    // the label splits at its first colon, so "A:b:c" gives "A" and "b:c". Blanks are trimmed
    // around both halves of a split label, but a label without a prefix keeps them. In digits=+7
    // the plus decodes to a space, which the number parser tolerates, giving 7.
    const Case cases[] = {
        {"otpauth://totp/Example:alice?secret=GEZDG&issuer=Other", "Other", "alice", 6, 30, "SHA1", "GEZDG"},
        {"otpauth://totp/A:b:c?secret=GEZDG", "A", "b:c", 6, 30, "SHA1", "GEZDG"},
        // An issuer holding a colon is taken off the label whole.
        {"otpauth://totp/Colon%3A%20in%20title:colon%3Auser?secret=GEZDG&issuer=Colon%3A%20in%20title",
         "Colon: in title", "colon:user", 6, 30, "SHA1", "GEZDG"},
        {"otpauth://totp/Other:a:b?secret=GEZDG&issuer=Colon%3A", "Colon:", "a:b", 6, 30, "SHA1", "GEZDG"},
        {"otpauth://totp/%20alice%20?secret=GEZDG", "", " alice ", 6, 30, "SHA1", "GEZDG"},
        {"otpauth://totp/%20Ex%20:%20bob%20?secret=GEZDG", "Ex", "bob", 6, 30, "SHA1", "GEZDG"},
        {"otpauth://totp/x?secret=GEZDG&period=60", "", "x", 6, 60, "SHA1", "GEZDG"},
        {"otpauth://totp/x?secret=GEZDG&digits=8&algorithm=sha256", "", "x", 8, 30, "SHA256", "GEZDG"},
        {"otpauth://totp/x?secret=GEZDG&algorithm=Sha512", "", "x", 6, 30, "SHA512", "GEZDG"},
        {"OTPAUTH://TOTP/x?secret=GEZDG", "", "x", 6, 30, "SHA1", "GEZDG"},
        // Form decoding of parameters, the last occurrence counts.
        {"otpauth://totp/x?secret=a&secret=ge+zd%3D%3D&issuer=ACME+Co%2B%E4%B8%AD", "ACME Co+中", "x", 6, 30,
         "SHA1", "GE ZD=="},
        {"otpauth://totp/x?secret=GEZDG&counter=5&image=http%3A%2F%2Fa", "", "x", 6, 30, "SHA1", "GEZDG"},
        {"otpauth://totp/%E5%BC%A0%E4%B8%89@mail?secret=GEZDG&digits=10&period=1", "", "张三@mail", 10, 1,
         "SHA1", "GEZDG"},
        {"otpauth://totp/x?secret=GEZDG&digits=+7&period=%2030", "", "x", 7, 30, "SHA1", "GEZDG"},
        {"otpauth://totp/?secret=GEZDG", "", "", 6, 30, "SHA1", "GEZDG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const auto entry = parseOtpAuthUri(QString::fromUtf8(c.link));
        // Leaves the test at the first refused link, as the checks below dereference the optional.
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->issuer, QString::fromUtf8(c.issuer));
        EXPECT_EQ(entry->account, QString::fromUtf8(c.account));
        EXPECT_EQ(entry->name, QString::fromUtf8(c.account));
        EXPECT_EQ(entry->digits, c.digits);
        EXPECT_EQ(entry->period, c.period);
        EXPECT_EQ(entry->algorithm, QString::fromUtf8(c.algorithm));
        EXPECT_EQ(entry->secret, QString::fromUtf8(c.secret));
    }
}

TEST(TotpEntryOtpAuthTest, RefusedLinks) {
    // Parsing is stricter than TotpService::decodeBase32, which skips foreign characters:
    // "GEZDG-GEZDG" would decode but is refused here. A lone "S" carries 5 bits, less than one key
    // byte. An empty digits or algorithm parameter is refused, although a missing one takes its
    // default. 4294967302 is 2^32 + 6, so a parser that cut it to 32 bits would wrongly see a
    // valid 6.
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
        // Input rules: a secret outside Base32 or without a whole key byte,
        // an unsupported algorithm, numbers that do not parse or overflow.
        "otpauth://totp/x?secret=!!!",
        "otpauth://totp/x?secret=GEZDG-GEZDG",
        "otpauth://totp/x?secret=GEZD0",
        "otpauth://totp/x?secret=S",
        "otpauth://totp/x?secret=%3D%3D%3D",
        "otpauth://totp/x?secret=GEZDG&algorithm=md5",
        "otpauth://totp/x?secret=GEZDG&algorithm=SHA-256",
        "otpauth://totp/x?secret=GEZDG&algorithm=",
        "otpauth://totp/x?secret=GEZDG&digits=abc",
        "otpauth://totp/x?secret=GEZDG&digits=",
        "otpauth://totp/x?secret=GEZDG&digits=6.5",
        "otpauth://totp/x?secret=GEZDG&period=thirty",
        "otpauth://totp/x?secret=GEZDG&period=99999999999999999999",
        "otpauth://totp/x?secret=GEZDG&digits=4294967302",
        "not a link at all",
        "",
    };
    for (const char* link : links) {
        EXPECT_FALSE(parseOtpAuthUri(QString::fromUtf8(link)).has_value()) << link;
    }
    // The throwing variant suits callers that need an entry or an error; it upper-cases the secret
    // just as the optional one does.
    EXPECT_THROW(TotpEntry::fromOtpAuthUri(QStringLiteral("otpauth://hotp/x?secret=GEZDG")), QmError);
    EXPECT_EQ(TotpEntry::fromOtpAuthUri(QStringLiteral("otpauth://totp/x?secret=gezdg")).secret,
              QStringLiteral("GEZDG"));
}

// The link shown as a QR code reads back to the same entry, whatever the
// label holds.
TEST(TotpEntryOtpAuthTest, EntryLinksReadBackToTheSameEntry) {
    struct Case {
        const char* issuer;
        const char* account;
        const char* secret;
        int digits;
        int period;
        const char* algorithm;
    };
    // Each row strains the writer differently. "a:b" without an issuer must not come back as
    // issuer "a" and account "b". The fourth row holds characters that delimit parts of a URI or
    // mean a space in form encoding, so they have to be escaped.
    const Case cases[] = {
        {"GitHub", "alice@example.com", "JBFHX9CSUMMI2IFV", 6, 30, "SHA1"},
        {"", "bob", "JBSW Y3DP EHPK 3PXP====", 8, 60, "SHA256"},
        {"", "a:b", "GEZDGNBV", 7, 15, "SHA512"},
        {"Acme: Inc & Co", "张三 + 李四?#%", "GEZDGNBVGY3TQOJQ", 10, 1, "SHA1"},
        {"Ex", "x:y:z", "GEZDG", 6, 30, "SHA1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        TotpEntry entry;
        entry.issuer = QString::fromUtf8(c.issuer);
        entry.account = QString::fromUtf8(c.account);
        entry.name = entry.issuer.isEmpty() ? entry.account : entry.issuer;
        entry.secret = QString::fromUtf8(c.secret);
        entry.digits = c.digits;
        entry.period = c.period;
        entry.algorithm = QString::fromUtf8(c.algorithm);
        const QString link = otpAuthUri(entry);
        EXPECT_TRUE(link.startsWith(QStringLiteral("otpauth://totp/"))) << link.toStdString();
        const auto back = parseOtpAuthUri(link);
        ASSERT_TRUE(back.has_value()) << link.toStdString();
        EXPECT_EQ(back->issuer, entry.issuer);
        EXPECT_EQ(back->account, entry.account);
        // Compares key bytes instead of text, which leaves the writer free to drop spaces and
        // padding, as in the second row.
        EXPECT_EQ(TotpService::decodeBase32(back->secret), TotpService::decodeBase32(entry.secret));
        EXPECT_EQ(back->digits, entry.digits);
        EXPECT_EQ(back->period, entry.period);
        EXPECT_EQ(back->algorithm, entry.algorithm);
    }
}

}  // namespace
}  // namespace qm
