/*
 * Feeds exports of browsers, password managers and authenticator apps to readForeignExport and
 * checks what comes out. A format is given by the caller or detected from the CSV header, the JSON
 * members or the first link. The result separates passwords and authenticator entries from items
 * of an unsupported kind and from failures, so one bad item does not stop the rest. A file that is
 * encrypted, unknown, too large or not of the given format raises a QmError instead. The CSV
 * reader underneath is tested first, on its own.
 */
#include "core/import/ForeignExport.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include "common/QmError.h"
#include "core/import/CsvReader.h"
#include "support/MigrationLinks.h"

namespace qm {
namespace {

// Copies up to the first NUL, so it suits text literals but not binary data.
QByteArray bytes(const char* text) {
    return QByteArray(text);
}

// Header lines as the apps write them.
const QByteArray keepassxcHeader =
    "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last "
    "Modified\",\"Created\"\n";
const QByteArray firefoxHeader =
    "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\","
    "\"timeLastUsed\",\"timePasswordChanged\"\n";

// Returns a marker text when nothing is raised, so a caller can compare messages or just check
// that there was an error. Other exception types pass through and fail the test. Without a format,
// the reader has to detect it.
QString raisedMessage(const QByteArray& file, std::optional<ForeignFormat> format = std::nullopt) {
    try {
        readForeignExport(file, format);
    } catch (const QmError& error) {
        return error.message();
    }
    return QStringLiteral("(nothing raised)");
}

TEST(CsvReaderTest, QuotedFieldsLineBreaksCrlfAndByteOrderMark) {
    // The byte order mark is a literal of its own because the "a" after it is a hex digit and
    // would be taken into the escape.
    const auto rows =
        csv::read(bytes("\xEF\xBB\xBF"
                        "a,b,c\r\n"
                        "\"x, y\",\"line1\r\nline2\",\"say \"\"hi\"\"\"\r\n"
                        "\r\n"
                        " lead ,,last\n"));
    // The blank line between the records gives no row. Line ends inside quotes are content and
    // stay CRLF, a doubled quote becomes one, and spaces around an unquoted field are kept.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{"a", "b", "c"}));
    EXPECT_EQ(rows[1], (QStringList{"x, y", "line1\r\nline2", "say \"hi\""}));
    EXPECT_EQ(rows[2], (QStringList{" lead ", "", "last"}));
}

// Rows are handed on as soon as they are complete, however the text is cut
// into pieces, so a file is never held whole.
TEST(CsvReaderTest, RowsArriveAsTheirPiecesDoWhereverTheTextIsCut) {
    const QByteArray text =
        "\xEF\xBB\xBF"
        "a,b\r\n\"x,\ny\",\"\xE4\xB8\xAD\"\nlast,row";
    std::vector<QStringList> rows;
    // The row arrives by mutable reference, so the callback may move it out instead of copying it.
    csv::Stream stream([&rows](QStringList& row) { rows.push_back(std::move(row)); });
    size_t rowsAfterFirstLine = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Single bytes are the hardest cut: they split the byte order mark, the CRLF, the quoted
        // field and the three-byte character.
        stream.feed(text.sliced(i, 1));
        // Index 7 is the line feed that ends the first row: three bytes of mark, then "a,b" and
        // CRLF.
        if (i == 7) {
            rowsAfterFirstLine = rows.size();
        }
    }
    EXPECT_EQ(rowsAfterFirstLine, 1u) << "the first row before the rest of the text";
    // The last row has no line end, so the stream cannot know that it is complete until it is told
    // that the text has ended.
    stream.finish();
    EXPECT_EQ(rows, csv::read(text));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (QStringList{"x,\ny", "中"}));
}

TEST(CsvReaderTest, UnterminatedQuoteAndBadUtf8AreFormatErrors) {
    // A quote still open at the end would otherwise swallow the rest of the file into one field
    // without a word.
    EXPECT_THROW(csv::read(bytes("a,b\n\"open,x\n")), QmError);
    // 0xFF and 0xFE do not occur in UTF-8; the text is refused, not patched with replacement
    // characters.
    EXPECT_THROW(csv::read(bytes("a,b\n\xff\xfe,x\n")), QmError);
}

// An empty format means that the file must not be recognised.
struct DetectCase {
    const char* file;
    std::optional<ForeignFormat> format;
};

