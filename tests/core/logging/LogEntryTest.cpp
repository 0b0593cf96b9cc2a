/*
 * Pins the text a log entry turns into: its level names and severities, its one-line form and its
 * JSON form. Most cases are tables of input and exact expected output built on a fixed date, so
 * they do not depend on the clock. Only the factory test uses the current time, and it checks a
 * range instead of a value.
 */
#include "core/logging/LogEntry.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qm {
namespace {

// The micros come on top of the millis: 42 and 7 together mean .042007 seconds. The QDateTime is
// in local time, the default when no zone is given.
Timestamp at(int hour, int minute, int second, int millis, int micros = 0) {
    return Timestamp{QDateTime(QDate(2024, 1, 2), QTime(hour, minute, second, millis)), micros, QDateTime()};
}

TEST(LogEntryTest, LevelLabelsSeveritiesAndTextForms) {
    struct Case {
        LogLevel level;
        const char* label;
        int severity;
        const char* text;
    };
    // Severity rises from 0 for debug to 3 for error, so levels can be compared by number.
    const std::vector<Case> cases = {
        {LogLevel::debug, "DEBUG", 0, "LogLevel.debug"},
        {LogLevel::info, "INFO", 1, "LogLevel.info"},
        {LogLevel::warning, "WARNING", 2, "LogLevel.warning"},
        {LogLevel::error, "ERROR", 3, "LogLevel.error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(logLevelLabel(c.level), QString::fromLatin1(c.label));
        EXPECT_EQ(logLevelSeverity(c.level), c.severity);
        EXPECT_EQ(logLevelText(c.level), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(logTypeText(LogType::all), QStringLiteral("LogType.all"));
    EXPECT_EQ(logTypeText(LogType::system), QStringLiteral("LogType.system"));
    EXPECT_EQ(logTypeText(LogType::user), QStringLiteral("LogType.user"));
}

TEST(LogEntryTest, OneLineFormPadsTheLabelToSeven) {
    struct Case {
        LogLevel level;
        Timestamp time;
        QString message;
        QString expected;
    };
    // WARNING fills all seven places, while INFO gets three padding spaces before the separating
    // one. The case with 999 millis and 999 micros prints .999, so micros are left out without
    // rounding up. A line break in the message passes through unchanged.
    const std::vector<Case> cases = {
        {LogLevel::info, at(9, 3, 7, 42), QStringLiteral("应用程序启动"),
         QStringLiteral("09:03:07.042 INFO    [Main] 应用程序启动")},
        {LogLevel::debug, at(0, 0, 0, 0), QStringLiteral("d"),
         QStringLiteral("00:00:00.000 DEBUG   [Main] d")},
        {LogLevel::warning, at(23, 59, 59, 999, 999), QStringLiteral("w"),
         QStringLiteral("23:59:59.999 WARNING [Main] w")},
        {LogLevel::error, at(12, 0, 1, 5), QStringLiteral("first\nsecond"),
         QStringLiteral("12:00:01.005 ERROR   [Main] first\nsecond")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(LogEntry(c.message, c.level, c.time, QStringLiteral("Main")).format(), c.expected);
    }
}

TEST(LogEntryTest, JsonFormKeepsKeyOrderAndShowsMicrosOnlyWhenSet) {
    struct Case {
        Timestamp time;
        const char* expected;
    };
    // In these raw strings \n is a backslash and an n, the JSON escape for the real line break in
    // the message. The keys are not in alphabetical order, so a JSON object that sorts its keys
    // would fail here. Zero micros leave three decimals, and 7 micros extend them to six.
    const std::vector<Case> cases = {
        {at(9, 3, 7, 42),
         R"({"message":"m\n2","level":"WARNING","timestamp":"2024-01-02T09:03:07.042","source":"S"})"},
        {at(9, 3, 7, 42, 7),
         R"({"message":"m\n2","level":"WARNING","timestamp":"2024-01-02T09:03:07.042007","source":"S"})"},
    };
    for (const auto& c : cases) {
        const LogEntry entry(QStringLiteral("m\n2"), LogLevel::warning, c.time, QStringLiteral("S"));
        EXPECT_EQ(entry.toJson().dump(), c.expected);
    }
}

TEST(LogEntryTest, FactoriesSetTheLevelAndTakeTheTimeNow) {
    // The millisecond of slack on either side keeps clock rounding from failing the test.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    const LogEntry entries[] = {LogEntry::debug(QStringLiteral("m"), QStringLiteral("S")),
                                LogEntry::info(QStringLiteral("m"), QStringLiteral("S")),
                                LogEntry::warning(QStringLiteral("m"), QStringLiteral("S")),
                                LogEntry::error(QStringLiteral("m"), QStringLiteral("S"))};
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1);
    // Must stay in the same order as the entries above, since the loop pairs them by index.
    const LogLevel levels[] = {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].level(), levels[i]);
        EXPECT_GE(entries[i].timestamp().dateTime, before);
        EXPECT_LE(entries[i].timestamp().dateTime, after);
        EXPECT_EQ(entries[i].timestamp().dateTime.timeSpec(), Qt::LocalTime);
    }
}

}  // namespace
}  // namespace qm
