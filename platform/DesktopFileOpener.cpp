/*
 * Hands a local path to the desktop as a file URL and reports a refusal in the Result without
 * raising.
 */
#include "platform/DesktopFileOpener.h"

#include <QDesktopServices>
#include <QUrl>

namespace qm {

QCoro::Task<FileOpener::Result> DesktopFileOpener::open(QString path) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        co_return Result{true, {}};
    }
    co_return Result{false, QStringLiteral("The system could not open %1").arg(path)};
}

}  // namespace qm
