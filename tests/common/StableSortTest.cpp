/*
 * Checks that stableSort orders a container in place by the caller's less-than function and leaves
 * elements that compare equal in their original order, for a std::vector as well as a QList.
 */
#include "common/StableSort.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <string>
#include <vector>

namespace qm {
namespace {

// The comparison looks at key alone; name records where an item started, so a swapped tie becomes
// visible.
struct Item {
    int key;
    std::string name;
};

TEST(StableSort, EqualKeysKeepTheirOrder) {
    struct Case {
        std::vector<Item> items;
        std::string expected;
    };
    // In the longest case e has key 0, b and d have 1, a and c have 2, which gives "ebdac".
    const std::vector<Case> cases = {
        {{}, ""},
        {{{1, "a"}}, "a"},
        {{{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}, {0, "e"}}, "ebdac"},
        {{{1, "a"}, {1, "b"}, {1, "c"}}, "abc"},
        {{{3, "a"}, {2, "b"}, {1, "c"}}, "cba"},
    };
    for (const Case& test : cases) {
        std::vector<Item> items = test.items;
        stableSort(items, [](const Item& a, const Item& b) { return a.key < b.key; });
        std::string names;
        for (const Item& item : items) {
            names += item.name;
        }
        EXPECT_EQ(names, test.expected);
    }
}

TEST(StableSort, WorksOnQtLists) {
    QList<QString> words{QStringLiteral("bb"), QStringLiteral("a"), QStringLiteral("cc"),
                         QStringLiteral("d")};
    stableSort(words, [](const QString& a, const QString& b) { return a.size() > b.size(); });
    EXPECT_EQ(words, (QList<QString>{QStringLiteral("bb"), QStringLiteral("cc"), QStringLiteral("a"),
                                     QStringLiteral("d")}));
}

}  // namespace
}  // namespace qm
