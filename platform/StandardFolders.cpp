/*
 * Asks Qt for each folder on every call, with no caching; the path may be empty when Qt finds
 * none, and the folder need not exist.
 */
#include "platform/StandardFolders.h"

#include <QStandardPaths>

namespace qm {

QString StandardFolders::documents() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
QString StandardFolders::downloads() const {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}
QString StandardFolders::temporary() const {
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

}  // namespace qm
