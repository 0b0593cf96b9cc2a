#pragma once

#include <QString>

namespace qm {

// Files that hold vault data are the owner's alone: directories 0700, files
// 0600. These only take permissions away (group and others), never add any.
namespace filepermissions {

// Owner-only for one file or directory; false when it could not be changed
// (or does not exist).
bool makeOwnerOnly(const QString& path);

// The data directory itself and every file the program keeps in it: boxes
// and their leftovers, the password change journal, damaged copies, the
// configuration, and the safety backups with their folder. Other files a
// user keeps in a directory of their choice are left alone.
void tightenDataDirectory(const QString& directory);

}  // namespace filepermissions
}  // namespace qm
