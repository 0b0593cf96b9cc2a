#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm {

// Writes bytes as the whole file, the owner's alone from the first byte: a
// new file is written and flushed to disk, then renamed over the old one, so
// a reader finds the old content or the new, never a part of either. Nothing
// on success, else the reason it could not be written (the old file stays).
std::optional<QString> writeOwnerOnlyFile(const QString& path, const QByteArray& bytes);

}  // namespace qm
