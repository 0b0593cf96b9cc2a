/*
 * Replaces a file through QSaveFile, which renames its temporary file over the path on commit.
 */
#include "common/OwnerOnlyFile.h"

#include <QSaveFile>

namespace qm {

std::optional<QString> writeOwnerOnlyFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Permissions are narrowed before any content is written; the first failing step skips the
    // rest.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    return std::nullopt;
}

}  // namespace qm
