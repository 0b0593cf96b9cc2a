#pragma once

#include <QCoroTask>
#include <QStringList>

#include "cli/CommandContext.h"

namespace qm::cli {

// quillmere-cli: finds the command, parses its options and runs it.
// Exit codes: 0 success, 1 failure (one line on standard error), 2 usage.
class Cli {
public:
    QCoro::Task<int> run(QStringList args);

private:
    QCoro::Task<int> _dispatch(QStringList args);
    // The command the words name, run in this context; exit code as for run,
    // errors reported on standard error.
    QCoro::Task<int> _runReporting(QStringList words, bool global);
    // quillmere-cli shell: one unlock, then one command per input line.
    QCoro::Task<int> _shell();

    CommandContext _context;
};

}  // namespace qm::cli
