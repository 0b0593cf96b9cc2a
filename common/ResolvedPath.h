#pragma once

#include <QString>

namespace qm {

// Where a path really leads, for checks that symbolic links and ".." must
// not get around.
namespace resolvedpath {

// The path with every symbolic link and "." or ".." resolved as the system
// would, also for a file that does not exist yet (the real location of its
// nearest existing folder, then the rest); a link that leads nowhere yet
// counts as the place it names. Relative paths start at the current folder.
QString resolve(const QString& path);

// Whether path is the directory itself or lies anywhere inside it.
bool isInside(const QString& path, const QString& directory);

}  // namespace resolvedpath
}  // namespace qm