TEST(ForeignExportTest, FormatsAreRecognisedByHeaderOrShape) {
    // Columns that some versions leave out, such as note, reprompt or TOTP, must not prevent a
    // match, and neither must blank or comment lines before the first link. JSON is told apart by
    // its top-level members, so an object with unrelated members stays unknown.
    const DetectCase cases[] = {
        {"name,url,username,password,note\n", ForeignFormat::browserCsv},
        {"name,url,username,password\n", ForeignFormat::browserCsv},
        {"\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\","
         "\"timeLastUsed\",\"timePasswordChanged\"\n",
         ForeignFormat::browserCsv},
        {"\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last "
         "Modified\","
         "\"Created\"\n",
         ForeignFormat::keepassxcCsv},
        {"folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_"
         "totp\n",
         ForeignFormat::bitwardenCsv},
        {"folder,favorite,type,name,notes,fields,login_uri,login_username,login_password,login_totp\n",
         ForeignFormat::bitwardenCsv},
        {"{\"encrypted\":false,\"folders\":[],\"items\":[]}", ForeignFormat::bitwardenJson},
        {"{\"version\":1,\"header\":{\"slots\":null},\"db\":{\"entries\":[]}}", ForeignFormat::aegisJson},
        {"{\"services\":[],\"schemaVersion\":4}", ForeignFormat::twoFasJson},
        {"\n  otpauth://totp/A:b?secret=JBFHX9CSUMMI2IFV\n", ForeignFormat::otpauthList},
        // Files as other tools write them.
        {"# exported codes\n#\notpauth://totp/A:b?secret=JBFHX9CSUMMI2IFV\n", ForeignFormat::otpauthList},
        {"{\"folders\":[],\"items\":[]}", ForeignFormat::bitwardenJson},
        {"\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n", ForeignFormat::keepassxcCsv},
        {"collections,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n",
         ForeignFormat::bitwardenCsv},
        {"collections,type,name,notes,fields,login_uri,login_username,login_password,login_totp\n",
         ForeignFormat::bitwardenCsv},
        {"title,user\n", std::nullopt},
        {"{\"something\":1}", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(detectForeignFormat(bytes(c.file)), c.format) << c.file;
    }
    // Detection reports an unknown file by an empty result; reading one without a given format
    // turns that into an error.
    EXPECT_EQ(raisedMessage(bytes("title,user\n")), kUnknownExportMessage);
}

TEST(ForeignExportTest, ChromeCsvWithAwkwardFields) {
    // Covers a byte order mark, a password with a comma, a quote and outer spaces, a note over two
    // lines, an empty password, and a row that ends before the password column.
    const auto read =
        readForeignExport(bytes("\xEF\xBB\xBFname,url,username,password,note\r\n"
                                "Mail,https://mail.example.com/login,me@example.com,\" p,w\"\"1 \","
                                "\"first\nsecond\"\r\n"
                                "NoPassword,https://x.example,bob,,\r\n"
                                "Short,https://short.example,sam\r\n"));
    ASSERT_EQ(read.passwords.size(), 3u);
    EXPECT_EQ(read.passwords[0].title, "Mail");
    EXPECT_EQ(read.passwords[0].website, "https://mail.example.com/login");
    EXPECT_EQ(read.passwords[0].username, "me@example.com");
    // Spaces at the ends belong to the password; trimming them would store one that no longer
    // works.
    EXPECT_EQ(read.passwords[0].secret, " p,w\"1 ");
    EXPECT_EQ(read.passwords[0].notes, "first\nsecond");
    EXPECT_EQ(read.passwords[0].type, PasswordEntryType::website);
    // An entry without a password is kept, since its address and user name are still of use.
    EXPECT_TRUE(read.passwords[1].secret.isEmpty());
    EXPECT_EQ(read.passwords[2].username, "sam");
    EXPECT_TRUE(read.passwords[2].secret.isEmpty()) << "a missing column reads as empty";
}

TEST(ForeignExportTest, FirefoxCsvTakesTitleFromHostAndTimesFromMilliseconds) {
    const auto read = readForeignExport(
        bytes("\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\","
              "\"timeLastUsed\",\"timePasswordChanged\"\n"
              "\"https://shop.example.org\",\"ann\",\"s3cret\",,\"https://shop.example.org\",\"{g}\","
              "\"1600000000000\",\"1700000000000\",\"1650000000000\"\n"));
    ASSERT_EQ(read.passwords.size(), 1u);
    // This format has no title column, so the host of the address takes its place.
    EXPECT_EQ(read.passwords[0].title, "shop.example.org");
    ASSERT_TRUE(read.passwords[0].createdAt);
    EXPECT_EQ(read.passwords[0].createdAt->dateTime.toMSecsSinceEpoch(), 1600000000000);
    // The update time is that of the last password change. The later 1700000000000 is merely the
    // last use and must not make the password look newer.
    EXPECT_EQ(read.passwords[0].updatedAt->dateTime.toMSecsSinceEpoch(), 1650000000000);
}

TEST(ForeignExportTest, KeePassXcCsvGroupsTimesAndTotp) {
    const auto read = readForeignExport(bytes(
        "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last Modified\","
        "\"Created\"\n"
        "\"Root\",\"Top\",\"u1\",\"p1\",\"\",\"\",\"\",\"0\",\"2024-03-01T10:00:00Z\",\"2023-01-01T08:00:"
        "00Z\"\n"
        "\"Root/Passwords/Email\",\"Mail\",\"u2\",\"p2\",\"https://m.example\",\"n\",\"otpauth://totp/"
        "Mail:u2?secret=JBFHX9CSUMMI2IFV&issuer=Mail\",\"0\",\"2024-03-01T10:00:00Z\","
        "\"2023-01-01T08:00:00Z\"\n"));
    ASSERT_EQ(read.passwords.size(), 2u);
    // The first part of the path is the database's root group and is dropped: "Root" becomes empty
    // and "Root/Passwords/Email" becomes "Passwords/Email".
    EXPECT_EQ(read.passwords[0].groupName, "") << "entries of the root group get no group";
    EXPECT_EQ(read.passwords[1].groupName, "Passwords/Email") << "the path below the root";
    ASSERT_TRUE(read.passwords[1].updatedAt);
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    EXPECT_EQ(read.passwords[1].updatedAt->dateTime.toUTC().toString(Qt::ISODate), "2024-03-01T10:00:00Z");
    EXPECT_EQ(read.passwords[1].createdAt->dateTime.toUTC().toString(Qt::ISODate), "2023-01-01T08:00:00Z");
    // The first row has an empty TOTP column, which means no authenticator and is not an error.
    ASSERT_EQ(read.totpEntries.size(), 1u);
    EXPECT_EQ(read.totpEntries[0].issuer, "Mail");
    EXPECT_EQ(read.totpEntries[0].account, "u2");
    EXPECT_EQ(read.totpEntries[0].secret, "JBFHX9CSUMMI2IFV");
}

// KeePassXC names an entry's authenticator by its title and user name and
// gives the title as issuer; a colon in the title must not eat the account.
TEST(ForeignExportTest, KeePassXcTotpWithAColonInTheTitleKeepsTheAccount) {
    // The one unencoded colon separates issuer and account; those written as %3A belong to the
    // names. Decoding the label first and then splitting at the first colon would give "Colon" as
    // issuer and the rest as account.
    const auto read = readForeignExport(
        keepassxcHeader +
        "\"Root\",\"Colon: in title\",\"colon:user\",\"pw\",\"\",\"\",\"otpauth://totp/"
        "Colon%3A%20in%20title:colon%3Auser?secret=JBFHX9CSUMMI2IFV&period=30&digits=6&issuer=Colon%3A%20in%"
        "20title\",\"0\",\"2026-12-16T12:24:26Z\",\"2026-12-16T12:24:26Z\"\n");
    ASSERT_EQ(read.totpEntries.size(), 1u);
    EXPECT_EQ(read.totpEntries[0].issuer, "Colon: in title");
    EXPECT_EQ(read.totpEntries[0].account, "colon:user");
}

TEST(ForeignExportTest, BitwardenJsonMapsEachItemType) {
    const auto read = readForeignExport(bytes(R"({"encrypted":false,
      "folders":[{"id":"f1","name":"Work/Email"}],
      "items":[
        {"type":1,"name":"Mail","folderId":"f1","notes":null,
         "login":{"uris":[{"uri":"https://a.example"},{"uri":"https://b.example"}],"username":"me","password":"pw",
                  "totp":"JBFHX9CSUMMI2IFV"}},
        {"type":2,"name":"Note","notes":"just text","secureNote":{"type":0}},
        {"type":3,"name":"Card","card":{"cardholderName":"A B","number":"4111111111111111","code":"123",
                                        "expMonth":"7","expYear":"2030"}},
        {"type":4,"name":"Me","identity":{}},
        {"type":5,"name":"Key","sshKey":{"privateKey":"-----BEGIN-----","publicKey":"ssh-ed25519 AAA",
                                         "keyFingerprint":"SHA256:xyz"}}
      ]})"));
    // Five items go in: login, note, card and SSH key become entries, and the identity is listed
    // as unsupported, so nothing disappears unnoticed.
    ASSERT_EQ(read.passwords.size(), 4u);
    EXPECT_EQ(read.unsupported.size(), 1) << "identity";
    const auto& login = read.passwords[0];
    EXPECT_EQ(login.type, PasswordEntryType::website);
    // The first address becomes the website.
    EXPECT_EQ(login.website, "https://a.example");
    // The item holds just the folder's id; the name is looked up in the folders list.
    EXPECT_EQ(login.groupName, "Work/Email");
    const auto& note = read.passwords[1];
    EXPECT_EQ(note.type, PasswordEntryType::other);
    EXPECT_TRUE(note.secret.isEmpty());
    EXPECT_EQ(note.notes, "just text");
    const auto& card = read.passwords[2];
    EXPECT_EQ(card.type, PasswordEntryType::bankCard);
    // A card has no user name or password, so its number and security code take those places,
    // while holder and expiry go into the notes.
    EXPECT_EQ(card.username, "4111111111111111");
    EXPECT_EQ(card.secret, "123");
    EXPECT_TRUE(card.notes.contains("A B"));
    EXPECT_TRUE(card.notes.contains("7/2030"));
    const auto& key = read.passwords[3];
    EXPECT_EQ(key.type, PasswordEntryType::ssh);
    // The private key is the secret part. Public key and fingerprint may be shown, so they go into
    // the notes.
    EXPECT_EQ(key.secret, "-----BEGIN-----");
    EXPECT_TRUE(key.notes.contains("ssh-ed25519 AAA"));
    EXPECT_TRUE(key.notes.contains("SHA256:xyz"));
    ASSERT_EQ(read.totpEntries.size(), 1u) << "a bare Base32 secret";
    // A bare secret names neither issuer nor account, so the item's name and user name are used.
    EXPECT_EQ(read.totpEntries[0].issuer, "Mail");
    EXPECT_EQ(read.totpEntries[0].account, "me");
}

// Nothing of an item is dropped on the way in: custom fields (hidden ones
// kept apart, to be sealed), every address, old passwords and the brand.
TEST(ForeignExportTest, BitwardenItemsKeepFieldsAddressesHistoryAndBrand) {
    const auto read = readForeignExport(bytes(R"({"encrypted":false,"folders":[],"items":[
        {"type":1,"name":"Bank","login":{"uris":[{"uri":"https://a.example"},{"uri":"https://b.example"},
                                                 {"uri":"android://app"}],
                                         "username":"me","password":"now",
                                         "fido2Credentials":[{"credentialId":"x"}]},
         "fields":[{"name":"PIN","value":"4711","type":1},{"name":"Branch","value":"North","type":0},
                   {"name":"PIN","value":"0000","type":1},{"name":"Paper","value":"true","type":2},
                   {"name":"Who","value":null,"type":3,"linkedId":100},{"name":"","value":"bare","type":0}],
         "passwordHistory":[{"lastUsedDate":"2024-03-01T10:00:00.000Z","password":"before"},
                            {"lastUsedDate":"2023-01-01T10:00:00.000Z","password":"older"}]},
        {"type":3,"name":"Card","card":{"brand":"Visa","number":"4111","code":"123"}}
      ]})"));
    ASSERT_EQ(read.passwords.size(), 2u);
    const auto& bank = read.passwords[0];
    using Fields = PasswordEntry::CustomFields;
    EXPECT_EQ(bank.website, "https://a.example");
    // Further addresses come first and are numbered from 2, as the website is number 1. The
    // visible fields follow in exported order. A linked field has no value of its own and gets a
    // description of what it points to, and a field without a name gets a general one.
    EXPECT_EQ(bank.fields, (Fields{{"网址 2", "https://b.example"},
                                   {"网址 3", "android://app"},
                                   {"Branch", "North"},
                                   {"Paper", "true"},
                                   {"Who", "（关联：用户名）"},
                                   {"字段", "bare"}}));
    // The two fields named PIN must both survive, so the second is numbered instead of overwriting
    // the first.
    EXPECT_EQ(bank.hiddenFields, (Fields{{"PIN", "4711"}, {"PIN (2)", "0000"}}));
    // Old passwords go into the item's history, newest first as exported.
    ASSERT_EQ(bank.history.size(), 2u);
    EXPECT_EQ(bank.history[0].secret, "before");
    EXPECT_EQ(bank.history[0].lastUsed->dateTime.date(), QDate(2024, 3, 1));
    EXPECT_EQ(bank.history[1].secret, "older");
    // A hidden value copied into the notes would be readable outside the sealed fields.
    EXPECT_FALSE(bank.notes.contains("4711"));
    EXPECT_TRUE(bank.notes.contains("通行密钥")) << "what cannot come in is said in the item";
    EXPECT_TRUE(read.passwords[1].notes.contains("品牌：Visa"));
}

