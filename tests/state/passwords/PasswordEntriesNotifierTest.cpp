/*
 * Runs the notifiers for entries and groups against a real StorageService in a test vault and
 * compares what is stored, which states are published and what is logged. A change goes to storage
 * and, if the list was loaded or has a listener, ends with a reload that passes through loading to
 * data or error. A failed write raises to the caller, and the list is still reloaded. The tests
 * cause failures by refusing writes or by closing the storage, and run each task to its end before
 * looking at its effect.
 */
#include "state/passwords/PasswordEntriesNotifier.h"

#include <gtest/gtest.h>

#include <functional>

#include "state/VaultTestSupport.h"
#include "state/passwords/PasswordGroupsNotifier.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::logMessagesFrom;
using testing::TestVault;

// Works for entries and groups alike, since it needs only an id, and keeps their order.
QStringList idsOf(const auto& list) {
    QStringList ids;
    for (const auto& item : list) {
        ids << item.id;
    }
    return ids;
}

// Turns the recorded states into words, so a test can compare the whole sequence at once.
QStringList kindsOf(const std::vector<PasswordEntriesState>& states) {
    QStringList kinds;
    for (const auto& state : states) {
        kinds << (state.isLoading() ? "loading" : state.hasData() ? "data" : "error");
    }
    return kinds;
}

struct EntriesFixture : ::testing::Test {
    TestVault vault;
    Registry registry;
    std::shared_ptr<PasswordEntriesNotifier> notifier;
    std::vector<PasswordEntriesState> seen;
    // Declared last and so destroyed first, which ends the listener below before the seen list it
    // writes to is gone.
    QObject context;

    void SetUp() override {
        // Must come before the read below, which builds the notifier from whatever storage the
        // registry then provides.
        registry.overrideWithValue(storageServiceProvider, vault.storage);
        notifier = registry.read(passwordEntriesProvider);
        // Besides recording the states, this makes the list a watched one, so changes reload it
        // even in tests that never call loadEntries.
        notifier->listen(&context, [this](const PasswordEntriesState& state) { seen.push_back(state); });
        LogService::instance().clear();
    }
    // Reads storage directly, to check it apart from the notifier's own list.
    std::vector<PasswordEntry> stored() { return awaitTask(vault.storage->getPasswordEntries()); }
};

