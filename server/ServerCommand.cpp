/*
 * Runs one invocation of the server program, from the command line to a listening server or an
 * exit code. Help, version and restore finish inside start(), while serving opens the document
 * store, takes the folder lock, checks the stored uploads and then listens. The server works on a
 * reference to the store, so it is torn down before the store on each path. Messages go through
 * two print functions that flush every line.
 */
#include "server/ServerCommand.h"

#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>

#include "common/FileLock.h"
#include "common/QmError.h"
#include "platform/AppPackageInfo.h"
#include "server/DocumentStore.h"
#include "server/ServerOptions.h"
#include "server/StopSignals.h"
#include "server/SyncServer.h"

namespace qm::server {

namespace {

// Describes the authentication for the start message; it names the user or header but leaves the
// secret out.
QString authDescription(const AuthSettings& auth) {
    switch (auth.type) {
        case AuthSettings::Type::bearer:
            return QStringLiteral("bearer token");
        case AuthSettings::Type::basic:
            return QStringLiteral("basic, user %1").arg(QString::fromUtf8(auth.user));
        case AuthSettings::Type::custom:
            return QStringLiteral("header %1").arg(QString::fromLatin1(auth.headerName));
        case AuthSettings::Type::none:
            break;
    }
    return QStringLiteral("none");
}

// Text from a client (a device id) made safe for the operator's terminal:
// control characters and the invisible or direction-changing ones that could
// hide or reorder what is shown are written as \xHH or \u{HHHH}.
QString terminalSafe(const QString& text) {
    QString safe;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Covers the control characters below 0x20 and from 0x7f to 0x9f. An escape character
        // (0x1b) comes out as \x1b, padded to two digits so that 0x07 reads \x07.
        if (code < 0x20 || (code >= 0x7f && code < 0xa0)) {
            safe += QStringLiteral("\\x%1").arg(int(code), 2, 16, QLatin1Char('0'));
        } else if (c.category() == QChar::Other_Format || code == 0x2028 || code == 0x2029) {
            safe += QStringLiteral("\\u{%1}").arg(int(code), 4, 16, QLatin1Char('0'));
        } else {
            safe += c;
        }
    }
    return safe;
}

}  // namespace

void printLine(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void printError(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

ServerCommand::ServerCommand() = default;

ServerCommand::~ServerCommand() {
    // Harmless after an explicit stop(): the pointers are empty by then and nothing is printed
    // twice.
    stop();
}

// Exit code 2 means the command line was refused, 1 that opening, restoring or listening failed,
// and 0 that the command is done. The caller runs an event loop only when nothing is returned.
std::optional<int> ServerCommand::start(const QStringList& arguments,
                                        const QProcessEnvironment& environment) {
    ServerOptions options;
    try {
        options = parseServerOptions(arguments, environment);
    } catch (const OptionsError& error) {
        printError(QStringLiteral("quillmere-sync-server: ") + error.message());
        return 2;
    }
    if (options.command == ServerOptions::Command::help) {
        printLine(serverUsage());
        return 0;
    }
    if (options.command == ServerOptions::Command::version) {
        const AppPackageInfo package;
        printLine(
            QStringLiteral("quillmere-sync-server %1+%2").arg(package.version(), package.buildNumber()));
        return 0;
    }
    try {
        _store = std::make_unique<DocumentStore>(options.dataFolder, options.keep);
        // During a restore the store's log goes to standard error, so standard output carries just
        // the result line.
        _store->setLog(options.command == ServerOptions::Command::restore ? printError : printLine);
        if (options.command == ServerOptions::Command::restore) {
            const DocumentStore::Entry entry = _store->restore(options.restoreNumber);
            printLine(QStringLiteral("upload %1 (device %2, sent %3, %4 bytes) is the current document again "
                                     "as upload %5, ETag %6")
                          .arg(options.restoreNumber)
                          .arg(terminalSafe(entry.deviceId),
                               QDateTime::fromSecsSinceEpoch(entry.timestamp, Qt::UTC).toString(Qt::ISODate))
                          .arg(entry.size)
                          .arg(entry.sequence)
                          .arg(QString::fromLatin1(entry.etag)));
            return 0;
        }
        try {
            // Held in _lock until stop(), so a second server on the same folder fails here before
            // it listens. A restore has returned earlier and does not take this lock here.
            _lock = FileLock::acquire(options.dataFolder + QStringLiteral("/server.lock"));
        } catch (const QmError&) {
            throw QmError(
                QStringLiteral("another quillmere-sync-server already serves %1").arg(options.dataFolder));
        }
        // Damage found now is reported before the first client asks.
        const DocumentStore::Verification checked = _store->verify();
        if (checked.damaged > 0) {
            // The total is the sum of both counts: 2 damaged and 18 intact uploads read "2 of 20".
            printLine(QStringLiteral("warning: %1 of %2 stored uploads are damaged and skipped")
                          .arg(checked.damaged)
                          .arg(checked.damaged + checked.intact));
        }
        // The server keeps working with *_store, so _store must not be replaced or reset while
        // _server exists.
        _server = std::make_unique<SyncServer>(options, *_store, printLine);
        _server->listen();
        // Before the start message: a signal sent once it is out must find its handler.
        if (auto* app = QCoreApplication::instance()) {
            quitOnStopSignals(*app);
        }
    } catch (const std::exception& error) {
        printError(QStringLiteral("quillmere-sync-server: ") + errorDisplayText(error));
        // Same order as in stop(): first the server, which uses the store, then the lock and the
        // store. With _server empty, the destructor does not print "stopped" for a server that
        // never started.
        _server.reset();
        _lock.reset();
        _store.reset();
        return 1;
    }

    const AppPackageInfo package;
    printLine(
        QStringLiteral("quillmere-sync-server %1 listening on %2").arg(package.version(), _server->url()));
    printLine(QStringLiteral("data folder %1, keeping %2 uploads, authentication: %3")
                  .arg(options.dataFolder)
                  .arg(options.keep)
                  .arg(authDescription(options.auth)));
    // The warning is for addresses beyond loopback without a certificate; with one, neither
    // message is printed.
    if (options.address.isLoopback()) {
        printLine(
            QStringLiteral("only this machine can connect (loopback address); "
                           "--listen ADDR:PORT accepts other machines"));
    } else if (options.certificateFile.isEmpty()) {
        printLine(
            QStringLiteral("warning: plain HTTP on an address other machines reach: the vault document is "
                           "encrypted, but the credentials travel readable; use --cert and --key, or a TLS "
                           "proxy in front"));
    }
    return std::nullopt;
}

// May be called repeatedly, and also after a restore, when there is a store but no server or lock.
void ServerCommand::stop() {
    if (_server) {
        _server->stop();
        printLine(QStringLiteral("stopped"));
        _server.reset();
    }
    _lock.reset();
    _store.reset();
}

}  // namespace qm::server
