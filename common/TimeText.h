#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qm {

// A point in time with microsecond resolution. QDateTime keeps milliseconds
// only, so the sub-millisecond part travels beside it.
struct Timestamp {
    QDateTime dateTime;  // local time, or UTC
    int micros = 0;      // 0..999, below the millisecond
    // Only for a local time read from a text that falls in an hour skipped by
    // a daylight-saving change: the wall-clock time as written (its fields
    // held in a UTC QDateTime), which the text keeps. dateTime then holds the
    // moment resolved forward.
    QDateTime writtenLocal;

    static Timestamp now();
    bool operator==(const Timestamp& other) const = default;
    // Total order by instant (used by sort orders).
    qint64 microsSinceEpoch() const;
};

// "YYYY-MM-DDTHH:MM:SS.mmm", plus three microsecond digits only when they are
// not zero; a UTC time ends in "Z".
QString toTimeText(const Timestamp& time);
QString toTimeText(const QDateTime& time);

// Accepts "T" or a space between date and time, 0..6 fraction digits, and an
// optional "Z" or numeric offset. Absent when the text is not a date-time.
// A local time in a skipped daylight-saving hour is kept as written.
std::optional<Timestamp> parseTimeText(const QString& text);

}  // namespace qm
