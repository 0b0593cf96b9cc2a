#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qm::cli {

// Options every command takes, wherever they stand before "--".
struct GlobalOptions {
    // --data-dir DIR: the vault folder for this run, made absolute against
    // the working directory.
    std::optional<QString> dataDirectory;
    // --wait SECONDS: how long a change waits for another process's change
    // to the vault before it fails.
    std::optional<int> waitSeconds;
    // --quiet: only the requested data on standard output.
    bool quiet = false;
};

// Takes the global options out of args. Raises UsageError for one without
// its value.
GlobalOptions takeGlobalOptions(QStringList& args);

// The data directory for this run: --data-dir, else QUILLMERE_DATA_DIR, else
// nothing (the user's own, kept in the credential store).
std::optional<QString> dataDirectoryForRun(const GlobalOptions& options);

}  // namespace qm::cli