TEST(ForeignExportTest, BitwardenCsvKeepsEveryAddressAndSealsItsFields) {
    // In this format one cell holds several values: fields has a "name: value" pair on each line,
    // and login_uri has addresses separated by commas.
    const auto read = readForeignExport(bytes(
        "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n"
        ",,login,Mail,,\"PIN: 4711\nRecovery: a b c\",0,\"https://a.example,https://b.example\",me,pw,\n"));
    ASSERT_EQ(read.passwords.size(), 1u);
    EXPECT_EQ(read.passwords[0].website, "https://a.example");
    using Fields = PasswordEntry::CustomFields;
    EXPECT_EQ(read.passwords[0].fields, (Fields{{"网址 2", "https://b.example"}}));
    // The CSV does not say which fields were hidden, so they are all treated as hidden. The value
    // keeps its inner spaces: "a b c".
    EXPECT_EQ(read.passwords[0].hiddenFields, (Fields{{"PIN", "4711"}, {"Recovery", "a b c"}}));
}

// Folders of one name under different parents stay apart; what the other app
// deleted or keeps for itself does not come in.
TEST(ForeignExportTest, FolderPathsAreKeptWholeAndBinsAndAccountRowsLeftOut) {
    // Both kept groups end in Sub0, so storing just the last part of the path would merge them.
    // The other two rows lie in the recycle bin, one of them in a group below it.
    const auto keepass = readForeignExport(
        keepassxcHeader +
        "\"Root/Social/Sub0\",\"A\",\"\",\"a\",\"\",\"\",\"\",\"0\",\"\",\"\"\n"
        "\"Root/Finance/Sub0\",\"B\",\"\",\"b\",\"\",\"\",\"\",\"0\",\"\",\"\"\n"
        "\"Root/Recycle Bin\",\"Gone\",\"\",\"c\",\"\",\"\",\"\",\"0\",\"\",\"\"\n"
        "\"Root/Recycle Bin/Old\",\"Gone too\",\"\",\"d\",\"\",\"\",\"\",\"0\",\"\",\"\"\n");
    ASSERT_EQ(keepass.passwords.size(), 2u);
    EXPECT_EQ(keepass.passwords[0].groupName, "Social/Sub0");
    EXPECT_EQ(keepass.passwords[1].groupName, "Finance/Sub0");

    const auto bitwarden = readForeignExport(bytes(R"({"encrypted":false,
      "folders":[{"id":"f1","name":"Test/SubFolder/AnotherSubFolder"}],
      "items":[{"type":2,"name":"N","folderId":"f1","secureNote":{"type":0}}]})"));
    ASSERT_EQ(bitwarden.passwords.size(), 1u);
    // A slash in a Bitwarden folder name marks nesting and is kept as it is. No root part is cut
    // off here, unlike with KeePassXC paths.
    EXPECT_EQ(bitwarden.passwords[0].groupName, "Test/SubFolder/AnotherSubFolder");

    const auto bitwardenCsv = readForeignExport(bytes(
        "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n"
        "Test/SubFolder,,note,N,,,0,,,,\n"));
    ASSERT_EQ(bitwardenCsv.passwords.size(), 1u);
    EXPECT_EQ(bitwardenCsv.passwords[0].groupName, "Test/SubFolder");

    const auto firefox = readForeignExport(
        firefoxHeader +
        "\"chrome://FirefoxAccounts\",\"{uid}\",\"{\"\"version\"\":1}\",\"Firefox Accounts credentials\",,"
        "\"{g1}\",\"1600000000000\",\"1600000000000\",\"1600000000000\"\n"
        "\"https://shop.example.org\",\"ann\",\"pw\",,\"https://shop.example.org\",\"{g2}\",,,\n");
    ASSERT_EQ(firefox.passwords.size(), 1u);
    EXPECT_EQ(firefox.passwords[0].title, "shop.example.org");
    // Leaving out the account row is intended, so it is not reported as a failure.
    EXPECT_TRUE(firefox.failures.isEmpty());
}

