/*
 * Writes a small fixed set of passwords plus one authenticator to text formats, and checks the
 * result in two ways. One test sends the set through the writer, the format detector and the
 * reader, then compares what returns with what went in. The other pins the exact CSV bytes, so a
 * writer and reader that changed together could not hide a difference. Both tests build their
 * entries with the same helper, which gives every entry the same two timestamps.
 */
#include "core/import/PlainExport.h"

#include <gtest/gtest.h>

#include "core/totp/TotpEntryOtpAuth.h"

namespace qm {
namespace {

ForeignPassword password(PasswordEntryType type, const QString& title, const QString& user,
                         const QString& site, const QString& secret, const QString& notes,
                         const QString& group) {
    ForeignPassword p;
    p.type = type;
    p.title = title;
    p.username = user;
    p.website = site;
    p.secret = secret;
    p.notes = notes;
    p.groupName = group;
    // Fixed UTC times in whole seconds let the CSV test expect these very strings in its last two
    // columns.
    p.createdAt = parseTimeText(QStringLiteral("2024-01-02T03:04:05Z"));
    p.updatedAt = parseTimeText(QStringLiteral("2024-05-06T07:08:09Z"));
    return p;
}

PlainExport sample() {
    PlainExport items;
    // The values are picked to break careless writing: commas, quotes, line breaks and outer
    // spaces in the first entry, a 1000-character secret beside empty fields in the second, and an
    // entry with notes but no secret last. The nested group "Social/Sub0" has to survive as a
    // path.
    items.passwords = {
        password(PasswordEntryType::website, "Mail, \"work\"", "ann@example.com", "https://mail.example",
                 " p,w\"1\n2 ", "line one\nline two", "Social/Sub0"),
        password(PasswordEntryType::website, "中文标题", "", "", QString(1000, QLatin1Char('x')), "", ""),
        password(PasswordEntryType::bankCard, "Card", "4111111111111111", "", "123", "持卡人：A B",
                 "Finance"),
        password(PasswordEntryType::other, "Memo", "", "", "", "just text", "Finance"),
    };
    items.passwords[0].fields = {{QStringLiteral("Branch"), QStringLiteral("North")}};
    items.passwords[0].hiddenFields = {{QStringLiteral("PIN"), QStringLiteral("4711")}};
    // Only the bare colon separates issuer from account. Each %3A belongs to the text, giving
    // "Colon: in title" and "colon:user". Digits, period and algorithm all differ from the usual
    // 6, 30 and SHA1, so a dropped parameter shows up instead of being hidden by a default.
    auto entry = parseOtpAuthUri(
        QStringLiteral("otpauth://totp/Colon%3A%20in%20title:colon%3Auser?secret=JBFHX9CSUMMI2IFV&digits=8&"
                       "period=60&algorithm=SHA256&issuer=Colon%3A%20in%20title"));
    items.totpEntries = {*entry};
    return items;
}

// Each format this program writes is read back by its own importer field
// for field: texts exactly, groups by path, authenticators whole.
TEST(PlainExportTest, BothFormatsReadBackFieldForField) {
    const PlainExport items = sample();
    for (const ForeignFormat format : {ForeignFormat::keepassxcCsv, ForeignFormat::bitwardenJson}) {
        SCOPED_TRACE(foreignFormat::name(format).toStdString());
        const QByteArray bytes = writePlainExport(items, format);
        EXPECT_EQ(detectForeignFormat(bytes), format);
        // The reader gets only the bytes, so it has to work out the format itself.
        const ForeignExport read = readForeignExport(bytes);
        EXPECT_TRUE(read.failures.isEmpty()) << read.failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(read.unsupported.isEmpty());
        // Stops here on a wrong count, because the loop indexes both lists with the same i.
        ASSERT_EQ(read.passwords.size(), items.passwords.size());
        for (size_t i = 0; i < items.passwords.size(); ++i) {
            const ForeignPassword& want = items.passwords[i];
            const ForeignPassword& got = read.passwords[i];
            EXPECT_EQ(got.title, want.title);
            EXPECT_EQ(got.username, want.username);
            EXPECT_EQ(got.website, want.website);
            EXPECT_EQ(got.secret, want.secret);
            EXPECT_EQ(got.notes, want.notes);
            EXPECT_EQ(got.groupName, want.groupName);
            // Times are compared as milliseconds since the epoch, so the zone they are expressed
            // in does not matter.
            ASSERT_TRUE(got.updatedAt);
            EXPECT_EQ(got.updatedAt->dateTime.toMSecsSinceEpoch(),
                      want.updatedAt->dateTime.toMSecsSinceEpoch());
            EXPECT_EQ(got.createdAt->dateTime.toMSecsSinceEpoch(),
                      want.createdAt->dateTime.toMSecsSinceEpoch());
        }
        // The CSV header has no column for entry type or custom fields, so these checks apply to
        // the JSON format alone.
        if (format == ForeignFormat::bitwardenJson) {
            // Custom fields leave as Bitwarden fields, hidden ones as hidden.
            EXPECT_EQ(read.passwords[0].fields, items.passwords[0].fields);
            EXPECT_EQ(read.passwords[0].hiddenFields, items.passwords[0].hiddenFields);
            EXPECT_EQ(read.passwords[2].type, PasswordEntryType::bankCard);
            EXPECT_EQ(read.passwords[3].type, PasswordEntryType::other);
        }
        ASSERT_EQ(read.totpEntries.size(), 1u)
            << "an authenticator comes back alone, not as an empty item too";
        const TotpEntry& totp = read.totpEntries[0];
        EXPECT_EQ(totp.issuer, "Colon: in title");
        EXPECT_EQ(totp.account, "colon:user");
        EXPECT_EQ(totp.secret, "JBFHX9CSUMMI2IFV");
        EXPECT_EQ(totp.digits, 8);
        EXPECT_EQ(totp.period, 60);
        EXPECT_EQ(totp.algorithm, "SHA256");
    }
}

// A quote inside a value is doubled, so pa"ss becomes "pa""ss". The group gains a leading
// "Passwords/", which reading must strip again for the round trip to match.
TEST(PlainExportTest, KeePassXcCsvIsWrittenAsKeePassXcWritesIt) {
    PlainExport items;
    items.passwords = {
        password(PasswordEntryType::website, "Mail", "ann", "https://m.example", "pa\"ss", "", "Email")};
    EXPECT_EQ(
        writePlainExport(items, ForeignFormat::keepassxcCsv),
        QByteArray("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last "
                   "Modified\",\"Created\"\n"
                   "\"Passwords/Email\",\"Mail\",\"ann\",\"pa\"\"ss\",\"https://m.example\",\"\",\"\",\"0\","
                   "\"2024-05-06T07:08:09Z\",\"2024-01-02T03:04:05Z\"\n"));
    EXPECT_FALSE(canWritePlainExport(ForeignFormat::aegisJson));
}

}  // namespace
}  // namespace qm
