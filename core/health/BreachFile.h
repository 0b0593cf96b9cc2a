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
    // The longest line accepted, without its line end.
    static constexpr qsizetype longestLine = 64;

    // Raises a QmError when the file cannot be opened or is not such a list:
    // every line is read once, a block at a time, and the first one that is
    // not 40 hex digits with an optional ":" and count, is longer than
    // longestLine or does not sort after the one before is named with its
    // line number. A wrong file would otherwise answer "not listed" for all.
    explicit BreachFile(const QString& path);

    // How often the password was seen, or nothing when it is not listed.
    std::optional<qint64> count(const QString& password);
    // Same, by the 40 hex digits of its SHA-1 (either case).
    std::optional<qint64> countForHash(const QByteArray& sha1Hex);

private:
    void _checkFormat();
    qint64 _lineStartAtOrAfter(qint64 offset);

    QFile _file;
    qint64 _size = 0;
};

}  // namespace qm