TEST(ForeignExportTest, OlderAndOrganisationExportsAreRead) {
    // Six columns, without TOTP, icon or times, are enough; the root group is cut off here too.
    const auto keepassx =
        readForeignExport(bytes("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                                "\"Root/Internet\",\"Forum\",\"bob\",\"pw\",\"https://f.example\",\"n\"\n"));
    ASSERT_EQ(keepassx.passwords.size(), 1u);
    EXPECT_EQ(keepassx.passwords[0].groupName, "Internet");
    EXPECT_EQ(keepassx.passwords[0].secret, "pw");
    EXPECT_EQ(keepassx.passwords[0].website, "https://f.example");

    // Exports of an organisation have a collections column in place of folder and favorite, and
    // one item may be in several collections.
    const auto organisation = readForeignExport(bytes(
        "collections,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n"
        "\"Ops/Servers,Shared\",login,Router,,,0,https://r.example,admin,pw,\n"
        ",note,Memo,text,,0,,,,\n"));
    ASSERT_EQ(organisation.passwords.size(), 2u);
    // An entry has one group, so the first collection becomes the group and the others are named
    // in the notes.
    EXPECT_EQ(organisation.passwords[0].groupName, "Ops/Servers");
    EXPECT_EQ(organisation.passwords[0].notes, "其他集合：Shared");
    EXPECT_EQ(organisation.passwords[0].username, "admin");
    // No collection means no group.
    EXPECT_EQ(organisation.passwords[1].groupName, "");

    // Written without "encrypted", and with "passwordProtected": false: both plain.
    for (const char* file :
         {R"({"items":[{"type":2,"name":"N","notes":"x","secureNote":{"type":0}}]})",
          R"({"encrypted":false,"passwordProtected":false,"items":[{"type":2,"name":"N"}]})"}) {
        const auto read = readForeignExport(bytes(file));
        // The result reports which format was detected, as the caller did not name one.
        EXPECT_EQ(read.format, ForeignFormat::bitwardenJson) << file;
        EXPECT_EQ(read.passwords.size(), 1u) << file;
    }
}

