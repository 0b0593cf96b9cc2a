/*
 * Checks the rules for password groups, which are plain functions over a list of groups: when a
 * new one is refused, how a text is matched to a group, which name is shown for an id and in what
 * order groups are listed. Nothing here touches storage.
 */
#include "state/passwords/GroupRules.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace qm {
namespace {

PasswordGroup group(const QString& id, const QString& name) {
    PasswordGroup group;
    group.id = id;
    group.name = name;
    return group;
}

TEST(GroupRules, AddingRefusesASixthGroupAndExactDuplicates) {
    std::vector<PasswordGroup> groups = {group("g1", "Work")};
    // The result is the message for the user; nullopt means the group may be added.
    EXPECT_EQ(groupRules::addRefusal(groups, "Work"), QStringLiteral("分组\"Work\"已存在"));
    EXPECT_EQ(groupRules::addRefusal(groups, "work"), std::nullopt);  // case matters
    // Adds g2 to g5, which with g1 makes five.
    for (int i = 2; i <= 5; ++i) {
        groups.push_back(group(QStringLiteral("g%1").arg(i), QStringLiteral("G%1").arg(i)));
    }
    // The name is not taken, so the refusal comes from the count alone.
    EXPECT_EQ(groupRules::addRefusal(groups, "New"), QStringLiteral("最多只能创建5个分组"));

    const PasswordGroup made = groupRules::newGroup("New", 3);
    EXPECT_EQ(QUuid::fromString(made.id).version(), QUuid::Random);
    // An id equal to the one for no group would make the new group's entries look ungrouped.
    EXPECT_NE(made.id, QString::fromLatin1(groupRules::noGroupId));
    EXPECT_EQ(made.order, 3);
    EXPECT_EQ(made.createdAt, made.updatedAt);
}

TEST(GroupRules, GroupsAreFoundByIdFirstThenByName) {
    // A group named like another group's id: the id wins.
    const std::vector<PasswordGroup> groups = {group("a1", "b2"), group("b2", "Home")};
    struct Case {
        QString text;
        std::optional<QString> id;
    };
    // "b2" is the name of the first group and the id of the second, and must give the second.
    // Names match exactly, so "home" finds nothing, and neither does an empty text.
    const QList<Case> cases = {{"a1", "a1"}, {"b2", "b2"}, {"Home", "b2"}, {"home", {}}, {"", {}}};
    for (const Case& c : cases) {
        const std::optional<PasswordGroup> found = groupRules::find(groups, c.text);
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.id) << c.text.toStdString();
    }
    EXPECT_EQ(groupRules::nameOf(groups, "b2"), QStringLiteral("Home"));
    EXPECT_EQ(groupRules::nameOf(groups, "default"), QStringLiteral("无分组"));
    // An entry can outlive its group; its leftover id then reads as no group instead of raising.
    EXPECT_EQ(groupRules::nameOf(groups, "deleted-group"), QStringLiteral("无分组"));
}

// The chips follow the groups' order numbers, then their creation; never the
// random ids the storage happens to list them by.
TEST(GroupRules, ListOrderIsOrderThenCreationTime) {
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-01-20T10:00:00Z"), Qt::ISODate);
    // The id doubles as the name, while order and minute set the two leading sort keys.
    const auto made = [&](const char* id, qint64 order, int minute) {
        PasswordGroup g = group(QString::fromUtf8(id), QString::fromUtf8(id));
        g.order = order;
        g.createdAt.dateTime = start.addSecs(60 * minute);
        return g;
    };
    // The stored lists are deliberately unsorted. In the first row the keys also disagree: a1 has
    // order 0 but is the youngest, at minute 5, so sorting by time first would put it last.
    const struct {
        const char* name;
        std::vector<PasswordGroup> stored;
        QStringList listed;
    } cases[] = {
        {"by order number", {made("f3", 2, 0), made("a1", 0, 5), made("c2", 1, 1)}, {"a1", "c2", "f3"}},
        {"same order: older first",
         {made("z9", 0, 3), made("b2", 0, 1), made("m5", 0, 2)},
         {"b2", "m5", "z9"}},
        {"all equal: by id", {made("q", 0, 0), made("e", 0, 0)}, {"e", "q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList listed;
        for (const PasswordGroup& g : groupRules::inListOrder(c.stored)) {
            listed << g.id;
        }
        EXPECT_EQ(listed, c.listed);
    }
}

}  // namespace
}  // namespace qm
