/*
 * Writes a byte array to a path in one of two ways, returning the reason on failure. Refusing
 * creates the file in place and deletes it if the write fails; replacing goes through QSaveFile,
 * so the old file stays until commit. Both share one write loop.
 */
#include "common/WholeFile.h"

#include <QFile>
#include <QSaveFile>

namespace qm::wholefile {

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

// Files are opened unbuffered, so every write reaches the system: a buffered
// one fails only at a flush that QSaveFile::commit does not check.
bool writeAll(QIODevice& device, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as a failure too, or the loop would never end. After 6 of 10 bytes are
        // taken, the next call offers the last 4.
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

std::optional<QString> write(const QString& path, const QByteArray& bytes, Existing existing) {
    if (existing == Existing::refuse) {
        QFile file(path);
        // NewOnly fails if the path exists, so the removal below can only hit a file created here.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered, ownerOnly)) {
            return file.errorString();
        }
        if (!writeAll(file, bytes) || !file.flush()) {
            // Read before remove(), which resets the error.
            const QString reason = file.errorString();
            file.remove();
            return reason;
        }
        file.close();
        return std::nullopt;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !file.setPermissions(ownerOnly) ||
        !writeAll(file, bytes) || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    return std::nullopt;
}

}  // namespace qm::wholefile