TEST(ForeignExportTest, BitwardenCsvWithoutRepromptColumn) {
    // Without reprompt, the columns after it move one place to the left, so they have to be found
    // by name. Reading by position would take the user name for the address.
    const auto read = readForeignExport(bytes(
        "folder,favorite,type,name,notes,fields,login_uri,login_username,login_password,login_totp\n"
        "Social,1,login,Chat,,,https://chat.example,al,pw,otpauth://totp/Chat:al?secret=JBFHX9CSUMMI2IFV\n"
        ",,note,Memo,\"multi\nline\",,,,,\n"
        ",,card,Card,,,,,,\n"));
    ASSERT_EQ(read.passwords.size(), 2u);
    EXPECT_EQ(read.passwords[0].groupName, "Social");
    EXPECT_EQ(read.passwords[1].notes, "multi\nline");
    // The card row carries none of the card's data in these columns, so it is counted as
    // unsupported and not stored as an empty entry.
    EXPECT_EQ(read.unsupported.size(), 1);
    EXPECT_EQ(read.totpEntries.size(), 1u);
}

TEST(ForeignExportTest, AegisTakesTotpOnlyAndCountsTheRest) {
    // Four entries with three outcomes: one is read, the HOTP and Steam ones are unsupported, and
    // the last has a secret that is not Base32.
    const auto read = readForeignExport(bytes(R"({"version":1,"header":{"slots":null,"params":null},
      "db":{"version":2,"entries":[
        {"type":"totp","uuid":"u1","name":"ann@example.com","issuer":"Shop","note":"",
         "info":{"secret":"JBFHX9CSUMMI2IFV","algo":"SHA256","digits":8,"period":60}},
        {"type":"hotp","uuid":"u2","name":"x","issuer":"Y","info":{"secret":"JBFHX9CSUMMI2IFV","counter":3}},
        {"type":"steam","uuid":"u3","name":"s","issuer":"Steam","info":{"secret":"JBFHX9CSUMMI2IFV"}},
        {"type":"totp","uuid":"u4","name":"bad","issuer":"Bad","info":{"secret":"!!!!","algo":"SHA1"}}
      ]}})"));
    ASSERT_EQ(read.totpEntries.size(), 1u);
    EXPECT_EQ(read.totpEntries[0].issuer, "Shop");
    EXPECT_EQ(read.totpEntries[0].account, "ann@example.com");
    // None of these three are the usual SHA1, 6 digits and 30 seconds, so a reader that fell back
    // on those would be noticed.
    EXPECT_EQ(read.totpEntries[0].algorithm, "SHA256");
    EXPECT_EQ(read.totpEntries[0].digits, 8);
    EXPECT_EQ(read.totpEntries[0].period, 60);
    EXPECT_EQ(read.unsupported.size(), 2);
    // A damaged TOTP entry is a failure, not an unsupported kind: the type is known but the data
    // cannot be used.
    ASSERT_EQ(read.failures.size(), 1);
    EXPECT_FALSE(read.failures[0].contains("!!!!")) << "a failure never shows the secret";
}

