#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <memory>
#include <optional>

namespace qm {
class FileLock;
}

namespace qm::server {

class DocumentStore;
class SyncServer;

// What quillmere-sync-server does with its command line: prints help or
// its version, restores an upload, or starts serving.
class ServerCommand {
public:
    ServerCommand();
    ~ServerCommand();

    // The exit code of a command that is done (help, version, restore, a
    // refused command line), or nothing once the server is listening.
    std::optional<int> start(const QStringList& arguments, const QProcessEnvironment& environment);
    // Stops serving (called when the event loop ends).
    void stop();

private:
    std::unique_ptr<DocumentStore> _store;
    std::unique_ptr<FileLock> _lock;
    std::unique_ptr<SyncServer> _server;
};

// Prints a line on standard output and flushes it (journald reads it as it comes).
void printLine(const QString& line);
void printError(const QString& line);

}  // namespace qm::server
