/*
 * Checks the log list as the registry's providers present it: a live copy of LogService's entries,
 * narrowed by level and search text, and a split into system and user entries by source.
 * LogService is one instance for the whole process, so the fixture resets it before each test. A
 * list takes the existing entries when it is first read, while later ones reach it through the
 * event loop.
 */
#include "state/logs/LogListNotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace qm {
namespace {

QStringList messagesOf(const LogSnapshot& logs) {
    QStringList messages;
    for (const LogEntry& entry : logs) {
        messages << entry.message();
    }
    return messages;
}

struct LogFixture : ::testing::Test {
    Registry registry;
    LogService& log = LogService::instance();

    void SetUp() override {
        // Clearing leaves one entry that says so, so each test starts with a log of one entry and
        // not an empty one.
        log.clear();
        // Delivers what is still queued, so it cannot reach a list made later in the test.
        QCoreApplication::processEvents();
    }
};

TEST_F(LogFixture, FollowsTheServiceNewestFirst) {
    log.i("first", "Main");
    auto logs = registry.read(logsProvider);
    EXPECT_EQ(messagesOf(logs->state()), (QStringList{"first", "日志已清除"}));
    log.w("second", "UserOperation");
    // The list learns of the new entry from the event loop, which must run before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(messagesOf(logs->state()), (QStringList{"second", "first", "日志已清除"}));

    // After dispose the last state can still be read but no longer grows: it stays at three while
    // the service has four.
    logs->dispose();
    log.i("third", "Main");
    QCoreApplication::processEvents();
    EXPECT_EQ(logs->state().size(), 3);
}

TEST_F(LogFixture, LevelFilterAndSearchNarrowTheList) {
    log.d("debugging", "StorageService");
    log.w("careful", "UpdateService");
    log.e("broken", "BackupService");
    auto filtered = registry.read(filteredLogsProvider);
    auto searched = registry.read(searchedLogsProvider);
    // Three entries logged here plus the one left by clear().
    EXPECT_EQ(filtered->state().size(), 4);

    // The level is a lower bound: warning lets the error through as well and drops the debug entry
    // and the note from clear().
    registry.read(logFilterLevelProvider)->setState(LogLevel::warning);
    EXPECT_EQ(messagesOf(filtered->state()), (QStringList{"broken", "careful"}));

    // Back to the lowest level used here, or the debug entry searched for next could be filtered
    // out.
    registry.read(logFilterLevelProvider)->setState(LogLevel::debug);
    // The text is found in the source, StorageService, as the message does not contain it. The
    // next query is found in the message; both ignore case.
    registry.read(logSearchQueryProvider)->setState(QStringLiteral("STORAGE"));
    EXPECT_EQ(messagesOf(searched->state()), QStringList{"debugging"});
    registry.read(logSearchQueryProvider)->setState(QStringLiteral("CAREF"));
    EXPECT_EQ(messagesOf(searched->state()), QStringList{"careful"});
}

TEST_F(LogFixture, SourcesSplitIntoSystemAndUserEntries) {
    struct Case {
        const char* source;
        bool system;
    };
    const Case cases[] = {
        {"Main", true},
        {"StorageService", true},
        {"LogService", true},
        {"PasswordProvider", true},
        {"TotpProvider", true},
        {"BackupService", true},
        {"SyncService", true},
        {"BoxStore", true},
        {"UserOperation", false},
        {"ConfigService", false},
        {"UpdateService", false},
        {"AutoUpdateManager", false},
        {"UpdateNotifier", false},
        {"UpdateInstaller", false},
    };
    LogSnapshot all;
    for (const Case& c : cases) {
        // Message and level are the same for each row, so the source alone decides.
        const LogEntry entry = LogEntry::info("m", c.source);
        EXPECT_EQ(isSystemLogEntry(entry), c.system) << c.source;
        all.append(entry);
    }
    EXPECT_EQ(logsOfType(all, LogType::all).size(), all.size());
    EXPECT_EQ(logsOfType(all, LogType::system).size(), 8);
    EXPECT_EQ(logsOfType(all, LogType::user).size(), 6);
}

TEST_F(LogFixture, StatisticsKeepTheCountsOfTheirFirstRead) {
    log.e("x", "Main");
    const auto statistics = *registry.read(logStatisticsProvider);
    // The entry "x" and the one left by clear().
    EXPECT_EQ(statistics.first(), qMakePair(QStringLiteral("total"), 2));
    log.clear();
    log.i("y", "Main");
    // Compares the whole list on purpose: the log holds two entries again by now, so the total
    // alone could not tell kept counts from new ones.
    EXPECT_EQ(*registry.read(logStatisticsProvider), statistics);
}

}  // namespace
}  // namespace qm
