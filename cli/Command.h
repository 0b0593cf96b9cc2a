#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdio>

#include "cli/CliArgs.h"

namespace qm::cli {

class CommandContext;

// One option of a command, as parsed and as its help shows it.
struct Option {
    QString name;       // without the leading "--"
    QString valueName;  // empty: a flag
    QString help;       // including the accepted values, when they are a fixed set
    bool repeatable = false;
};

// One command ("add") or subcommand ("group add"): its words, its option
// table, its usage and what runs it. A runner fails with UsageError (exit 2)
// or Failure (exit 1) and returns the exit code otherwise.
struct Command {
    using Runner = QCoro::Task<int> (*)(CommandContext&, ParsedArgs);

    QString name;
    QString arguments;  // positional words for the usage line ("ID", "NAME")
    int minPositional = 0;
    int maxPositional = 0;
    QString summary;
    QList<Option> options;
    Runner run = nullptr;

    OptionSpec spec() const;
    // "quillmere-cli group rm ID|NAME [--json]"
    QString usageLine() const;
    // The usage line, the summary and one line per option.
    QString help() const;
};

// Every command, grouped as the global help lists them.
QList<Command> vaultCommands();
QList<Command> itemCommands();
QList<Command> groupCommands();
QList<Command> totpCommands();
// trash list/restore/purge, history, history restore.
QList<Command> trashCommands();
QList<Command> backupCommands();
QList<Command> syncCommands();
QList<Command> clipCommands();
// Whether these arguments run clip with a window system to connect to (the
// program then starts as a graphical one).
bool clipboardNeeded(const QStringList& args);
QList<Command> toolCommands();
// help, completion, man.
QList<Command> referenceCommands();
// Every command above, in the order the help lists them.
QList<Command> allCommands();

// The command the words name (the longest name they start with) and how many
// words its name took; without one, the commands of the family the first
// word names ("group"), if any.
struct CommandMatch {
    const Command* command = nullptr;
    int words = 0;
    QList<Command> family;
};
CommandMatch findCommand(const QList<Command>& commands, const QStringList& words);
// One usage line per command of a family.
void printFamily(std::FILE* stream, const QList<Command>& family);
// The program's help (no words) or one command's; UsageError for a command
// that does not exist.
void printHelpFor(const QStringList& words, const QList<Command>& commands);

}  // namespace qm::cli
