/*
 * Converts between date-time text and a Timestamp, which splits a moment into whole milliseconds
 * and the remaining microseconds. Parsing fills both parts and writing joins them again. A local
 * time skipped by daylight saving also carries its written form, which the writer prefers over the
 * resolved moment, so the text survives a round trip.
 */
#include "common/TimeText.h"

#include <QRegularExpression>
#include <chrono>

namespace qm {

Timestamp Timestamp::now() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count();
    Timestamp t;
    // 1234567 microseconds split into 1234 milliseconds here and 567 in micros.
    t.dateTime = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    t.micros = static_cast<int>(micros % 1000);
    return t;
}

qint64 Timestamp::microsSinceEpoch() const {
    return dateTime.toMSecsSinceEpoch() * 1000 + micros;
}

QString toTimeText(const Timestamp& time) {
    const bool skipped = time.writtenLocal.isValid();
    const QDateTime& dt = skipped ? time.writtenLocal : time.dateTime;
    QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (time.micros != 0) {
        // Padded to three digits so the value keeps its place: .123 with micros 45 becomes
        // .123045.
        text += QStringLiteral("%1").arg(time.micros, 3, 10, QLatin1Char('0'));
    }
    // writtenLocal is a UTC QDateTime only as a container for local fields, so it must not get the
    // "Z".
    if (!skipped && dt.timeSpec() == Qt::UTC) {
        text += QLatin1Char('Z');
    }
    return text;
}

QString toTimeText(const QDateTime& time) {
    return toTimeText(Timestamp{time, 0, QDateTime()});
}

std::optional<Timestamp> parseTimeText(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)?\s?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const int hour = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    const int minute = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    // Any number of fraction digits: microseconds kept, finer digits dropped.
    const QString fraction = match.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
    // Padding on the right keeps the scale: ".5" becomes 500000, which is 500 ms and 0 micros;
    // ".1234567" is cut to 123456, which is 123 ms and 456 micros.
    const int allMicros = fraction.toInt();
    const QTime time(hour, minute, second, allMicros / 1000);
    // The pattern checks only the digit counts, so month 13 or hour 25 is rejected here.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    Timestamp result;
    result.micros = allMicros % 1000;
    const QString zone = match.captured(8);
    if (zone.isEmpty()) {
        result.dateTime = QDateTime(date, time, Qt::LocalTime);
        if (!result.dateTime.isValid()) {
            // A wall-clock time the daylight-saving change skipped: the text
            // stays as written; the moment is taken with the offset in force
            // before the change, which lands after it (resolved forward).
            result.writtenLocal = QDateTime(date, time, Qt::UTC);
            // The same wall-clock time a day earlier supplies the offset from before the change.
            // With clocks going from 02:00 at +01:00 to 03:00 at +02:00, a written 02:30 becomes
            // 01:30 UTC, which is 03:30 local.
            const QDateTime before(date.addDays(-1), time, Qt::LocalTime);
            const qint64 offsetMs = before.isValid() ? qint64(before.offsetFromUtc()) * 1000 : 0;
            result.dateTime = QDateTime::fromMSecsSinceEpoch(
                result.writtenLocal.toMSecsSinceEpoch() - offsetMs, Qt::LocalTime);
        }
    } else if (zone == QLatin1String("Z")) {
        result.dateTime = QDateTime(date, time, Qt::UTC);
    } else {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        // The offset is subtracted to reach UTC: 10:00+08:00 becomes 02:00, and 10:00-05:30
        // becomes 15:30.
        const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-sign * (hours * 3600 + minutes * 60));
        result.dateTime = utc;  // an explicit offset is kept as UTC
    }
    return result;
}

}  // namespace qm
