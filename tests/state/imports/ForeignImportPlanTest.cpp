/*
 * Checks how the contents of another app's export become an import plan, and how such a plan is
 * written to storage. planForeignImport compares each item with the stored entries and with items
 * already taken from the same export, turns group names into ids and counts what it leaves out.
 * The resulting plan supplies the preview texts and is what applyForeignImport stores. The tests
 * share one random key, because stored passwords are sealed and can be compared only with the key
 * they were sealed with.
 */
#include "state/imports/ForeignImportPlan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "boxstore/BoxFileSystem.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/storage/StorageService.h"
#include "crypto/SecureRandom.h"
#include "state/imports/ForeignImport.h"
#include "state/passwords/GroupRules.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

// Made on first use and kept for the whole run, so what stored() seals can be opened with the key
// a later call passes in.
const SecureBytes& vaultKey() {
    static const SecureBytes key = SecureRandom::secureBytes(32);
    return key;
}

// The secret is the same "pw" that stored() uses by default, so an item and an entry with equal
// title, user and website match unless a test changes something.
ForeignPassword item(const QString& title, const QString& user, const QString& site,
                     const QString& group = {}) {
    ForeignPassword p;
    p.title = title;
    p.username = user;
    p.website = site;
    p.secret = QStringLiteral("pw");
    p.groupName = group;
    return p;
}

// The title doubles as the id, so entries in one test need different titles. The default group id
// is the one the plan gives to items without a group.
PasswordEntry stored(const QString& title, const QString& user, const QString& site,
                     const QString& secret = QStringLiteral("pw"),
                     const QString& groupId = QStringLiteral("default")) {
    PasswordEntry e;
    e.id = title;
    e.title = title;
    e.username = user;
    e.website = site;
    e.encryptedPassword = EncryptionService::encrypt(secret, vaultKey());
    e.groupId = groupId;
    return e;
}

// The account is fixed, which leaves the secret and the issuer to decide whether two
// authenticators are the same.
TotpEntry totp(const QString& secret, const QString& issuer) {
    TotpEntry t;
    t.secret = secret;
    t.issuer = issuer;
    t.account = QStringLiteral("me");
    return t;
}

TEST(ForeignImportPlanTest, DuplicatesOfStoredItemsAndWithinTheFileAreSkipped) {
    ForeignExport source;
    // The first item matches the stored entry and the fourth repeats the third. The second differs
    // from the stored entry in its website alone, which is enough to keep it.
    source.passwords = {item("Mail", "me", "https://m"), item("Mail", "me", "https://other"),
                        item("Bank", "me", "https://b"), item("Bank", "me", "https://b")};
    // The second secret is the first one in lower case with spaces and padding. It still counts as
    // the same, so spelling differences must be removed before secrets are compared.
    source.totpEntries = {totp("JBSWY3DPEHPK3PXP", "Git"), totp("jbsw y3dp ehpk 3pxp==", "Git"),
                          totp("JBSWY3DPEHPK3PXP", "Other")};
    source.unsupported = {QStringLiteral("“Me”：身份信息不支持"), QStringLiteral("第 4 项：类型 9 不支持")};
    source.failures = {QStringLiteral("第 3 项：x")};
    // Same issuer and account as the imported ones but another secret, so it matches none of them.
    std::vector<TotpEntry> storedTotp = {totp("GEZDGNBVGY3TQOJQ", "Git")};
    const auto plan =
        planForeignImport(source, {stored("Mail", "me", "https://m")}, {}, storedTotp, vaultKey());
    ASSERT_EQ(plan.passwords.size(), 2u);
    EXPECT_EQ(plan.passwords[0].item.website, "https://other");
    EXPECT_EQ(plan.passwords[1].item.title, "Bank");
    EXPECT_EQ(plan.totpEntries.size(), 2u) << "same secret with another issuer is not a duplicate";
    // The stored Mail, the repeated Bank and the respelled secret: 1 + 1 + 1.
    EXPECT_EQ(plan.duplicates, 3);
    // Problems already recorded in the export are carried into the plan.
    EXPECT_EQ(plan.unsupported, source.unsupported);
    EXPECT_EQ(plan.failures.size(), 1);
}

