/*
 * Exercises the log's storage, its text output and its notifications, using a separate log object
 * in each test except the one for the shared instance. Entries go in through the short level calls
 * or add(), and come out as a list, as counts, as exported text or as snapshots sent to listeners.
 * Snapshots are queued, not delivered during the call that publishes them. Tests that listen must
 * therefore run the event loop before they look at what arrived.
 */
#include "core/logging/LogService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <stdexcept>

#include "common/QmError.h"

namespace qm {
namespace {

// A log of its own per test, so the process-wide one stays out of the way.
class FreshLogService : public LogService {
public:
    // Lets a test create a log as a local variable; this works only while the base constructor is
    // reachable from a derived class.
    FreshLogService() = default;
};

// Reduces a snapshot to its message texts, oldest first, so a test can compare contents without
// the timestamps.
QStringList messages(const LogSnapshot& snapshot) {
    QStringList result;
    for (const auto& entry : snapshot) {
        result.append(entry.message());
    }
    return result;
}

// Runs the events pending on this thread, which is when queued snapshots reach their listeners. It
// needs the test program to have a QCoreApplication.
void deliverQueued() {
    QCoreApplication::processEvents();
}

TEST(LogServiceTest, InstanceIsOneObject) {
    EXPECT_EQ(&LogService::instance(), &LogService::instance());
}

TEST(LogServiceTest, KeepsTheNewestThousandEntries) {
    struct Case {
        int added;
        int expectedSize;
        QString expectedFirst;
    };
    // The cases sit on both sides of the limit. At 1000 nothing is dropped, and the 1001st entry
    // pushes out m0. After 1250 additions the oldest 250 are gone, so the list runs from m250 to
    // m1249.
    const std::vector<Case> cases = {
        {1, 1, QStringLiteral("m0")},
        {1000, 1000, QStringLiteral("m0")},
        {1001, 1000, QStringLiteral("m1")},
        {1250, 1000, QStringLiteral("m250")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        FreshLogService log;
        for (int i = 0; i < c.added; ++i) {
            log.d(QStringLiteral("m%1").arg(i), QStringLiteral("Test"));
        }
        // Stops on a wrong size, because first() and last() need a list that is not empty.
        ASSERT_EQ(log.logs().size(), c.expectedSize);
        EXPECT_EQ(log.logs().first().message(), c.expectedFirst);
        EXPECT_EQ(log.logs().last().message(), QStringLiteral("m%1").arg(c.added - 1));
    }
}

TEST(LogServiceTest, LevelsOfTheShortCalls) {
    FreshLogService log;
    log.d(QStringLiteral("a"), QStringLiteral("S"));
    log.i(QStringLiteral("b"), QStringLiteral("S"));
    log.w(QStringLiteral("c"), QStringLiteral("S"));
    log.e(QStringLiteral("d"), QStringLiteral("S"));
    QList<LogLevel> levels;
    for (const auto& entry : log.logs()) {
        levels.append(entry.level());
        EXPECT_EQ(entry.source(), QStringLiteral("S"));
    }
    // The order matters as well as the levels: entries are kept in the order they were added.
    EXPECT_EQ(levels, (QList<LogLevel>{LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error}));
}

TEST(LogServiceTest, ErrorEntriesAppendErrorAndTraceWhenPresent) {
    struct Case {
        const char* name;
        std::optional<QString> error;
        std::optional<QString> trace;
        QString expected;
    };
    // An absent text adds nothing, not even its label. The error follows its label on the same
    // line, while the trace starts on the line below its own. Presence is decided by the optional
    // and not by the content, so a null QString still produces both labels with nothing after
    // them.
    const std::vector<Case> cases = {
        {"neither", std::nullopt, std::nullopt, QStringLiteral("保存失败")},
        {"error only", QStringLiteral("disk full"), std::nullopt,
         QStringLiteral("保存失败\n错误: disk full")},
        {"trace only", std::nullopt, QStringLiteral("Store.cpp:10 put"),
         QStringLiteral("保存失败\n堆栈:\nStore.cpp:10 put")},
        {"both", QStringLiteral("disk full"), QStringLiteral("Store.cpp:10 put\nMain.cpp:3 main"),
         QStringLiteral("保存失败\n错误: disk full\n堆栈:\nStore.cpp:10 put\nMain.cpp:3 main")},
        {"empty texts are present", QString(), QString(), QStringLiteral("保存失败\n错误: \n堆栈:\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshLogService log;
        log.e(QStringLiteral("保存失败"), QStringLiteral("StorageService"), c.error, c.trace);
        ASSERT_EQ(log.logs().size(), 1);
        EXPECT_EQ(log.logs().first().message(), c.expected);
        EXPECT_EQ(log.logs().first().level(), LogLevel::error);
        EXPECT_EQ(log.logs().first().source(), QStringLiteral("StorageService"));
    }
}

TEST(LogServiceTest, ErrorEntriesForCaughtExceptions) {
    struct Case {
        const char* name;
        // Each case carries its own call, so the exception reaches e() with its own static type
        // and the matching overload is chosen.
        std::function<void(LogService&)> log;
        QString expected;
    };
    // The text in front of the message depends on the exception: a state error gives "Bad state:
    // ", a format error "FormatException: " and another standard exception "Exception: ". A trace
    // section appears only when the error holds a throw site.
    const std::vector<Case> cases = {
        {"error with its throw site",
         [](LogService& l) {
             l.e(QStringLiteral("m"), QStringLiteral("S"),
                 QmError(QStringLiteral("locked"), QmError::Kind::state,
                         QStringLiteral("Auth.cpp:7 unlock")));
         },
         QStringLiteral("m\n错误: Bad state: locked\n堆栈:\nAuth.cpp:7 unlock")},
        {"error without a throw site",
         [](LogService& l) {
             l.e(QStringLiteral("m"), QStringLiteral("S"), QmError::format(QStringLiteral("bad")));
         },
         QStringLiteral("m\n错误: FormatException: bad")},
        {"other exception",
         [](LogService& l) { l.e(QStringLiteral("m"), QStringLiteral("S"), std::runtime_error("boom")); },
         QStringLiteral("m\n错误: Exception: boom")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreshLogService log;
        c.log(log);
        ASSERT_EQ(log.logs().size(), 1);
        EXPECT_EQ(log.logs().first().message(), c.expected);
    }
}

TEST(LogServiceTest, ClearLeavesOnlyItsOwnEntry) {
    FreshLogService log;
    // Fills the log to its limit with 500 warnings and 500 errors and no info entry. The single
    // info counted after clearing can then only be the one clear() adds.
    for (int i = 0; i < 1000; ++i) {
        log.add(i % 2 ? LogEntry::error(QStringLiteral("e"), QStringLiteral("S"))
                      : LogEntry::warning(QStringLiteral("w"), QStringLiteral("S")));
    }
    QList<LogSnapshot> seen;
    QObject context;
    // Subscribed after the filling, so the 1000 snapshots published before do not reach this
    // listener.
    log.listen(&context, [&seen](const LogSnapshot& snapshot) { seen.append(snapshot); });

    log.clear();

    ASSERT_EQ(log.logs().size(), 1);
    const LogEntry& entry = log.logs().first();
    EXPECT_EQ(entry.message(), QStringLiteral("日志已清除"));
    EXPECT_EQ(entry.source(), QStringLiteral("LogService"));
    EXPECT_EQ(entry.level(), LogLevel::info);
    // The counts come as an ordered list, total first and then by rising severity, and the
    // comparison covers that order too.
    const QList<QPair<QString, int>> expected = {{QStringLiteral("total"), 1},
                                                 {QStringLiteral("debug"), 0},
                                                 {QStringLiteral("info"), 1},
                                                 {QStringLiteral("warning"), 0},
                                                 {QStringLiteral("error"), 0}};
    EXPECT_EQ(log.getStatistics(), expected);

    deliverQueued();
    // Clearing publishes twice: first the emptied log, then the log holding the entry about the
    // clearing.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].isEmpty());
    EXPECT_EQ(messages(seen[1]), QStringList{QStringLiteral("日志已清除")});
}

TEST(LogServiceTest, StatisticsCountEachLevelAndAddUp) {
    FreshLogService log;
    // A level without entries is still listed, with a count of zero.
    const QList<QPair<QString, int>> empty = {{QStringLiteral("total"), 0},
                                              {QStringLiteral("debug"), 0},
                                              {QStringLiteral("info"), 0},
                                              {QStringLiteral("warning"), 0},
                                              {QStringLiteral("error"), 0}};
    EXPECT_EQ(log.getStatistics(), empty);
    for (int i = 0; i < 3; ++i) {
        log.d(QStringLiteral("x"), QStringLiteral("S"));
    }
    log.i(QStringLiteral("x"), QStringLiteral("S"));
    log.e(QStringLiteral("x"), QStringLiteral("S"));
    log.e(QStringLiteral("x"), QStringLiteral("S"));
    // The total equals the sum of the levels: 3 + 1 + 0 + 2 = 6.
    const QList<QPair<QString, int>> expected = {{QStringLiteral("total"), 6},
                                                 {QStringLiteral("debug"), 3},
                                                 {QStringLiteral("info"), 1},
                                                 {QStringLiteral("warning"), 0},
                                                 {QStringLiteral("error"), 2}};
    EXPECT_EQ(log.getStatistics(), expected);
}

TEST(LogServiceTest, ExportOfAnEmptyLogIsTheHeaderOnly) {
    FreshLogService log;
    const QString text = log.exportToText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << text.toStdString();  // four lines, each ended by "\n"
    EXPECT_EQ(lines[0], QStringLiteral("=== Quillmere 日志导出 ==="));
    ASSERT_TRUE(lines[1].startsWith(QStringLiteral("导出时间: ")));
    const QString time = lines[1].mid(QStringLiteral("导出时间: ").size());
    const auto parsed = parseTimeText(time);
    ASSERT_TRUE(parsed.has_value()) << time.toStdString();
    // The export time is local and has no zone suffix, so it can be compared with the current
    // local time below. A minute of tolerance keeps a slow run from failing.
    EXPECT_FALSE(time.endsWith(QLatin1Char('Z')));
    EXPECT_LE(qAbs(parsed->dateTime.msecsTo(QDateTime::currentDateTime())), 60000);
    EXPECT_EQ(lines[2], QStringLiteral("日志总数: 0"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QString());
}

TEST(LogServiceTest, ExportListsEveryEntryInItsOneLineForm) {
    FreshLogService log;
    log.i(QStringLiteral("应用程序启动"), QStringLiteral("Main"));
    log.e(QStringLiteral("失败"), QStringLiteral("BackupService"), QStringLiteral("two\nlines"));
    const QString text = log.exportToText();
    // Built from format() itself, so the check holds whatever time the entries carry. Each entry
    // ends with a line break, including the last.
    const QString expectedTail = QStringLiteral("日志总数: 2\n\n") + log.logs()[0].format() +
                                 QLatin1Char('\n') + log.logs()[1].format() + QLatin1Char('\n');
    EXPECT_TRUE(text.endsWith(expectedTail)) << text.toStdString();
    // The third argument is the error text. Its own line break is kept as it is, so one entry can
    // cover several lines of the export.
    EXPECT_TRUE(text.contains(QStringLiteral("失败\n错误: two\nlines\n")));
}

TEST(LogServiceTest, SnapshotsArriveAfterThePublishingCallInOrderAndStayAsTheyWere) {
    FreshLogService log;
    QList<LogSnapshot> first;
    QList<LogSnapshot> later;
    QObject context;
    log.listen(&context, [&first](const LogSnapshot& snapshot) { first.append(snapshot); });

    log.i(QStringLiteral("one"), QStringLiteral("S"));
    EXPECT_TRUE(first.isEmpty());  // not during the call
    log.i(QStringLiteral("two"), QStringLiteral("S"));
    // Subscribing now: the two snapshots already published are not for this listener.
    log.listen(&context, [&later](const LogSnapshot& snapshot) { later.append(snapshot); });
    log.w(QStringLiteral("three"), QStringLiteral("S"));
    // Three snapshots are waiting by now, but the event loop has not run since the first was
    // published.
    EXPECT_TRUE(first.isEmpty());

    deliverQueued();
    ASSERT_EQ(first.size(), 3);
    // Each snapshot shows the log as it stood when published, not when delivered; otherwise all
    // three would hold three entries.
    EXPECT_EQ(messages(first[0]), QStringList{QStringLiteral("one")});
    EXPECT_EQ(messages(first[1]), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(messages(first[2]),
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
    ASSERT_EQ(later.size(), 1);
    // The late listener gets one snapshot, but that one holds the whole log, including the entries
    // from before it subscribed.
    EXPECT_EQ(later[0].size(), 3);

    // A delivered snapshot is a copy: later changes leave it alone.
    log.clear();
    deliverQueued();
    EXPECT_EQ(first[0].size(), 1);
    EXPECT_EQ(first[2].size(), 3);
    // One snapshot from before plus the two that clear() publishes.
    EXPECT_EQ(later.size(), 3);
}

TEST(LogServiceTest, SubscriptionEndsWithItsContext) {
    FreshLogService log;
    // Declared outside the inner block, so the counter outlives the context and can still be read
    // after the events have run.
    int deliveries = 0;
    {
        // The context is destroyed while a snapshot is still queued for it. That delivery has to
        // be dropped, since a listener tied to a destroyed object must not be called.
        QObject context;
        log.listen(&context, [&deliveries](const LogSnapshot&) { ++deliveries; });
        log.i(QStringLiteral("queued, then the listener goes"), QStringLiteral("S"));
    }
    deliverQueued();
    EXPECT_EQ(deliveries, 0);
}

}  // namespace
}  // namespace qm
