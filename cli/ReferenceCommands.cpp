// help, completion, man: texts made from the command table.
#include <cstdio>

#include "cli/Command.h"

#include <QCoreApplication>
#include "cli/CommandContext.h"
#include "cli/CommandReference.h"
#include "platform/AppPackageInfo.h"

namespace qm::cli {

namespace {

// The length is passed on explicitly and no line end is added here, so a text must bring its own.
// The flush hands the bytes over before the caller goes on.
void printText(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString globalHelp(const QList<Command>& commands) {
    QString text = QCoreApplication::translate(
        "Cli",
        "usage: quillmere-cli COMMAND [OPTIONS]\n"
        "\n"
        "Secrets are read from standard input, one per line, never from arguments:\n"
        "the master password first, then any further secret the command needs.\n"
        "Exit codes: 0 success, 1 failure, 2 usage error.\n"
        "\n"
        "options of every command:\n");
    for (const Option& option : commandReference::globalOptions()) {
        QString word = QStringLiteral("--") + option.name;
        // An option without a valueName is a plain flag and is listed by its name alone.
        if (!option.valueName.isEmpty()) {
            word += QLatin1Char(' ') + option.valueName;
        }
        // A negative width pads on the right: "shell" in the command list below gets 11 spaces, so
        // the help texts line up. Padding does not cut; a word longer than 16 characters is
        // printed whole and pushes its help text along.
        text += QStringLiteral("  %1  %2\n").arg(word, -16).arg(option.help);
    }
    text += QCoreApplication::translate("Cli", "\ncommands:\n");
    for (const Command& command : commands) {
        text += QStringLiteral("  %1  %2\n").arg(command.name, -16).arg(command.summary);
    }
    text += QCoreApplication::translate(
        "Cli",
        "\nquillmere-cli help COMMAND (or COMMAND --help, -h) shows a command's options; -V its version.\n");
    return text;
}

QCoro::Task<int> runHelp(CommandContext&, ParsedArgs args) {
    printHelpFor(args.positional(), allCommands());
    co_return 0;
}

QCoro::Task<int> runCompletion(CommandContext&, ParsedArgs args) {
    const QString shell = args.positional().value(0);
    const QString script = commandReference::completionScript(shell, allCommands());
    // An empty script is the sign that there is none for this shell.
    if (script.isEmpty()) {
        throw UsageError(
            QCoreApplication::translate("Cli", "no completion for \"%1\" (one of: bash, zsh, fish)")
                .arg(shell));
    }
    printText(stdout, script);
    co_return 0;
}

QCoro::Task<int> runMan(CommandContext&, ParsedArgs) {
    AppPackageInfo package;
    printText(stdout, commandReference::manualPage(allCommands(), package.version()));
    co_return 0;
}

}  // namespace

// The result's command points into the commands argument, so that list must outlive it; the
// entries in family are copies. Neither is set when nothing fits.
CommandMatch findCommand(const QList<Command>& commands, const QStringList& words) {
    CommandMatch match;
    // The longest command name the words start with: "group add" before "group".
    for (const Command& command : commands) {
        const QStringList name = command.name.split(QLatin1Char(' '));
        // With "health ignore X", "health" matches one word and "health ignore" then replaces it
        // with two, whatever their order in the table. A name longer than words cannot match,
        // because mid returns a shorter list.
        if (name.size() > match.words && words.mid(0, name.size()) == name) {
            match.command = &command;
            match.words = static_cast<int>(name.size());
        }
    }
    if (!match.command && !words.isEmpty()) {
        for (const Command& command : commands) {
            // The added space makes the first word count as a whole word: "sync" finds "sync
            // test", but "sy" finds nothing.
            if (command.name.startsWith(words.first() + QLatin1Char(' '))) {
                match.family << command;
            }
        }
    }
    return match;
}

void printFamily(std::FILE* stream, const QList<Command>& family) {
    QString text;
    for (const Command& command : family) {
        text += QCoreApplication::translate("Cli", "usage: ") + command.usageLine() + QLatin1Char('\n');
    }
    printText(stream, text);
}

void printHelpFor(const QStringList& words, const QList<Command>& commands) {
    if (words.isEmpty()) {
        printText(stdout, globalHelp(commands));
        return;
    }
    const CommandMatch match = findCommand(commands, words);
    // The name must use up the words: "generate extra" matches one word of two and ends as an
    // unknown command instead of showing the help of generate.
    if (match.command && match.words == words.size()) {
        printText(stdout, match.command->help());
    } else if (!match.family.isEmpty() && words.size() == 1) {
        // "sync" alone lists the usage lines of its commands. "sync other" also has a family, but
        // two words name one command, so it is refused.
        printFamily(stdout, match.family);
    } else {
        throw UsageError(
            QCoreApplication::translate("Cli", "unknown command \"%1\"").arg(words.join(QLatin1Char(' '))));
    }
}

// Help, completion and the manual page are made from these entries too. help takes up to two words
// because a command name can have two, such as "sync test". shell has no function to run here, so
// its pointer must not be called.
QList<Command> referenceCommands() {
    return {
        {QStringLiteral("help"),
         QStringLiteral("[COMMAND]"),
         0,
         2,
         QCoreApplication::translate("Cli", "the help of the program, or of one command"),
         {},
         &runHelp},
        {QStringLiteral("shell"),
         {},
         0,
         0,
         QCoreApplication::translate(
             "Cli",
             "unlock once, then run one command per input line (secrets on the lines after "
             "it, as for single commands) until input ends; exits with the last command's code. "
             "Locks after the auto-lock time of the settings without input: the next command "
             "then reads the master password again"),
         {},
         nullptr},
        {QStringLiteral("completion"),
         QStringLiteral("SHELL"),
         1,
         1,
         QCoreApplication::translate(
             "Cli",
             "print the completion script for bash, zsh or fish (the build also writes them next "
             "to the program)"),
         {},
         &runCompletion},
        {QStringLiteral("man"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli",
                                     "print the manual page, roff (the build also writes quillmere-cli.1)"),
         {},
         &runMan},
    };
}

}  // namespace qm::cli
