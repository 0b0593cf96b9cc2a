#pragma once

#include <QHostAddress>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <stdexcept>

#include "server/Authenticator.h"
#include "server/DocumentStore.h"
#include "server/HttpConnection.h"

namespace qm::server {

// What the command line asked for. Secrets are already read (from their
// files or the environment, never from the arguments).
struct ServerOptions {
    enum class Command { serve, restore, help, version };

    static constexpr quint16 defaultPort = 8787;
    static constexpr const char* defaultPath = "/api/v1/sync";
    static constexpr const char* tokenVariable = "QUILLMERE_SYNC_TOKEN";
    static constexpr const char* passwordVariable = "QUILLMERE_SYNC_PASSWORD";
    static constexpr const char* headerValueVariable = "QUILLMERE_SYNC_HEADER_VALUE";

    Command command = Command::serve;
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = defaultPort;
    bool listenGiven = false;
    QString dataFolder;
    QByteArray path = defaultPath;
    AuthSettings auth;
    bool noAuth = false;
    QString certificateFile;
    QString keyFile;
    int keep = DocumentStore::defaultKeep;
    HttpLimits limits;
    // Open connections at most, in all and from one address; more are closed at once.
    int maxConnections = 512;
    int maxConnectionsPerAddress = 32;
    int restoreNumber = 0;
};

// A command line that cannot be served; the text says what to change.
class OptionsError : public std::runtime_error {
public:
    explicit OptionsError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Reads the arguments (without the program name). Raises OptionsError.
ServerOptions parseServerOptions(const QStringList& arguments, const QProcessEnvironment& environment);

// The --help text.
QString serverUsage();

// The folder used when --data is not given.
QString defaultDataFolder();

}  // namespace qm::server
