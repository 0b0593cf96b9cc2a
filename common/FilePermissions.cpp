/*
 * Strips group and other permissions from the data directory, from entries in it that match a
 * fixed list of names, and from the files directly inside matching folders. The sweep ignores the
 * helper's result, so one entry that cannot be changed does not stop the rest.
 */
#include "common/FilePermissions.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qm::filepermissions {

bool makeOwnerOnly(const QString& path) {
#ifdef _WIN32
    Q_UNUSED(path);
    return true;  // the profile folders are private already
#else
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // lstat looks at the entry itself; a link is turned down because chmod would follow it and
    // change its target.
    if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode)) {
        return false;
    }
    // Keeps the owner's bits and the setuid, setgid and sticky bits: 0644 becomes 0600, 0755
    // becomes 0700.
    const mode_t wanted = st.st_mode & 07700;
    if ((st.st_mode & 07777) == wanted) {
        return true;
    }
    return ::chmod(name.constData(), wanted) == 0;
#endif
}

void tightenDataDirectory(const QString& directory) {
    makeOwnerOnly(directory);
    const QDir dir(directory);
    const QStringList ours = {QStringLiteral("*.qmbox"),
                              QStringLiteral("*.qmboxc"),
                              QStringLiteral("*.lock"),
                              QStringLiteral("*.qmbox.damaged-*"),
                              QStringLiteral("master_password_change.journal*"),
                              QStringLiteral("app_config.yaml"),
                              QStringLiteral("safety_backups")};
    for (const QFileInfo& info :
         dir.entryInfoList(ours, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        makeOwnerOnly(info.filePath());
        if (info.isDir()) {
            for (const QFileInfo& inner : QDir(info.filePath()).entryInfoList(QDir::Files | QDir::Hidden)) {
                makeOwnerOnly(inner.filePath());
            }
        }
    }
}

}  // namespace qm::filepermissions