// A Steam Guard entry stored as an ordinary authenticator would show wrong
// codes: each format's way of writing one is counted as unsupported instead.
TEST(ForeignExportTest, SteamEntriesAreUnsupportedInEveryFormat) {
    const QByteArray files[] = {
        keepassxcHeader +
            "\"Root\",\"Steam\",\"gamer\",\"pw\",\"\",\"\",\"otpauth://totp/Steam:gamer?secret="
            "JBFHX9CSUMMI2IFV&period=30&digits=6&issuer=Steam&encoder=steam\",\"0\",\"\",\"\"\n",
        R"({"encrypted":false,"items":[{"type":1,"name":"Steam","login":{"username":"gamer","password":"pw",
            "totp":"steam://JBFHX9CSUMMI2IFV"}}]})",
        "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp\n"
        ",,login,Steam,,,0,,gamer,pw,steam://JBFHX9CSUMMI2IFV\n",
        R"({"version":1,"header":{"slots":null,"params":null},"db":{"version":2,"entries":[
            {"type":"steam","uuid":"u3","name":"gamer","issuer":"Steam","info":{"secret":"JBFHX9CSUMMI2IFV",
             "algo":"SHA1","digits":5,"period":30}}]}})",
        R"({"schemaVersion":4,"services":[{"name":"Steam","secret":"JBSWY3DPEHPK3PXP",
            "otp":{"account":"gamer","digits":5,"period":30,"algorithm":"SHA1","tokenType":"STEAM"}}]})",
        "# Steam\notpauth://totp/Steam:gamer?secret=JBFHX9CSUMMI2IFV&issuer=Steam&encoder=steam\n",
    };
    for (const QByteArray& file : files) {
        const auto read =
            readForeignExport(file, detectForeignFormat(file).value_or(ForeignFormat::otpauthList));
        EXPECT_TRUE(read.totpEntries.empty()) << file.constData();
        // ASSERT, because the next lines use the first element.
        ASSERT_EQ(read.unsupported.size(), 1) << file.constData();
        EXPECT_TRUE(read.unsupported[0].contains(QStringLiteral("Steam 令牌不支持"))) << file.constData();
        // The message is shown to the user and must not reveal the secret.
        EXPECT_FALSE(read.unsupported[0].contains(QStringLiteral("JBFHX9CSUMMI2IFV")));
        EXPECT_TRUE(read.failures.isEmpty()) << file.constData();
    }
}