TEST(ForeignImportPlanTest, GroupsAreMatchedByNameThenMadeUpToTheLimit) {
    // Three groups exist and the limit is five, so the import can make two more.
    std::vector<PasswordGroup> groups;
    for (const char* name : {"Work", "Home", "Email"}) {
        // The size is read before the push, which numbers the groups 0, 1 and 2.
        groups.push_back(groupRules::newGroup(QString::fromUtf8(name), qint64(groups.size())));
    }
    ForeignExport source;
    // Work exists already. Games and Travel take the two free places, Finance finds none left, and
    // the second Games item needs no place of its own.
    source.passwords = {item("a", "", "", "Work"),    item("b", "", "", "Games"), item("c", "", "", "Travel"),
                        item("d", "", "", "Finance"), item("e", "", "", "Games"), item("f", "", "", "")};
    source.passwords[3].notes = QStringLiteral("kept");
    const auto plan = planForeignImport(source, {}, groups, {}, vaultKey());
    ASSERT_EQ(plan.newGroups.size(), 2u);
    EXPECT_EQ(plan.newGroups[0].name, "Games");
    EXPECT_EQ(plan.newGroups[1].name, "Travel");
    EXPECT_EQ(plan.passwords[0].groupId, groups[0].id);
    EXPECT_EQ(plan.passwords[1].groupId, plan.newGroups[0].id);
    EXPECT_EQ(plan.passwords[4].groupId, plan.newGroups[0].id) << "a made group is reused";
    EXPECT_EQ(plan.passwords[3].groupId, "default") << "beyond five groups";
    // The name of a group that could not be made is kept as an extra line after the existing
    // notes, so the user can still sort the item by hand.
    EXPECT_EQ(plan.passwords[3].item.notes, "kept\n原分组：Finance");
    EXPECT_EQ(plan.passwords[5].groupId, "default");
    // Preview lines follow the plan's order and hold kind, title and group name between tabs. An
    // item that ends up without a group shows a dash, even if its export named one.
    EXPECT_EQ(plan.previewLines()[1], QStringLiteral("网站\tb\tGames"));
    EXPECT_EQ(plan.previewLines()[3], QStringLiteral("网站\td\t—"));
}

// Only an item that would be stored exactly as one already there is a
// duplicate; one that differs in its secret or group comes in as its own item.
TEST(ForeignImportPlanTest, ADistinctSecretIsNeverDropped) {
    PasswordGroup work = groupRules::newGroup(QStringLiteral("Work"), 0);
    // Mail sits in the Work group and Bank in none, so the rows below can vary the secret and the
    // group separately.
    const std::vector<PasswordEntry> vault = {stored("Mail", "ann", "https://m", "old-pw", work.id),
                                              stored("Bank", "ann", "https://b", "same")};
    struct Case {
        ForeignPassword item;
        bool added;
        const char* why;
    };
    // Takes the item by value, so the shared mail item stays unchanged from row to row.
    auto with = [](ForeignPassword p, const char* secret, const char* group = "") {
        p.secret = QString::fromUtf8(secret);
        p.groupName = QString::fromUtf8(group);
        return p;
    };
    const ForeignPassword mail = item("Mail", "ann", "https://m");
    // The order of the rows matters: the fourth is a duplicate only because the second, with the
    // same secret and group, was accepted before it.
    const Case cases[] = {
        {with(mail, "old-pw", "Work"), false, "everything matches the stored item"},
        {with(mail, "new-pw", "Work"), true, "changed in the other app after the last import"},
        {with(mail, "old-pw", "Home"), true, "same item in another group"},
        {with(mail, "new-pw", "Work"), false, "same as the earlier item in the file"},
        {with(item("Bank", "ann", "https://b"), "same"), false, "no group on both sides"},
        {with(item("Bank", "ann", "https://b"), "SAME"), true, "secrets compare exactly"},
    };
    ForeignExport source;
    for (const Case& c : cases) {
        source.passwords.push_back(c.item);
    }
    const auto plan = planForeignImport(source, vault, {work}, {}, vaultKey());
    // The plan keeps the order of the export with the duplicates left out, so next walks along it
    // beside the rows. A row was added if the item at next equals it, and only then does next move
    // on. For example, row one fails to match new-pw, so next stays at 0 for row two.
    size_t next = 0;
    for (const Case& c : cases) {
        const bool added = next < plan.passwords.size() &&
                           plan.passwords[next].item.secret == c.item.secret &&
                           plan.passwords[next].item.groupName == c.item.groupName &&
                           plan.passwords[next].item.title == c.item.title;
        EXPECT_EQ(added, c.added) << c.why;
        next += added ? 1 : 0;
    }
    ASSERT_EQ(plan.passwords.size(), 3u);
    EXPECT_EQ(plan.passwords[0].groupId, work.id);
    // Rows one, four and five.
    EXPECT_EQ(plan.duplicates, 3);
    // The three added rows share title, user and website with a stored entry and differ in secret
    // or group.
    EXPECT_EQ(plan.sameName, 3);
    ASSERT_EQ(plan.newGroups.size(), 1u) << "a group is made for the item that is really added";
    EXPECT_EQ(plan.newGroups[0].name, "Home");
}

