/*
 * Checks the conversion between timestamps and their text form in both directions, and the
 * prefixes that error texts carry. A Timestamp splits the time in two: a QDateTime that is exact
 * to the millisecond, and a count of the microseconds within that millisecond. Printing and
 * parsing must agree on this split, which the round trip of the current time confirms.
 */
#include <gtest/gtest.h>

#include "common/QmError.h"
#include "common/TimeText.h"

namespace qm {
namespace {

TEST(TimeText, MillisecondsOnlyWhenMicrosAreZero) {
    const QDateTime local(QDate(2024, 3, 5), QTime(9, 3, 7, 42), Qt::LocalTime);
    EXPECT_EQ(toTimeText(Timestamp{local, 0, QDateTime()}), QStringLiteral("2024-03-05T09:03:07.042"));
    // 42 ms and 7 micros join into the six digits 042007.
    EXPECT_EQ(toTimeText(Timestamp{local, 7, QDateTime()}), QStringLiteral("2024-03-05T09:03:07.042007"));
    const QDateTime utc(QDate(2024, 3, 5), QTime(9, 3, 7, 0), Qt::UTC);
    EXPECT_EQ(toTimeText(utc), QStringLiteral("2024-03-05T09:03:07.000Z"));
}

TEST(TimeText, ParsesTheForms) {
    struct Case {
        const char* text;
        qint64 expectedUtcMs;  // -1: local, compare fields
        int micros;
    };
    // The rows with an offset name this same instant: 10:03 at +01:00 and 08:03 at -0100 are both
    // 09:03 UTC.
    const QDateTime base(QDate(2024, 3, 5), QTime(9, 3, 7, 42), Qt::UTC);
    // Where the fraction differs from .042, the expected value takes off the base's 42 ms and adds
    // its own: .4 means 400 ms, and a row of nines gives 999 ms and 999 micros.
    const Case cases[] = {
        {"2024-03-05T09:03:07.042Z", base.toMSecsSinceEpoch(), 0},
        {"2024-03-05 09:03:07.042Z", base.toMSecsSinceEpoch(), 0},
        {"2024-03-05T10:03:07.042+01:00", base.toMSecsSinceEpoch(), 0},
        {"2024-03-05T08:03:07.042123-0100", base.toMSecsSinceEpoch(), 123},
        // Other languages print 7 (.NET) or 9 (Go, Java) digits: the digits past
        // the microsecond are dropped, never rounded into the next one.
        {"2024-03-05T09:03:07.0421239Z", base.toMSecsSinceEpoch(), 123},
        {"2024-03-05T09:03:07.042123999Z", base.toMSecsSinceEpoch(), 123},
        {"2024-03-05T09:03:07.999999999999Z", base.toMSecsSinceEpoch() - 42 + 999, 999},
        {"2024-03-05T09:03:07.4Z", base.toMSecsSinceEpoch() - 42 + 400, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = parseTimeText(QString::fromLatin1(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->dateTime.toMSecsSinceEpoch(), c.expectedUtcMs) << c.text;
        EXPECT_EQ(parsed->micros, c.micros) << c.text;
    }
}

TEST(TimeText, LocalRoundTripKeepsMicros) {
    const Timestamp now = Timestamp::now();
    const auto parsed = parseTimeText(toTimeText(now));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->microsSinceEpoch(), now.microsSinceEpoch());
    // Text without a zone suffix has to come back as local time.
    EXPECT_EQ(parsed->dateTime.timeSpec(), Qt::LocalTime);
}

TEST(TimeText, RejectsNonsense) {
    // Month 13 and 30 February have the right shape but name no real day, and a dot needs at least
    // one digit after it.
    for (const char* text :
         {"", "yesterday", "2024-13-01T00:00:00", "2024-02-30", "12:00", "2024-03-05T09:03:07.Z"}) {
        EXPECT_FALSE(parseTimeText(QString::fromLatin1(text)).has_value()) << text;
    }
}

TEST(QmError, DisplayTextPrefixes) {
    EXPECT_EQ(QmError(QStringLiteral("x")).displayText(), QStringLiteral("Exception: x"));
    EXPECT_EQ(QmError::state(QStringLiteral("x")).displayText(), QStringLiteral("Bad state: x"));
    EXPECT_EQ(QmError::format(QStringLiteral("x")).displayText(), QStringLiteral("FormatException: x"));
    EXPECT_EQ(QmError::type(QStringLiteral("x")).displayText(), QStringLiteral("TypeError: x"));
    // An exception of another type gets the same prefix as a plain QmError.
    EXPECT_EQ(errorDisplayText(std::runtime_error("boom")), QStringLiteral("Exception: boom"));
}

}  // namespace
}  // namespace qm
