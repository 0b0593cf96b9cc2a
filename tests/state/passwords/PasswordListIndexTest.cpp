/*
 * Checks the list behind the passwords page and the page's own selection and panel state.
 * PasswordListIndex is compared with visiblePasswordEntries, which computes the same list directly
 * from the entries, so the expected order is never written out by hand. The loading, error and
 * data states of a group view must carry over to the index built from it. The page state test is
 * one continuous sequence in which each step starts from what the previous one left.
 */
#include <gtest/gtest.h>

#include "state/passwords/PasswordListIndex.h"
#include "state/passwords/PasswordsPageState.h"

namespace qm {
namespace {

// Times are offsets in seconds from a fixed moment, so small numbers decide the order: createdSecs
// 5 means 12:00:05 on the base day.
PasswordEntry make(const QString& id, const QString& title, const QString& username, qint64 createdSecs,
                   qint64 updatedSecs) {
    PasswordEntry entry;
    entry.id = id;
    entry.title = title;
    entry.username = username;
    const QDateTime base(QDate(2026, 3, 1), QTime(12, 0));
    entry.createdAt.dateTime = base.addSecs(createdSecs);
    entry.updatedAt.dateTime = base.addSecs(updatedSecs);
    return entry;
}

// Reduces entries to their ids, so order and membership are compared at once and a failure prints
// readably.
QStringList ids(const std::vector<PasswordEntry>& entries) {
    QStringList result;
    for (const PasswordEntry& e : entries) {
        result << e.id;
    }
    return result;
}

// Same titles and times on purpose: ties must fall back to the id in every order.
std::vector<PasswordEntry> sample() {
    return {
        make(QStringLiteral("e"), QStringLiteral("Zeta"), QStringLiteral("a b"), 5, 1),
        make(QStringLiteral("b"), QStringLiteral("alpha"), QStringLiteral("OCTO"), 3, 3),
        make(QStringLiteral("d"), QStringLiteral("Alpha"), QStringLiteral("cat"), 3, 9),
        make(QStringLiteral("a"), QStringLiteral("银行"), QStringLiteral("me"), 7, 2),
        make(QStringLiteral("c"), QStringLiteral("beta"), QStringLiteral("Octopus"), 1, 9),
    };
}

// Runs every sort order with every search text, since a mistake in the index may show only in one
// combination.
TEST(PasswordListIndexTest, GivesTheSameListAsTheVisibleEntriesRuleForEveryOrderAndSearch) {
    const std::vector<PasswordEntry> entries = sample();
    const PasswordListIndex index(entries);
    for (PasswordSortOrder order : passwordSortOrder::all()) {
        // "ALPHA" differs in case from both matching titles, "octo" occurs only in usernames, the
        // single space only in the username "a b", "银" in one non-Latin title, and "none" in
        // nothing.
        for (const QString& search : {QString(), QStringLiteral("ALPHA"), QStringLiteral("octo"),
                                      QStringLiteral(" "), QStringLiteral("银"), QStringLiteral("none")}) {
            QStringList fromIndex;
            // visible gives positions within the index, not entries, so each one has to be
            // resolved through entry of the same index.
            for (int position : index.visible(search, order)) {
                fromIndex << index.entry(position).id;
            }
            EXPECT_EQ(fromIndex, ids(visiblePasswordEntries(entries, search, order)))
                << passwordSortOrder::name(order).toStdString() << " / '" << search.toStdString() << "'";
        }
    }
}

TEST(PasswordListIndexTest, FollowsTheGroupViewThroughLoadingDataAndError) {
    EXPECT_TRUE(indexOfGroupView(PasswordEntriesState::loading()).isLoading());
    const PasswordIndexState failed =
        indexOfGroupView(PasswordEntriesState::error(QStringLiteral("boom"), QStringLiteral("at")));
    // The assertion stops the test here if there is no error, because the next line reads the
    // failure.
    ASSERT_TRUE(failed.hasError());
    EXPECT_EQ(failed.failure().message, QStringLiteral("boom"));
    const PasswordIndexState loaded = indexOfGroupView(PasswordEntriesState::data(sample()));
    ASSERT_TRUE(loaded.hasData());
    EXPECT_EQ(loaded.data()->size(), 5);
}

TEST(PasswordsPageStateTest, SelectionAndPanelRules) {
    PasswordsPageState page;
    page.startSelectionWith(QStringLiteral("x"));  // long press
    EXPECT_TRUE(page.selectionMode());
    page.startSelectionWith(QStringLiteral("y"));  // a second long press does nothing
    EXPECT_EQ(page.selectedIds(), QStringList{QStringLiteral("x")});
    // selectAll adds to the selection rather than replacing it: "x" stays in front although it is
    // not among the listed entries, and the five ids follow in list order.
    page.selectAll(sample());
    EXPECT_EQ(page.selectedIds(),
              (QStringList{QStringLiteral("x"), QStringLiteral("e"), QStringLiteral("b"), QStringLiteral("d"),
                           QStringLiteral("a"), QStringLiteral("c")}));
    page.toggleSelected(QStringLiteral("b"));
    EXPECT_FALSE(page.isSelected(QStringLiteral("b")));
    // Six ids were selected, "x" plus five, and taking out "b" leaves five.
    EXPECT_EQ(page.selectedCount(), 5);

    // Opening the add form leaves selection mode; "新增" again closes the panel.
    page.toggleAddPanel();
    EXPECT_EQ(page.panel(), PasswordsPageState::Panel::add);
    EXPECT_FALSE(page.selectionMode());
    EXPECT_EQ(page.selectedCount(), 0);
    page.toggleAddPanel();
    EXPECT_FALSE(page.isPanelOpen());

    // Leaving selection mode by its toggle empties the selection too.
    page.toggleSelectionMode();
    // Something must be selected before leaving the mode, otherwise the zero count below would
    // prove nothing.
    page.toggleSelected(QStringLiteral("a"));
    page.toggleSelectionMode();
    EXPECT_EQ(page.selectedCount(), 0);

    // Opening entries replaces the one in the panel; closing forgets it.
    page.openEditPanel(sample()[0]);
    page.openEditPanel(sample()[1]);
    EXPECT_EQ(page.entryInPanel()->id, QStringLiteral("b"));
    page.closePanel();
    EXPECT_FALSE(page.entryInPanel().has_value());
}

}  // namespace
}  // namespace qm
