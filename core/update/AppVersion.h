#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

namespace qm {

// A version "major.minor.patch[-preRelease]".
struct AppVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
    std::optional<QString> preRelease;

    // "1.2" reads as 1.2.0, "1.2.3.4" as 1.2.3, "1.0.0-rc-2" has pre-release
    // "rc". A piece that is not a decimal integer raises a format error.
    static AppVersion fromString(const QString& text);
    QString toString() const;

    // Numbers only: the pre-release plays no part, so 1.2.0-beta is neither
    // newer nor older than 1.2.0.
    bool isNewerThan(const AppVersion& other) const;

    bool operator==(const AppVersion& other) const = default;
};

size_t qHash(const AppVersion& version, size_t seed = 0);

}  // namespace qm
