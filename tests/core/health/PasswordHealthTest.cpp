/*
 * Tests lookup in a sorted file of breached SHA-1 hashes, and the report that uses such a file to
 * rate stored passwords. The helpers write small breach lists and build entries of a chosen type
 * and age. BreachFile checks the format when it is constructed and then answers with a count or
 * nothing. passwordHealth::check combines those answers with strength, reuse and age, and takes
 * the current time as an argument.
 */
#include "core/health/PasswordHealth.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include "common/QmError.h"
#include "core/health/BreachFile.h"

namespace qm {
namespace {

// Creation and update get the same time, so the age of an entry does not depend on which of the
// two is read.
PasswordEntry entry(const QString& id, PasswordEntryType type, const QDateTime& updated) {
    PasswordEntry e;
    e.id = id;
    e.title = QStringLiteral("Title ") + id;
    e.type = type;
    e.updatedAt.dateTime = updated;
    e.createdAt.dateTime = updated;
    return e;
}

// Upper-case hex of the UTF-8 bytes, the spelling used in the list.
QString sha1(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// A breach list in the published layout: sorted by hash, CRLF line ends.
QString writeBreachFile(const QTemporaryDir& dir, const QList<QPair<QString, int>>& passwords, int filler) {
    QStringList lines;
    for (const auto& [password, count] : passwords) {
        lines.append(sha1(password) + QStringLiteral(":") + QString::number(count));
    }
    for (int i = 0; i < filler; ++i) {
        // Filler i gets the count i + 1, so a lookup that lands on a neighbouring line returns a
        // wrong number.
        lines.append(sha1(QStringLiteral("filler-%1").arg(i)) + QStringLiteral(":") + QString::number(i + 1));
    }
    // Sorting the text sorts the hashes: they all have 40 characters, and digits come before
    // upper-case letters.
    lines.sort();
    const QString path = dir.filePath(QStringLiteral("breaches.txt"));
    QFile file(path);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // join() puts line ends between lines and none after the last, so the reader must also accept
    // a final line that just stops.
    file.write(lines.join(QStringLiteral("\r\n")).toLatin1());
    return path;
}

TEST(BreachFileTest, FindsEveryListedHashAndNothingElse) {
    QTemporaryDir dir;
    const QString path = writeBreachFile(dir, {{"password", 9659365}, {"123456", 37359195}}, 2000);
    BreachFile breaches(path);
    EXPECT_EQ(breaches.count(QStringLiteral("password")), 9659365);
    EXPECT_EQ(breaches.count(QStringLiteral("123456")), 37359195);
    // Steps of 97 take 21 samples spread over the sorted file.
    for (int i = 0; i < 2000; i += 97) {
        EXPECT_EQ(breaches.count(QStringLiteral("filler-%1").arg(i)), i + 1) << i;
    }
    EXPECT_EQ(breaches.count(QStringLiteral("filler-1999")), 2000) << "last line, no line end";
    // A hash that is not listed gives a result that converts to false. The next two hashes sort
    // before and after the whole list and so test both ends of the search; text that is not a hash
    // is also just not found.
    EXPECT_FALSE(breaches.count(QStringLiteral("correct horse battery staple")));
    EXPECT_FALSE(breaches.countForHash("0000000000000000000000000000000000000000"));
    EXPECT_FALSE(breaches.countForHash("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"));
    EXPECT_FALSE(breaches.countForHash("nothex"));
}

TEST(BreachFileTest, EmptyAndSingleLineFiles) {
    QTemporaryDir dir;
    BreachFile empty(writeBreachFile(dir, {}, 0));
    EXPECT_FALSE(empty.count(QStringLiteral("password")));
    // writeBreachFile uses one fixed name per directory, so a second file needs a second
    // directory.
    QTemporaryDir other;
    BreachFile one(writeBreachFile(other, {{"password", 3}}, 0));
    EXPECT_EQ(one.count(QStringLiteral("password")), 3);
    EXPECT_THROW(BreachFile(dir.filePath(QStringLiteral("missing.txt"))), std::exception);
}

TEST(BreachFileTest, RefusesTheFirstLineOutOfFormatByItsNumber) {
    const QByteArray a = sha1(QStringLiteral("a")).toLatin1();  // 86F7E4...
    const QByteArray b = sha1(QStringLiteral("b")).toLatin1();  // E9D71F...
    // Sorts before a and b, so low, a, b is a valid order.
    const QByteArray low = QByteArray(40, '1');
    struct Case {
        const char* name;
        QByteArray bytes;
        QString error;  // empty: accepted
    };
    // Order must be strictly ascending, so a repeated hash is refused at its second line. The
    // 65-byte line is 40 digits, a colon and 24 digits, one over the limit of 64. The ELF literal
    // is split because "\x7fE" would be read as one longer escape, and its length is given because
    // it contains NUL bytes.
    const Case cases[] = {
        {"counts, CRLF, lower case, a bare hash, final line end",
         low + ":1\r\n" + a.toLower() + "\r\n" + b + ":7\n",
         {}},
        {"not sorted", low + ":1\r\n" + b + ":2\r\n" + a + ":3\r\n",
         QStringLiteral("泄露密码文件第 3 行没有按哈希升序排列")},
        {"the same hash twice", a + ":1\n" + a + ":2\n",
         QStringLiteral("泄露密码文件第 2 行没有按哈希升序排列")},
        {"binary",
         QByteArray("\x7f"
                    "ELF\x02\x01\x01\0\0\n",
                    10),
         QStringLiteral("泄露密码文件第 1 行不是 40 位十六进制的 SHA-1 值")},
        {"a short hash", low + "\n" + a.left(39) + ":5\n",
         QStringLiteral("泄露密码文件第 2 行不是 40 位十六进制的 SHA-1 值")},
        {"an empty line", low + "\n\n" + b + "\n",
         QStringLiteral("泄露密码文件第 2 行不是 40 位十六进制的 SHA-1 值")},
        {"no count after the colon", a + ":\n",
         QStringLiteral("泄露密码文件第 1 行在哈希之后只能有 \":\" 和次数")},
        {"text after the count", a + ":12 seen\n",
         QStringLiteral("泄露密码文件第 1 行在哈希之后只能有 \":\" 和次数")},
        {"65 bytes", low + "\n" + a + ":" + QByteArray(24, '9') + "\n",
         QStringLiteral("泄露密码文件第 2 行超过 64 字节")},
        // Hex digits without a line end: refused at the first block, not read to the end.
        {"no line ends", QByteArray(4 << 20, 'A'), QStringLiteral("泄露密码文件第 1 行超过 64 字节")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("breaches.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Flushes the bytes before BreachFile opens the same path.
        file.close();
        // The accepted file also shows that lower-case hashes match, since the lookup hash is
        // formed from the password.
        if (c.error.isEmpty()) {
            BreachFile breaches(path);
            EXPECT_EQ(breaches.count(QStringLiteral("b")), 7);
            EXPECT_EQ(breaches.count(QStringLiteral("a")), 1);  // listed without a count
            continue;
        }
        try {
            BreachFile breaches(path);
            ADD_FAILURE() << "accepted";
        } catch (const QmError& error) {
            // The text names the line, counted from 1, so the user can find it in the file.
            EXPECT_EQ(error.message(), c.error);
            EXPECT_EQ(error.kind(), QmError::Kind::format);
        }
    }
}

TEST(PasswordHealthTest, FindsWeakReusedOldAndBreached) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime recent = now.addDays(-10);
    // Positions tie this list to secrets below: entry 5, the card, and entry 6, the ignored item,
    // share "123", and entry 7 has an empty secret. Ages of 10 days must pass, and 400 days must
    // count as old.
    std::vector<PasswordEntry> entries = {
        entry("weak", PasswordEntryType::website, recent),
        entry("strong", PasswordEntryType::website, recent),
        entry("reusedA", PasswordEntryType::email, recent),
        entry("reusedB", PasswordEntryType::server, recent),
        entry("old", PasswordEntryType::wifi, now.addDays(-400)),
        entry("card", PasswordEntryType::bankCard, recent),
        entry("ignored", PasswordEntryType::website, now.addDays(-900)),
        entry("empty", PasswordEntryType::other, now.addDays(-900)),
    };
    // withIgnored returns a marked copy, which has to be put back into the list.
    entries[6] = passwordHealth::withIgnored(entries[6], true);
    const QString strong = QStringLiteral("vY7#qL2!xR9@mT4$kB8%");
    const QString shared = QStringLiteral("Wq9!zX7#pL3$nM5%rT");
    const std::vector<QString> secrets = {"password",           strong, shared, shared,
                                          "tT8#jK2@vN6!qP4%sZ", "123",  "123",  ""};
    std::vector<HealthInput> inputs;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Stores a pointer into entries, so that vector must not grow or be destroyed before the
        // check is done.
        inputs.push_back({&entries[i], secrets[i]});
    }
    QTemporaryDir dir;
    BreachFile breaches(writeBreachFile(dir, {{"password", 42}}, 50));

    const auto report = passwordHealth::check(inputs, now, &breaches);
    // Absent entries are tested with count(), because operator[] would insert them.
    std::map<QString, QStringList> byId;
    for (const auto& finding : report) {
        byId[finding.id] = finding.findings();
    }
    // The order of findings is part of the result: weak comes before breached.
    EXPECT_EQ(byId["weak"], (QStringList{"weak", "breached"}));
    EXPECT_FALSE(byId.count("strong"));
    EXPECT_EQ(byId["reusedA"], (QStringList{"reused"}));
    EXPECT_EQ(byId["reusedB"], (QStringList{"reused"}));
    EXPECT_EQ(byId["old"], (QStringList{"old"}));
    EXPECT_FALSE(byId.count("card")) << "a card code is not chosen, and the ignored item shares nothing";
    EXPECT_FALSE(byId.count("ignored"));
    EXPECT_FALSE(byId.count("empty"));

    const auto weak =
        std::find_if(report.begin(), report.end(), [](const auto& f) { return f.id == "weak"; });
    const auto json = weak->toJson();
    EXPECT_EQ(json["details"]["breached"], 42);
    // The detail for "weak" is a number, here below 40, while the one for "breached" is the count
    // from the file.
    EXPECT_LT(json["details"]["weak"].get<int>(), 40);
    // Pins the member order id, title, findings. A plain nlohmann::json sorts its keys and would
    // put details first.
    EXPECT_TRUE(
        QString::fromStdString(json.dump())
            .startsWith(QStringLiteral("{\"id\":\"weak\",\"title\":\"Title weak\",\"findings\":[\"weak\",")));
    const auto reused =
        std::find_if(report.begin(), report.end(), [](const auto& f) { return f.id == "reusedA"; });
    // The number counts the whole group, this entry included: reusedA and reusedB make 2.
    EXPECT_EQ(reused->toJson()["details"]["reused"], 2);
}

TEST(PasswordHealthTest, IgnoreMarkSurvivesAndCanBeRemoved) {
    PasswordEntry e = entry("x", PasswordEntryType::website, QDateTime::currentDateTime());
    // A field that was there before shows that removing the mark takes away nothing else.
    e.customFields = PasswordEntry::CustomFields{{"colour", "blue"}};
    const PasswordEntry marked = passwordHealth::withIgnored(e, true);
    EXPECT_TRUE(passwordHealth::isIgnored(marked));
    EXPECT_TRUE(passwordHealth::isIgnored(PasswordEntry::fromJson(marked.toJson()))) << "kept by a backup";
    const PasswordEntry unmarked = passwordHealth::withIgnored(marked, false);
    EXPECT_FALSE(passwordHealth::isIgnored(unmarked));
    ASSERT_TRUE(unmarked.customFields);
    EXPECT_EQ(unmarked.customFields->size(), 1u) << "other fields stay";
}

TEST(PasswordHealthTest, EstimateLooksAtTheFirst256Characters) {
    // With 300 equal letters, the 44 beyond the limit must not raise the estimate.
    const QString longSecret = QString(300, QLatin1Char('a'));
    EXPECT_DOUBLE_EQ(passwordHealth::estimateBits(longSecret),
                     passwordHealth::estimateBits(longSecret.left(256)));
    // Eight letters counted as random would give about 37 bits (8 × 4.7), so a result below 10
    // means that the word itself is recognised.
    EXPECT_LT(passwordHealth::estimateBits(QStringLiteral("password")), 10);
}

}  // namespace
}  // namespace qm