TEST_F(EntriesFixture, LoadPassesThroughLoadingAndLogsTheFirstFiveEntries) {
    EXPECT_TRUE(notifier->state().isLoading());
    for (int i = 0; i < 12; ++i) {
        // Saved behind the notifier's back, so only loadEntries can bring the entries in. The ids
        // are padded to two digits because the list comes back in id order, where id10 would
        // otherwise stand before id2.
        awaitTask(vault.storage->savePasswordEntry(vault.entry(
            QStringLiteral("id%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("T%1").arg(i))));
    }
    awaitTask(notifier->loadEntries());
    EXPECT_EQ(kindsOf(seen), (QStringList{"loading", "data"}));
    ASSERT_EQ(notifier->state().data().size(), 12u);
    const QStringList lines = logMessagesFrom(QStringLiteral("PasswordProvider"));
    // The count covers all twelve, but only the first five get a line of their own.
    EXPECT_EQ(lines, (QStringList{"Loaded 12 password entries from database", "Entry: T0 (user)",
                                  "Entry: T1 (user)", "Entry: T2 (user)", "Entry: T3 (user)",
                                  "Entry: T4 (user)", "Provider state updated with 12 entries"}));
}

TEST_F(EntriesFixture, AddUpdateDeleteGoThroughStorageAndAreLogged) {
    awaitTask(notifier->loadEntries());
    awaitTask(notifier->addEntry(vault.entry("b", "Bank", "alice")));
    awaitTask(notifier->addEntry(vault.entry("a", "Mail", "bob")));
    // Same id as Bank, so it replaces that entry instead of adding one.
    PasswordEntry changed = vault.entry("b", "Bank 2", "alice");
    awaitTask(notifier->updateEntry(changed));
    // Bank was added first but comes second: the order is by id, not by time of adding.
    EXPECT_EQ(idsOf(stored()), (QStringList{"a", "b"}));
    EXPECT_EQ(idsOf(notifier->state().data()), (QStringList{"a", "b"}));
    EXPECT_EQ(notifier->state().data()[1].title, QStringLiteral("Bank 2"));

    awaitTask(notifier->deleteEntry(QStringLiteral("a")));
    EXPECT_EQ(idsOf(stored()), QStringList{"b"});
    // The delete was given only an id, yet its line has title and user, so the record must be
    // looked up before it is removed.
    EXPECT_EQ(logMessagesFrom(QStringLiteral("UserOperation")),
              (QStringList{"新增密码: Bank (alice)", "新增密码: Mail (bob)", "修改密码: Bank 2 (alice)",
                           "删除密码: Mail (bob)"}));
    // Every change ends with a reload through loading.
    EXPECT_EQ(kindsOf(seen).count("loading"), 5);
}

TEST_F(EntriesFixture, DeletingAnUnknownIdRaisesWithoutTouchingStorage) {
    awaitTask(notifier->addEntry(vault.entry("a", "A")));
    try {
        awaitTask(notifier->deleteEntry(QStringLiteral("zzz")));
        // Reached only if nothing was thrown. A try block is used here because the text of the
        // error is checked too.
        ADD_FAILURE() << "deleting an unknown id succeeded";
    } catch (const QmError& error) {
        EXPECT_EQ(error.displayText(), QStringLiteral("Bad state: No element"));
    }
    EXPECT_EQ(idsOf(notifier->state().data()), QStringList{"a"});
    EXPECT_EQ(idsOf(stored()), QStringList{"a"});

    // After a failed load there is no list to look the id up in: nothing is
    // deleted, not even a known id, and the caller hears of it.
    awaitTask(vault.storage->close());
    // Loading from a closed storage does not throw; the failure ends up in the state.
    awaitTask(notifier->loadEntries());
    ASSERT_TRUE(notifier->state().hasError());
    // Storage works again but the list is still in its error state, so the throw below comes from
    // the missing list and not from a closed storage.
    awaitTask(vault.storage->init(vault.root.filePath(QStringLiteral("vault"))));
    EXPECT_THROW(awaitTask(notifier->deleteEntry(QStringLiteral("a"))), QmError);
    EXPECT_EQ(idsOf(stored()), QStringList{"a"});
}

// A full disk: every change raises to its caller, nothing is logged as done,
// and the list is reloaded from storage instead of turning into the error.
TEST_F(EntriesFixture, FailedWritesRaiseAndTheListIsReloadedFromStorage) {
    awaitTask(notifier->addEntry(vault.entry("a", "A")));
    LogService::instance().clear();
    vault.files->failWrites();
    // Kept as functions so that each change starts in its own turn, after seen has been cleared,
    // and not while the table is built.
    const std::vector<std::pair<const char*, std::function<QCoro::Task<>()>>> changes = {
        {"add", [&] { return notifier->addEntry(vault.entry("b", "B")); }},
        {"update", [&] { return notifier->updateEntry(vault.entry("a", "A changed")); }},
        {"delete", [&] { return notifier->deleteEntry(QStringLiteral("a")); }},
    };
    for (const auto& [name, change] : changes) {
        seen.clear();
        try {
            awaitTask(change());
            ADD_FAILURE() << name << " reported success";
        } catch (const QmError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("No space left on device"))) << name;
        }
        // Only writes fail, so the reload can still read and ends in data with the old entry.
        EXPECT_EQ(kindsOf(seen), (QStringList{"loading", "data"})) << name;
        ASSERT_TRUE(notifier->state().hasData()) << name;
        EXPECT_EQ(idsOf(notifier->state().data()), QStringList{"a"}) << name;
        EXPECT_EQ(notifier->state().data()[0].title, QStringLiteral("A")) << name;
    }
    EXPECT_TRUE(logMessagesFrom(QStringLiteral("UserOperation")).isEmpty());

    // A failed write leaves nothing behind that blocks the next one.
    vault.files->allowWrites();
    awaitTask(notifier->addEntry(vault.entry("b", "B")));
    EXPECT_EQ(idsOf(stored()), (QStringList{"a", "b"}));
}

TEST_F(EntriesFixture, OnlyAFailingReloadEndsInTheErrorState) {
    awaitTask(notifier->loadEntries());
    // Closing stops reads as well as writes, so here the reload after the failed add fails too.
    awaitTask(vault.storage->close());
    seen.clear();
    LogService::instance().clear();
    // The caller gets the exception in addition to the error state.
    EXPECT_THROW(awaitTask(notifier->addEntry(vault.entry("a", "A"))), QmError);
    ASSERT_EQ(kindsOf(seen), (QStringList{"loading", "error"}));
    EXPECT_EQ(notifier->state().failure().message,
              QStringLiteral("Exception: StorageService not initialized. Call init() first."));
    EXPECT_FALSE(notifier->state().failure().trace.isEmpty());
    EXPECT_TRUE(logMessagesFrom(QStringLiteral("UserOperation")).isEmpty());
    const QStringList errors = logMessagesFrom(QStringLiteral("PasswordProvider"));
    // This one line is about the reload; the failed add shows only as the exception.
    ASSERT_EQ(errors.size(), 1);
    // Only the beginning is compared, as a stack trace follows it.
    EXPECT_TRUE(
        errors[0].startsWith(QStringLiteral("Error loading entries\n错误: Exception: StorageService not "
                                            "initialized. Call init() first.\n堆栈:\n")));
}

TEST_F(EntriesFixture, GroupViewFollowsTheEntries) {
    // An empty id asks for the entries of all groups.
    auto all = registry.read(entriesByGroupProvider(QString()));
    auto work = registry.read(entriesByGroupProvider(QStringLiteral("work")));
    EXPECT_TRUE(work->state().isLoading());
    awaitTask(notifier->addEntry(vault.entry("a", "A", "u", "work")));
    // Group ids are compared exactly, so this entry stays out of the "work" view.
    awaitTask(notifier->addEntry(vault.entry("b", "B", "u", "Work")));
    awaitTask(notifier->addEntry(vault.entry("c", "C", "u", "gone")));  // group deleted long ago
    EXPECT_EQ(idsOf(work->state().data()), QStringList{"a"});
    EXPECT_EQ(idsOf(all->state().data()), (QStringList{"a", "b", "c"}));

    awaitTask(vault.storage->close());
    awaitTask(notifier->loadEntries());
    ASSERT_TRUE(work->state().hasError());
    // The view hands on the failure unchanged, trace included.
    EXPECT_EQ(work->state().failure(), notifier->state().failure());
}

TEST_F(EntriesFixture, GroupsAreStoredLoggedAndDeletingKeepsTheEntries) {
    auto groups = registry.read(passwordGroupsProvider);
    awaitTask(groups->loadGroups());
    awaitTask(groups->addGroup(TestVault::group("g2", "Work")));
    awaitTask(groups->addGroup(TestVault::group("g1", "Home")));
    EXPECT_EQ(idsOf(groups->state().data()), (QStringList{"g1", "g2"}));
    awaitTask(notifier->addEntry(vault.entry("a", "A", "u", "g2")));

    awaitTask(groups->deleteGroup(QStringLiteral("g2")));
    EXPECT_EQ(idsOf(groups->state().data()), QStringList{"g1"});
    EXPECT_EQ(idsOf(awaitTask(vault.storage->getGroups())), QStringList{"g1"});
    // Deleting a group does not rewrite its entries; they keep the old id.
    EXPECT_EQ(stored()[0].groupId, QStringLiteral("g2"));
    const QStringList lines = logMessagesFrom(QStringLiteral("UserOperation"));
    EXPECT_TRUE(lines.contains(QStringLiteral("新增分组: Work")));
    EXPECT_TRUE(lines.contains(QStringLiteral("删除分组: Work")));

    // An unknown id raises and leaves both the list and the storage as they were.
    EXPECT_THROW(awaitTask(groups->deleteGroup(QStringLiteral("nope"))), QmError);
    EXPECT_EQ(idsOf(groups->state().data()), QStringList{"g1"});
    EXPECT_EQ(idsOf(awaitTask(vault.storage->getGroups())), QStringList{"g1"});
}

// A single command line call changes one item: nobody loaded or watches the
// list, so the change reads nothing back, and a delete finds its record in storage.
TEST_F(EntriesFixture, AListNobodyWatchesIsNotReadBackAfterAChange) {
    // Built outside the registry, so it has no listener, unlike the fixture's notifier.
    PasswordEntriesNotifier quiet(vault.storage);
    awaitTask(quiet.addEntry(vault.entry("a", "A", "u")));
    awaitTask(quiet.updateEntry(vault.entry("a", "A2", "u")));
    // Two changes have been made and the state has still not left loading, so nothing was read
    // back.
    EXPECT_TRUE(quiet.state().isLoading());
    EXPECT_EQ(idsOf(stored()), QStringList{"a"});

    // An unknown id raises here too, though it is storage and not a list that lacks it.
    EXPECT_THROW(awaitTask(quiet.deleteEntry(QStringLiteral("missing"))), QmError);
    awaitTask(quiet.deleteEntry(QStringLiteral("a")));
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(quiet.state().isLoading());
    // The title is the updated one, which this notifier can only have got from the stored record.
    EXPECT_TRUE(
        logMessagesFrom(QStringLiteral("UserOperation")).contains(QStringLiteral("删除密码: A2 (u)")));

    // Once asked for, the list follows every change again.
    awaitTask(quiet.loadEntries());
    // One explicit load is enough for later changes to reload the list, even without a listener.
    awaitTask(quiet.addEntry(vault.entry("b", "B", "u")));
    EXPECT_EQ(idsOf(quiet.state().data()), QStringList{"b"});
}

TEST_F(EntriesFixture, FailedGroupWritesRaiseAndKeepTheStoredGroups) {
    auto groups = registry.read(passwordGroupsProvider);
    // The empty listener is needed: it makes the list reload after a change. Without it the state
    // would stay loading and data() below would throw.
    groups->listen(&context, [](const PasswordGroupsState&) {});
    awaitTask(groups->addGroup(TestVault::group("g1", "Home")));
    vault.files->failWrites();
    EXPECT_THROW(awaitTask(groups->addGroup(TestVault::group("g2", "Work"))), QmError);
    EXPECT_EQ(idsOf(groups->state().data()), QStringList{"g1"});
    EXPECT_THROW(awaitTask(groups->deleteGroup(QStringLiteral("g1"))), QmError);
    // The group is still listed because the delete never reached the disk.
    EXPECT_EQ(idsOf(groups->state().data()), QStringList{"g1"});
    EXPECT_EQ(idsOf(awaitTask(vault.storage->getGroups())), QStringList{"g1"});
}

}  // namespace
}  // namespace qm
