/*
 * Builds migration links with MigrationLinkBuilder, feeds them to OtpMigrationLink::decode and
 * checks the batch that comes back: the entries made plus a count of accounts skipped. An account
 * that cannot be used is counted and passed over, while a damaged link raises
 * DamagedMigrationPayload for the whole link. Secrets are compared by decoding the entry's Base32
 * text back to key bytes through TotpService. The last test covers the link prefix check and the
 * summary text shown after an import.
 */
#include "core/totp/OtpMigrationLink.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QUuid>

#include "core/totp/TotpService.h"
#include "support/MigrationLinks.h"

namespace qm {
namespace {

using test::MigrationLinkBuilder;
using B = MigrationLinkBuilder;

const QByteArray key1("12345678901234567890");
// The explicit length of 10 is needed because the key starts with a zero byte, which would end a
// plain C string at once.
const QByteArray key2("\x00\xff\x10\x80secret", 10);
const QByteArray key3("abc");

TEST(OtpMigrationLinkTest, TotpAccountsBecomeEntriesAndOthersAreSkipped) {
    // Seven accounts go in. The second has no issuer of its own, so "Google" has to come from its
    // label, with the blanks around the address trimmed. The third leaves algorithm and digits
    // unspecified and gets SHA1 and 6.
    const QString link =
        MigrationLinkBuilder()
            .add(key1, QStringLiteral("alice@example.com"), QStringLiteral("GitHub"))
            .add(key2, QStringLiteral("Google: bob@gmail.com "), QString(), B::totp, B::sha256, B::eight)
            .add(key3, QStringLiteral("carol"), QStringLiteral("Acme"), B::totp, B::algorithmUnspecified,
                 B::digitsUnspecified)
            .add(key1, QStringLiteral("counter"), QStringLiteral("Bank"), B::hotp)
            .add(key1, QStringLiteral("old"), QStringLiteral("Legacy"), B::totp, B::md5)
            .add(key1, QStringLiteral("untyped"), QStringLiteral("X"), B::typeUnspecified)
            .add(QByteArray(), QStringLiteral("keyless"), QStringLiteral("Y"))
            .link();
    const OtpMigrationBatch batch = OtpMigrationLink::decode(link);
    // The four are the counter-based, the MD5, the untyped and the keyless account.
    EXPECT_EQ(batch.skipped, 4);
    // Stops the test on a wrong count, since the loop below indexes expected by the batch's size.
    ASSERT_EQ(batch.entries.size(), 3u);

    struct Expected {
        const char* issuer;
        const char* account;
        QByteArray key;
        int digits;
        const char* algorithm;
    };
    // Rows follow the order of the add calls; the batch has to keep that order.
    const Expected expected[] = {
        {"GitHub", "alice@example.com", key1, 6, "SHA1"},
        {"Google", "bob@gmail.com", key2, 8, "SHA256"},
        {"Acme", "carol", key3, 6, "SHA1"},
    };
    QSet<QString> ids;
    for (size_t i = 0; i < batch.entries.size(); ++i) {
        const TotpEntry& entry = batch.entries[i];
        SCOPED_TRACE(expected[i].account);
        EXPECT_EQ(entry.issuer, QString::fromUtf8(expected[i].issuer));
        EXPECT_EQ(entry.account, QString::fromUtf8(expected[i].account));
        EXPECT_EQ(entry.name, entry.account);
        EXPECT_EQ(TotpService::decodeBase32(entry.secret), expected[i].key);
        EXPECT_EQ(entry.secret, entry.secret.toUpper());
        EXPECT_EQ(entry.digits, expected[i].digits);
        EXPECT_EQ(entry.period, 30);
        EXPECT_EQ(entry.algorithm, QString::fromUtf8(expected[i].algorithm));
        EXPECT_EQ(entry.groupId, QStringLiteral("default"));
        // QUuid::fromString gives a null id for text that is not a UUID, so this checks the form
        // of the id as well as its presence.
        EXPECT_FALSE(QUuid::fromString(entry.id).isNull()) << entry.id.toStdString();
        ids.insert(entry.id);
    }
    // The set drops duplicates, so a size of 3 proves the ids distinct.
    EXPECT_EQ(ids.size(), 3);
    // The RFC 6238 key gives the RFC's codes.
    EXPECT_EQ(TotpService::generateTotpCodeAt(batch.entries[0].secret, 8, 30, QStringLiteral("SHA1"), 59),
              QStringLiteral("94287082"));
}

TEST(OtpMigrationLinkTest, DamagedLinksRaiseAndGiveNothing) {
    // The raw bytes before Base64, so that the cases below can cut them and wrap them again.
    const QByteArray good =
        MigrationLinkBuilder().add(key1, QStringLiteral("a"), QStringLiteral("B")).payloadBytes();
    // The "online" case carries an intact payload and fails for its host alone: section('=', 1)
    // keeps everything after the first "=", padding included.
    const QString cases[] = {
        QStringLiteral("otpauth-migration://offline"),
        QStringLiteral("otpauth-migration://offline?data="),
        QStringLiteral("otpauth-migration://offline?data=%%%"),
        QStringLiteral("otpauth-migration://offline?data=not*base64!"),
        QStringLiteral("otpauth-migration://online?data=") +
            MigrationLinkBuilder::linkFor(good).section('=', 1),
        MigrationLinkBuilder::linkFor(good.left(good.size() - 3)),                 // cut inside a field
        MigrationLinkBuilder::linkFor(QByteArray("\x0a\xff\xff\xff\xff\x0f", 6)),  // length beyond the end
        MigrationLinkBuilder::linkFor(QByteArray("\xff\xff\xff", 3)),
    };
    for (const QString& link : cases) {
        EXPECT_THROW(OtpMigrationLink::decode(link), DamagedMigrationPayload) << link.toStdString();
    }
    // Needs no failure branch for a missing exception, because the loop above has already shown
    // that cases[3] throws.
    try {
        OtpMigrationLink::decode(cases[3]);
    } catch (const DamagedMigrationPayload& error) {
        EXPECT_EQ(error.message(), QStringLiteral("迁移二维码数据已损坏"));
    }
}

TEST(OtpMigrationLinkTest, UnescapedAndUrlSafeBase64AreRead) {
    // A payload whose Base64 holds "+" and "/" in plain and URL-safe spelling.
    QByteArray secret;
    // Bytes cycle through 0xFB to 0xFE, whose many set bits yield the top two Base64 digits. FB FC
    // FD, for example, splits into 62, 63, 51, 61, and 62 and 63 are "+" and "/".
    for (int i = 0; i < 30; ++i) {
        secret.append(char(0xFB + i % 4));
    }
    const QByteArray payload =
        MigrationLinkBuilder().add(secret, QStringLiteral("a"), QStringLiteral("B")).payloadBytes();
    const QByteArray base64 = payload.toBase64();
    // Guards the test data: without one of these characters the two spellings would differ in
    // padding at most.
    ASSERT_TRUE(base64.contains('+') || base64.contains('/'));
    // The plain spelling goes into the query unescaped. Form decoding would turn its "+" into a
    // space, so the decoder must still arrive at the plus sign.
    for (const QByteArray& data :
         {base64, payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)}) {
        const OtpMigrationBatch batch = OtpMigrationLink::decode(
            QStringLiteral("otpauth-migration://offline?data=") + QString::fromLatin1(data));
        ASSERT_EQ(batch.entries.size(), 1u) << data.toStdString();
        EXPECT_EQ(TotpService::decodeBase32(batch.entries[0].secret), secret);
    }
}

TEST(OtpMigrationLinkTest, PrefixAndSummary) {
    EXPECT_TRUE(OtpMigrationLink::isMigrationLink(QStringLiteral("otpauth-migration://offline?data=x")));
    // The prefix check is case-sensitive.
    EXPECT_FALSE(OtpMigrationLink::isMigrationLink(QStringLiteral("OTPAUTH-MIGRATION://offline?data=x")));
    EXPECT_FALSE(OtpMigrationLink::isMigrationLink(QStringLiteral("otpauth://totp/x?secret=GEZDG")));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The skipped part of the text is left out when that count is zero, whereas a zero import
    // count is still written.
    EXPECT_EQ((MigrationImportResult{3, 0}.summaryText()), QStringLiteral("已导入 3 个验证器"));
    EXPECT_EQ((MigrationImportResult{3, 2}.summaryText()), QStringLiteral("已导入 3 个验证器，跳过 2 个"));
    EXPECT_EQ((MigrationImportResult{0, 1}.summaryText()), QStringLiteral("已导入 0 个验证器，跳过 1 个"));
}

}  // namespace
}  // namespace qm