// Custom fields are part of what is stored: an item whose hidden PIN changed
// in the other app comes in again; one that matches in every field does not.
TEST(ForeignImportPlanTest, CustomFieldsDecideDuplicatesToo) {
    PasswordEntry bank = stored("Bank", "ann", "https://b");
    // A stored entry keeps both kinds of field in one list, with the hidden one sealed, while an
    // imported item holds them in two lists in clear. The comparison has to bridge both
    // differences for the first item to count as a duplicate.
    bank.customFields =
        PasswordEntry::CustomFields{{QStringLiteral("Branch"), QStringLiteral("North")},
                                    {QStringLiteral("PIN"), sealedfield::seal("4711", vaultKey())}};
    ForeignPassword same = item("Bank", "ann", "https://b");
    same.fields = {{QStringLiteral("Branch"), QStringLiteral("North")}};
    same.hiddenFields = {{QStringLiteral("PIN"), QStringLiteral("4711")}};
    ForeignPassword newPin = same;
    newPin.hiddenFields = {{QStringLiteral("PIN"), QStringLiteral("0000")}};
    // Fewer fields than the stored entry is also a difference, so this item is added.
    ForeignPassword noFields = item("Bank", "ann", "https://b");
    ForeignExport source;
    source.passwords = {same, newPin, noFields};
    const auto plan = planForeignImport(source, {bank}, {}, {}, vaultKey());
    ASSERT_EQ(plan.passwords.size(), 2u);
    EXPECT_EQ(plan.passwords[0].item.hiddenFields, newPin.hiddenFields);
    EXPECT_TRUE(plan.passwords[1].item.hiddenFields.empty());
    EXPECT_EQ(plan.duplicates, 1);
}

// What goes to disk: hidden fields sealed with the vault key, never in clear;
// other fields as they are. Large imports are stored in parts, all of them.
TEST(ForeignImportApply, HiddenFieldsAreStoredSealedAndEveryPartIsStored) {
    QTemporaryDir root;
    // The callback hands out a clone each time and leaves the shared key in place for the other
    // tests.
    StorageService storage([] { return std::optional<SecureBytes>(vaultKey().clone()); },
                           BoxFileSystem::standard(), root.path());
    testing::awaitTask(storage.init(root.filePath(QStringLiteral("vault"))));
    ForeignImportPlan plan;
    // The plan is filled by hand, so this test covers the writing without the planning.
    ForeignImportPlan::Password bank{item("Bank", "ann", "https://b"), QStringLiteral("default")};
    bank.item.fields = {{QStringLiteral("Branch"), QStringLiteral("North")}};
    bank.item.hiddenFields = {{QStringLiteral("PIN"), QStringLiteral("hidden-pin-4711")}};
    plan.passwords.push_back(bank);
    // Together with Bank this gives the 12001 items expected below; a part lost on the way would
    // show up in the counts.
    for (int i = 0; i < 12000; ++i) {
        plan.passwords.push_back(
            {item(QStringLiteral("Item %1").arg(i), "u", "https://x"), QStringLiteral("default")});
    }
    // The plan is moved into the task and must not be used afterwards.
    const ForeignImportOutcome outcome =
        testing::awaitTask(applyForeignImport(std::move(plan), storage, vaultKey().clone()));
    EXPECT_EQ(outcome.passwords, 12001);
    EXPECT_EQ(outcome.failed, 0);

    const auto entries = testing::awaitTask(storage.getPasswordEntries());
    ASSERT_EQ(entries.size(), 12001u);
    // Found by title, so the check does not depend on the order in which storage lists its
    // entries.
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [](const PasswordEntry& e) { return e.title == QStringLiteral("Bank"); });
    ASSERT_NE(found, entries.end());
    ASSERT_TRUE(found->customFields.has_value());
    ASSERT_EQ(found->customFields->size(), 2u);
    // Plain fields come first in the joined list and hidden ones after them.
    EXPECT_EQ(found->customFields->at(0), std::make_pair(QStringLiteral("Branch"), QStringLiteral("North")));
    EXPECT_EQ(found->customFields->at(1).first, QStringLiteral("PIN"));
    EXPECT_EQ(sealedfield::open(found->customFields->at(1).second, vaultKey()),
              QStringLiteral("hidden-pin-4711"));
    // Looks at the raw bytes of the files, hidden ones included, because reading through
    // StorageService would not show in what form the PIN was written.
    for (const QString& name : QDir(storage.dataDirectory()).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(storage.dataDirectory()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains("hidden-pin-4711")) << name.toStdString();
        EXPECT_FALSE(bytes.contains(QStringLiteral("hidden-pin-4711").toUtf8())) << name.toStdString();
        const QString pin = QStringLiteral("hidden-pin-4711");
        // QString holds UTF-16, and text written that way would escape a search for its UTF-8
        // bytes. Each code unit takes two bytes, hence size() * 2.
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(pin.utf16()), pin.size() * 2)))
            << name.toStdString();
    }
}

