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

    CommandContext _context;
};

}  // namespace qm::cli
