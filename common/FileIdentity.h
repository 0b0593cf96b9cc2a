#pragma once

#include <QtGlobal>

namespace qm {

// Which file a path or an open file is (device and inode): a file renamed
// over a path is another file, though the path is the same.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

}  // namespace qm
