#include "common/ResolvedPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qm::resolvedpath {

namespace {

#ifndef _WIN32

// Links that lead to links, as the system allows (ELOOP beyond).
constexpr int maxLinks = 40;

QByteArray linkTarget(const QByteArray& path) {
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
    return length > 0 ? target.left(length) : QByteArray();
}

QByteArray resolveNative(QByteArray path, int linksLeft) {
    if (!path.startsWith('/')) {
        path = QFile::encodeName(QDir::currentPath()) + '/' + path;
    }
    // A last part that is a link leading nowhere: a file written there lands where it points.
    struct stat st {};
    if (linksLeft > 0 && ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode) &&
        ::access(path.constData(), F_OK) != 0) {
        QByteArray target = linkTarget(path);
        if (!target.isEmpty()) {
            if (!target.startsWith('/')) {
                target = path.left(path.lastIndexOf('/') + 1) + target;
            }
            return resolveNative(target, linksLeft - 1);
        }
    }
    // The nearest existing part, resolved by the system, then the parts that do not exist yet.
    QByteArray head = path;
    QByteArray tail;
    while (true) {
        if (char* real = ::realpath(head.isEmpty() ? "/" : head.constData(), nullptr)) {
            QByteArray resolved(real);
            std::free(real);
            return resolved + tail;
        }
        const qsizetype slash = head.lastIndexOf('/');
        if (slash < 0) {
            return path;
        }
        tail.prepend(head.mid(slash));
        head.truncate(slash);
    }
}

#endif

}  // namespace

QString resolve(const QString& path) {
#ifdef _WIN32
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
#else
    // Parts after a missing folder may still hold "..": such a path cannot be
    // opened, so reading it lexically is only used for the comparison.
    return QDir::cleanPath(QFile::decodeName(resolveNative(QFile::encodeName(path), maxLinks)));
#endif
}

bool isInside(const QString& path, const QString& directory) {
    const QString target = resolve(path);
    QString folder = resolve(directory);
    if (target == folder) {
        return true;
    }
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return target.startsWith(folder);
}

}  // namespace qm::resolvedpath