TEST(ForeignImportPlanTest, AStoredSecretThatDoesNotOpenIsNeverADuplicate) {
    PasswordEntry sealedElsewhere = stored("Mail", "ann", "https://m");
    // Sealed with a random key of its own, so vaultKey() cannot open it although the text inside
    // is the same "pw".
    sealedElsewhere.encryptedPassword =
        EncryptionService::encrypt(QStringLiteral("pw"), SecureRandom::secureBytes(32));
    ForeignExport source;
    source.passwords = {item("Mail", "ann", "https://m")};
    const auto plan = planForeignImport(source, {sealedElsewhere}, {}, {}, vaultKey());
    // A secret that cannot be read cannot be proven equal. The item is therefore added and counted
    // under sameName, so that no password is lost.
    EXPECT_EQ(plan.passwords.size(), 1u);
    EXPECT_EQ(plan.sameName, 1);
}

TEST(ForeignImportPlanTest, PreviewNamesWhatWillNotComeIn) {
    ForeignExport source;
    source.passwords = {item("Mail", "me", "https://m")};
    source.unsupported = {QStringLiteral("“Me”：身份信息不支持")};
    source.failures = {QStringLiteral("第 3 项：验证器密钥无效")};
    // The stored secret is "old" and the imported one "pw", so Mail is added as a second entry of
    // the same name.
    const auto plan =
        planForeignImport(source, {stored("Mail", "me", "https://m", "old")}, {}, {}, vaultKey());
    // Failures are listed before unsupported items, each with its own prefix.
    EXPECT_EQ(plan.problemLines(), (QStringList{QStringLiteral("失败：第 3 项：验证器密钥无效"),
                                                QStringLiteral("不支持：“Me”：身份信息不支持")}));
    EXPECT_EQ(plan.previewSummary(),
              QStringLiteral("将新增 1 个密码、0 个验证器，跳过 0 个重复、1 个不支持，失败 1 个；"
                             "另有 1 个同名条目（密码不同）已作为新条目导入"));
}

TEST(ForeignImportPlanTest, SummaryText) {
    // The numbers are passwords, authenticators, duplicates, unsupported and failed, in that
    // order. Without a sixth argument the closing clause about items of the same name is left out.
    EXPECT_EQ(foreignImportSummary(3, 2, 1, 4, 0),
              QStringLiteral("导入完成：新增 3 个密码、2 个验证器，跳过 1 个重复、4 个不支持，失败 0 个"));
    EXPECT_EQ(foreignImportSummary(3, 2, 1, 4, 0, 2),
              QStringLiteral("导入完成：新增 3 个密码、2 个验证器，跳过 1 个重复、4 个不支持，失败 0 个；"
                             "另有 2 个同名条目（密码不同）已作为新条目导入"));
}

}  // namespace
}  // namespace qm
