#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>

namespace qm {

// Files written in one go (backups, exports, the configuration), owner-only
// (0600). A write the system cuts short (a full disk, a file-size limit) is
// carried on until the system says why it stopped, so a cut file is never
// taken for a written one.
namespace wholefile {

enum class Existing {
    replace,  // whole or not at all: a temporary file renamed over the path once complete
    refuse,   // a new file only: an existing file or link is left untouched and fails
};

// The reason when the file could not be written, else nothing. With refuse, a
// failed write removes the file it created.
std::optional<QString> write(const QString& path, const QByteArray& bytes,
                             Existing existing = Existing::replace);

// Writes all of bytes to an open device, carrying on after a short write so
// that a failure leaves the system's reason in errorString() (Qt reports a
// cut write as done, with "Unknown error"). Files should be opened
// Unbuffered, so each write reaches the system. False when it stopped.
bool writeAll(QIODevice& device, const QByteArray& bytes);

}  // namespace wholefile
}  // namespace qm
