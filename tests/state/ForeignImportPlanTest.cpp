/*
 * Checks the plan made from a foreign export before anything is stored: what is kept, what counts
 * as a duplicate and which group each password goes to. The helpers build minimal items, and
 * planForeignImport receives them with the passwords, groups and authenticators already in the
 * vault. The tests then read the plan's lists, counters and preview lines, and finally the summary
 * sentence.
 */
#include "state/ForeignImportPlan.h"

#include <gtest/gtest.h>

#include "state/GroupRules.h"

namespace qm {
namespace {

// The secret is the same for each item, so in these tests items differ only by title, user, site
// and group.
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

PasswordEntry stored(const QString& title, const QString& user, const QString& site) {
    PasswordEntry e;
    e.id = title;
    e.title = title;
    e.username = user;
    e.website = site;
    return e;
}

TotpEntry totp(const QString& secret, const QString& issuer) {
    TotpEntry t;
    t.secret = secret;
    t.issuer = issuer;
    t.account = QStringLiteral("me");
    return t;
}

TEST(ForeignImportPlanTest, DuplicatesOfStoredItemsAndWithinTheFileAreSkipped) {
    ForeignExport source;
    // The first Mail matches the stored one and the second Bank repeats the first, which makes two
    // duplicates. The other Mail has a different site and is kept.
    source.passwords = {item("Mail", "me", "https://m"), item("Mail", "me", "https://other"),
                        item("Bank", "me", "https://b"), item("Bank", "me", "https://b")};
    // The second secret equals the first once case, spaces and padding are ignored, which makes
    // the third duplicate. The stored Git entry has another secret, so it blocks nothing.
    source.totpEntries = {totp("JBSWY3DPEHPK3PXP", "Git"), totp("jbsw y3dp ehpk 3pxp==", "Git"),
                          totp("JBSWY3DPEHPK3PXP", "Other")};
    source.unsupported = 2;
    source.failures = {QStringLiteral("第 3 项：x")};
    std::vector<TotpEntry> storedTotp = {totp("GEZDGNBVGY3TQOJQ", "Git")};
    const auto plan = planForeignImport(source, {stored("Mail", "me", "https://m")}, {}, storedTotp);
    ASSERT_EQ(plan.passwords.size(), 2u);
    EXPECT_EQ(plan.passwords[0].item.website, "https://other");
    EXPECT_EQ(plan.passwords[1].item.title, "Bank");
    EXPECT_EQ(plan.totpEntries.size(), 2u) << "same secret with another issuer is not a duplicate";
    EXPECT_EQ(plan.duplicates, 3);
    EXPECT_EQ(plan.unsupported, 2);
    EXPECT_EQ(plan.failures.size(), 1);
}

TEST(ForeignImportPlanTest, GroupsAreMatchedByNameThenMadeUpToTheLimit) {
    std::vector<PasswordGroup> groups;
    // Three existing groups leave room for two more under the limit of five. Games and Travel take
    // them in order of appearance, so Finance finds no room.
    for (const char* name : {"Work", "Home", "Email"}) {
        groups.push_back(groupRules::newGroup(QString::fromUtf8(name), qint64(groups.size())));
    }
    ForeignExport source;
    source.passwords = {item("a", "", "", "Work"),    item("b", "", "", "Games"), item("c", "", "", "Travel"),
                        item("d", "", "", "Finance"), item("e", "", "", "Games"), item("f", "", "", "")};
    // Existing notes show that the lost group name is added on a new line and does not replace
    // them.
    source.passwords[3].notes = QStringLiteral("kept");
    const auto plan = planForeignImport(source, {}, groups, {});
    ASSERT_EQ(plan.newGroups.size(), 2u);
    EXPECT_EQ(plan.newGroups[0].name, "Games");
    EXPECT_EQ(plan.newGroups[1].name, "Travel");
    EXPECT_EQ(plan.passwords[0].groupId, groups[0].id);
    EXPECT_EQ(plan.passwords[1].groupId, plan.newGroups[0].id);
    EXPECT_EQ(plan.passwords[4].groupId, plan.newGroups[0].id) << "a made group is reused";
    EXPECT_EQ(plan.passwords[3].groupId, "default") << "beyond five groups";
    EXPECT_EQ(plan.passwords[3].item.notes, "kept\n原分组：Finance");
    EXPECT_EQ(plan.passwords[5].groupId, "default");
    // Preview lines follow the order of the passwords, with tabs between the fields. Item d, which
    // ended up in the default group, shows a dash.
    EXPECT_EQ(plan.previewLines()[1], QStringLiteral("网站\tb\tGames"));
    EXPECT_EQ(plan.previewLines()[3], QStringLiteral("网站\td\t—"));
}

TEST(ForeignImportPlanTest, SummaryText) {
    // The counts differ from one another, so two swapped arguments would change the text.
    EXPECT_EQ(foreignImportSummary(3, 2, 1, 4, 0),
              QStringLiteral("导入完成：新增 3 个密码、2 个验证器，跳过 1 个重复、4 个不支持，失败 0 个"));
}

}  // namespace
}  // namespace qm