TEST(ForeignExportTest, TwoFasTakesTheSecretMemberNotTheLink) {
    // The two secrets differ, so the result shows which one was read. The second service is
    // counter-based and ends up among the unsupported.
    const auto read = readForeignExport(bytes(R"({"schemaVersion":4,"services":[
        {"name":"Git","secret":"JBFHX9CSUMMI2IFV",
         "otp":{"link":"otpauth://totp/Git:me?secret=GEZDGNBVGY3TQOJQ","account":"me","issuer":"Git",
                "digits":6,"period":30,"algorithm":"SHA1","tokenType":"TOTP"}},
        {"name":"Counter","secret":"JBFHX9CSUMMI2IFV","otp":{"tokenType":"HOTP"}}]})"));
    ASSERT_EQ(read.totpEntries.size(), 1u);
    EXPECT_EQ(read.totpEntries[0].secret, "JBFHX9CSUMMI2IFV");
    EXPECT_EQ(read.totpEntries[0].issuer, "Git");
    EXPECT_EQ(read.unsupported.size(), 1);
}

TEST(ForeignExportTest, EncryptedExportsAreRefused) {
    // Encryption shows in four ways: a flag, the same flag with password protection, key slots
    // that are not null together with a db that is text, and a servicesEncrypted member beside an
    // empty services list. Each must give the same clear message instead of an import with no
    // entries.
    const char* files[] = {
        R"({"encrypted":true,"encKeyValidation_DO_NOT_EDIT":"x","data":"y"})",
        R"({"encrypted":true,"passwordProtected":true,"salt":"s","data":"y"})",
        R"({"version":1,"header":{"slots":[{"type":1}],"params":{}},"db":"c2VhbGVk"})",
        R"({"services":[],"servicesEncrypted":"abc:def"})",
    };
    for (const char* file : files) {
        EXPECT_EQ(raisedMessage(bytes(file)), kEncryptedExportMessage) << file;
    }
}

TEST(ForeignExportTest, OtpauthListSkipsHotpAndNamesBadLines) {
    // Mixed line ends are accepted, and the comment line is skipped without a report.
    const auto read =
        readForeignExport(bytes("otpauth://totp/A:a?secret=JBFHX9CSUMMI2IFV\r\n"
                                "# comment\n"
                                "otpauth://hotp/B:b?secret=JBFHX9CSUMMI2IFV&counter=1\n"
                                "not a link\n"));
    EXPECT_EQ(read.totpEntries.size(), 1u);
    EXPECT_EQ(read.unsupported.size(), 1);
    ASSERT_EQ(read.failures.size(), 1);
    // Skipped lines still count, so the number matches what an editor shows.
    EXPECT_TRUE(read.failures[0].startsWith("第 4 行"));
}

