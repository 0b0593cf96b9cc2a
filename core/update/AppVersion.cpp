/*
 * Parses, prints, compares and hashes version numbers with an optional pre-release suffix. The
 * suffix is kept for printing and hashing but plays no part in deciding which version is newer.
 */
#include "core/update/AppVersion.h"

#include <QRegularExpression>
#include <QStringList>

#include "common/QmError.h"

namespace qm {

AppVersion AppVersion::fromString(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('-'));
    AppVersion version;
    if (parts.size() > 1) {
        version.preRelease = parts[1];
    }
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    const QStringList numbers = parts[0].split(QLatin1Char('.'));
    qint64 values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        bool ok = decimal.match(numbers[i]).hasMatch();
        // The pattern rules out the surrounding spaces that toLongLong would accept, and
        // toLongLong clears ok again when the number does not fit. An empty piece, as in "1..2",
        // raises too.
        const qint64 value = ok ? numbers[i].toLongLong(&ok) : 0;
        if (!ok) {
            throw QmError(QStringLiteral("Invalid radix-10 number (at character 1)\n") + numbers[i],
                          QmError::Kind::format, QM_TRACE_HERE);
        }
        // Pieces after the third must be numbers but are dropped, and missing ones stay 0: "1.2"
        // reads as 1.2.0.
        if (i < 3) {
            values[i] = value;
        }
    }
    version.major = values[0];
    version.minor = values[1];
    version.patch = values[2];
    return version;
}

QString AppVersion::toString() const {
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    if (preRelease) {
        text += QLatin1Char('-') + *preRelease;
    }
    return text;
}

bool AppVersion::isNewerThan(const AppVersion& other) const {
    if (major != other.major) {
        return major > other.major;
    }
    if (minor != other.minor) {
        return minor > other.minor;
    }
    return patch > other.patch;
}

size_t qHash(const AppVersion& version, size_t seed) {
    // Hashing has_value separately distinguishes an absent suffix from an empty one, as in
    // "1.2.3-".
    return qHashMulti(seed, version.major, version.minor, version.patch, version.preRelease.has_value(),
                      version.preRelease.value_or(QString()));
}

}  // namespace qm
