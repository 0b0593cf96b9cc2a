#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "support/SyncServerProcess.h"

namespace qm::testing {

// A backup document text as the client uploads it; `seed` makes each one
// different (nonce, export time) and `padding` bytes of ciphertext make it big.
QByteArray backupDocument(int seed, int padding = 0);
// The upload envelope around a document.
QByteArray envelope(const QByteArray& document, const QString& deviceId = QStringLiteral("device-a"));

struct RawAnswer {
    int status = 0;                        // 0: no answer
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

// Sends the bytes on a fresh connection (from `from`, a loopback address)
// and reads one answer, or what came until the connection closed or the time ran out.
RawAnswer rawExchange(quint16 port, const QByteArray& bytes, int timeoutMs = 10000,
                      const QHostAddress& from = QHostAddress(QHostAddress::LocalHost));
QByteArray httpRequest(const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
                       const QList<QPair<QByteArray, QByteArray>>& headers = {});

// Waits until the server has written the text; false when it did not within the time.
bool waitForOutput(SyncServerProcess& process, const QString& text, int timeoutMs = 10000);

// A running server on a fresh data folder.
struct RunningServer {
    QTemporaryDir folder;
    std::unique_ptr<SyncServerProcess> process;

    // Starts the server with the arguments (plus --data); false when it did not come up.
    bool start(const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    // Starts it again on the same folder.
    bool restart(const QStringList& arguments);
    QString data() const { return folder.path() + QStringLiteral("/data"); }
};

}  // namespace qm::testing