TEST(ForeignExportTest, OtpauthListReadsMigrationLinks) {
    using B = test::MigrationLinkBuilder;
    // One migration link carries several accounts, so a single line may give several entries. The
    // second has no issuer, and the third is counter-based.
    const QString link =
        B().add(QByteArray("12345678901234567890"), QStringLiteral("ann"), QStringLiteral("Git"))
            .add(QByteArray("abcdefghij"), QStringLiteral("Mail:bob"), QString())
            .add(QByteArray("abcdefghij"), QStringLiteral("count"), QStringLiteral("Bank"), B::hotp)
            .link();
    const auto read =
        readForeignExport((link + QStringLiteral("\notpauth-migration://offline?data=%%%\n")).toUtf8());
    EXPECT_EQ(read.format, ForeignFormat::otpauthList);
    ASSERT_EQ(read.totpEntries.size(), 2u);
    // With no issuer given, the part of "Mail:bob" before the colon serves as one.
    EXPECT_EQ(read.totpEntries[1].issuer, "Mail");
    EXPECT_EQ(read.totpEntries[1].account, "bob");
    EXPECT_EQ(read.unsupported.size(), 1);
    ASSERT_EQ(read.failures.size(), 1) << "a damaged payload adds nothing";
    EXPECT_TRUE(read.failures[0].startsWith("第 2 行"));
}

// A wrongly typed member refuses its item with the reason; it is never
// coerced into a default (digits 6) or an empty password.
TEST(ForeignExportTest, WronglyTypedFieldsRefuseTheirItemWithAReason) {
    // The reason begins with the item's name, or with its position when it has none, as for the
    // empty item. Numbers written as text are refused even when they could be converted, as with
    // "30" for period, and so is a password given as a number.
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {R"({"header":{"slots":null},"db":{"entries":[{"type":"totp","name":"a","issuer":"Shop",
            "info":{"secret":"JBFHX9CSUMMI2IFV","algo":"SHA1","digits":"6&period=1","period":30}}]}})",
         "“Shop”：digits 应为整数"},
        {R"({"encrypted":false,"items":[{"type":1,"name":"Bank","login":{"username":"u","password":12345}}]})",
         "“Bank”：password 应为文本"},
        {R"({"encrypted":false,"items":[{}]})", "第 1 项：空条目"},
        {R"({"encrypted":false,"items":[{"type":"1","name":"T"}]})", "“T”：type 应为整数"},
        {R"({"services":[{"name":"Git","secret":"JBSWY3DPEHPK3PXP","otp":{"period":"30"}}]})",
         "“Git”：period 应为整数"},
    };
    for (const auto& c : cases) {
        const auto read = readForeignExport(bytes(c.file));
        EXPECT_TRUE(read.passwords.empty()) << c.file;
        EXPECT_TRUE(read.totpEntries.empty()) << c.file;
        // Comparing the whole list proves that there is one failure per file and that its text is
        // exact.
        EXPECT_EQ(read.failures, QStringList{QString::fromUtf8(c.reason)}) << c.file;
    }
}

TEST(ForeignExportTest, AFileOverOneGigabyteIsRefusedBeforeItIsRead) {
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // Sparse: nothing is written, the size alone is refused.
    ASSERT_TRUE(file.resize(kMaxForeignExportBytes + 1));
    ASSERT_TRUE(file.seek(0));
    // The file is one byte over the limit. ASSERT and return values do not mix, so a lambda turns
    // the exception into a text to compare.
    EXPECT_EQ(
        [&] {
            try {
                readForeignExport(file, ForeignFormat::browserCsv);
            } catch (const QmError& error) {
                return error.message();
            }
            return QStringLiteral("(nothing raised)");
        }(),
        kTooLargeExportMessage);
    // Spells the text out, since the check above would pass with any wording of the constant.
    EXPECT_EQ(kTooLargeExportMessage, QStringLiteral("导入文件超过 1 GB，无法导入"));
}

TEST(ForeignExportTest, GivenFormatMustMatchTheFile) {
    // The header is a valid browser CSV, but a given format is binding and is not replaced by a
    // detected one. The exact wording is left open here.
    EXPECT_NE(raisedMessage(bytes("name,url,username,password\n"), ForeignFormat::keepassxcCsv),
              "(nothing raised)");
    // Valid JSON of the wrong shape: an array where the format has an object at the top.
    EXPECT_NE(raisedMessage(bytes("[1,2]"), ForeignFormat::aegisJson), "(nothing raised)");
}

}  // namespace
}  // namespace qm
