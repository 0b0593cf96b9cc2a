/*
 * Checks the ordering of password entries and the searched, sorted list made from them. Small
 * entries are built by entry(), passed through sort or visiblePasswordEntries, and reduced by
 * ids() to a list of ids that is compared with the expected order. Ids therefore serve both as the
 * tie-breaker under test and as the readable result.
 */
#include "core/models/PasswordSortOrder.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

// Times are whole seconds since the epoch, and micros is left alone; a test that needs a finer
// difference sets it afterwards.
PasswordEntry entry(const QString& id, const QString& title, qint64 createdSecs, qint64 updatedSecs,
                    const QString& username = QStringLiteral("u")) {
    PasswordEntry e;
    e.id = id;
    e.title = title;
    e.username = username;
    e.createdAt.dateTime = QDateTime::fromSecsSinceEpoch(createdSecs);
    e.updatedAt.dateTime = QDateTime::fromSecsSinceEpoch(updatedSecs);
    return e;
}

QStringList ids(const std::vector<PasswordEntry>& entries) {
    QStringList result;
    for (const auto& e : entries) {
        result << e.id;
    }
    return result;
}

TEST(PasswordSortOrderTest, NamesLabelsAndTextForms) {
    // Six is three sort keys (created, updated, name) times two directions.
    EXPECT_EQ(passwordSortOrder::all().size(), 6u);
    EXPECT_EQ(passwordSortOrder::label(PasswordSortOrder::createdAtDescending),
              QStringLiteral("创建时间（最新优先）"));
    EXPECT_EQ(passwordSortOrder::label(PasswordSortOrder::nameDescending), QStringLiteral("名称（降序）"));
    EXPECT_EQ(passwordSortOrder::toString(PasswordSortOrder::updatedAtAscending),
              QStringLiteral("PasswordSortOrder.updatedAtAscending"));
}

TEST(PasswordSortOrderTest, EveryOrderBreaksTiesByAscendingId) {
    // c and a share title and creation time; b is older, d newer; updates reversed.
    const std::vector<PasswordEntry> entries = {
        entry("c", "Same", 100, 10),
        entry("d", "zeta", 200, 5),
        entry("a", "same", 100, 10),
        entry("b", "Alpha", 50, 20),
    };
    struct Case {
        PasswordSortOrder order;
        QStringList expected;
    };
    // Descending by creation gives d (200), then a and c (both 100), then b (50). The tie stays a
    // before c in the descending orders too, so simply reversing an ascending result would be
    // wrong. By name, "Same" and "same" tie because case is ignored.
    const Case cases[] = {
        {PasswordSortOrder::createdAtDescending, {"d", "a", "c", "b"}},
        {PasswordSortOrder::createdAtAscending, {"b", "a", "c", "d"}},
        {PasswordSortOrder::updatedAtDescending, {"b", "a", "c", "d"}},
        {PasswordSortOrder::updatedAtAscending, {"d", "a", "c", "b"}},
        {PasswordSortOrder::nameAscending, {"b", "a", "c", "d"}},
        {PasswordSortOrder::nameDescending, {"d", "a", "c", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(passwordSortOrder::sort(c.order, entries)), c.expected)
            << passwordSortOrder::name(c.order).toStdString();
        // The reversed input has a ahead of c, the given one c ahead of a. Both must yield the
        // same list, so the result cannot lean on the input order as a merely stable sort would.
        std::vector<PasswordEntry> reversed(entries.rbegin(), entries.rend());
        EXPECT_EQ(ids(passwordSortOrder::sort(c.order, reversed)), c.expected);
    }
    EXPECT_EQ(ids(entries), (QStringList{"c", "d", "a", "b"}));  // argument untouched
}

TEST(PasswordSortOrderTest, MicrosecondsAndCodeUnitsDecide) {
    PasswordEntry early = entry("x", "b", 100, 100);
    PasswordEntry late = entry("w", "a", 100, 100);
    // Both entries share the same second, and by id "w" would come first. Expecting x before w
    // shows that the microsecond is compared before the id is consulted.
    late.createdAt.micros = 1;
    EXPECT_EQ(ids(passwordSortOrder::sort(PasswordSortOrder::createdAtAscending, {late, early})),
              (QStringList{"x", "w"}));
    // No locale collation: by UTF-16 code unit after lower-casing.
    const std::vector<PasswordEntry> titles = {entry("1", "中文", 0, 0), entry("2", "Zoo", 0, 0),
                                               entry("3", "apple", 0, 0)};
    // After lower-casing, the first units are a (0x61), z (0x7A) and 中 (0x4E2D), giving 3, 2, 1.
    // Without lower-casing, Z (0x5A) would put "Zoo" ahead of "apple".
    EXPECT_EQ(ids(passwordSortOrder::sort(PasswordSortOrder::nameAscending, titles)),
              (QStringList{"3", "2", "1"}));
}

TEST(PasswordSortOrderTest, VisibleListSearchesTitleThenUsername) {
    const std::vector<PasswordEntry> entries = {
        entry("1", "My Bank", 1, 1, "alice"),
        entry("2", "mail", 2, 2, "Bob Smith"),
        entry("3", "GITHUB", 3, 3, "carol"),
    };
    struct Case {
        QString search;
        QStringList expected;
    };
    // The search text is not trimmed: a single space finds "My Bank" by title and "Bob Smith" by
    // username. Case is ignored on both sides, so "github" finds "GITHUB" and "AL" finds "alice".
    // Hits come newest first.
    const Case cases[] = {
        {"", {"3", "2", "1"}}, {" ", {"2", "1"}}, {"github", {"3"}},  {"MAIL", {"2"}},
        {"smith", {"2"}},      {"x", {}},         {"AL", {"1"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ids(visiblePasswordEntries(entries, c.search, PasswordSortOrder::createdAtDescending)),
                  c.expected)
            << c.search.toStdString();
    }
}

}  // namespace
}  // namespace qm
