#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace qm {

// A local list of breached passwords in the published "SHA-1, ordered by
// hash" text form: one line per password, 40 upper-case hex digits, ":",
// the number of times it was seen; lines sorted by hash. Looked up by binary
// search over the file's bytes: nothing is loaded, memory stays constant
// whatever the file's size.
class BreachFile {
public:
    // Raises a QmError when the file cannot be opened.
    explicit BreachFile(const QString& path);

    // How often the password was seen, or nothing when it is not listed.
    std::optional<qint64> count(const QString& password);
    // Same, by the 40 hex digits of its SHA-1 (either case).
    std::optional<qint64> countForHash(const QByteArray& sha1Hex);

private:
    qint64 _lineStartAtOrAfter(qint64 offset);

    QFile _file;
    qint64 _size = 0;
};

}  // namespace qm
