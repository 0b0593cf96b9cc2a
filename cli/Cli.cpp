/*
 * Drives the command-line program from its words to an exit code. _runReporting wraps _dispatch
 * and turns exceptions into a message on standard error and a code; _dispatch takes the global
 * options, finds the command and runs it. The shell command loops back: _dispatch calls _shell,
 * which sends each input line through _runReporting again. All of them share one _context, so a
 * single unlock serves a whole shell session.
 */
#include "cli/Cli.h"

#include <QCoreApplication>
#include <cstdio>

#include "cli/Command.h"
#include "cli/CommandReference.h"
#include "cli/GlobalOptions.h"
#include "common/QmError.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "platform/AppPackageInfo.h"

namespace qm::cli {

// Builds the full list anew on each call by joining the groups in the order given here.
QList<Command> allCommands() {
    QList<Command> all;
    for (const auto& group :
         {vaultCommands(), itemCommands(), groupCommands(), totpCommands(), trashCommands(), backupCommands(),
          syncCommands(), toolCommands(), clipCommands(), referenceCommands()}) {
        all += group;
    }
    return all;
}

namespace {

// -h and -V are the short forms; after "--" every word is an argument.
QStringList withLongOptions(QStringList args) {
    // Compares whole words, so a cluster such as "-hV" passes through unchanged.
    for (QString& arg : args) {
        if (arg == QLatin1String("--")) {
            break;
        }
        if (arg == QLatin1String("-h")) {
            arg = QStringLiteral("--help");
        } else if (arg == QLatin1String("-V")) {
            arg = QStringLiteral("--version");
        }
    }
    return args;
}

// A command line's words as a POSIX shell splits them: blanks separate,
// '...' and "..." quote, a backslash keeps the next character (not inside
// single quotes).
QStringList shellWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    // Null outside quotes, otherwise the character that will close them.
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A backslash at the very end has no character to keep, so it falls through and stays in
        // the word as itself.
        const bool escapes = c == QLatin1Char('\\') && i + 1 < line.size() && quote != QLatin1Char('\'');
        if (escapes) {
            word += line[++i];
            inWord = true;
        } else if (!quote.isNull()) {
            if (c == quote) {
                // Leaves inWord set, so text right after the quote joins the same word: a"b c"d
                // gives ab cd.
                quote = QChar();
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord) {
                words << word;
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    // The line's end closes the last word, even inside an open quote.
    if (inWord) {
        words << word;
    }
    return words;
}

// Knows only the long form, so the words must have gone through withLongOptions first.
bool asksForHelp(const QStringList& args) {
    for (const QString& arg : args) {
        if (arg == QLatin1String("--")) {
            return false;
        }
        if (arg == QLatin1String("--help")) {
            return true;
        }
    }
    return false;
}

}  // namespace

QCoro::Task<int> Cli::run(QStringList args) {
    const int code = co_await _runReporting(std::move(args), true);
    co_return code;
}

// With global false the words come from a shell line, and commands that cannot run there are
// refused. That refusal is thrown inside the try, so it is reported like any usage error and the
// shell goes on.
QCoro::Task<int> Cli::_runReporting(QStringList words, bool global) {
    try {
        {
            if (!global) {
                const QList<Command> commands = allCommands();
                const CommandMatch match = findCommand(commands, words);
                if (match.command && (match.command->name == QLatin1String("shell") ||
                                      match.command->name == QLatin1String("clip"))) {
                    throw UsageError(QCoreApplication::translate("Cli", "%1 does not run inside a shell")
                                         .arg(match.command->name));
                }
            }
            // Awaited inside the try, because a coroutine's exception surfaces at the co_await;
            // handing the task on unawaited would bypass the handlers below.
            const int code = co_await _dispatch(std::move(words));
            co_return code;
        }
    } catch (const UsageError& error) {
        printErr(QStringLiteral("quillmere-cli: ") + error.text());
        printErr(QCoreApplication::translate("Cli", "Try 'quillmere-cli --help'."));
        co_return 2;
    } catch (const Failure& failure) {
        printErr(failure.text());
        co_return 1;
    } catch (const QmError& error) {
        if (error.reason() == QmError::Reason::vaultInUse) {
            printErr(QCoreApplication::translate(
                         "Cli",
                         "quillmere-cli: the vault is busy: another process kept it locked for %1 s "
                         "(wait longer with --wait SECONDS)")
                         .arg(_context.lockWait().count()));
        } else if (error.reason() == QmError::Reason::vaultKeyChanged ||
                   error.reason() == QmError::Reason::vaultMoved) {
            printErr(error.message());
        } else {
            printErr(error.displayText());
        }
        // Handlers are tried in order, so the broad std::exception one has to stay last.
        co_return 1;
    } catch (const std::exception& error) {
        printErr(errorDisplayText(error));
        co_return 1;
    }
}

// Returns the code of the last command run, 0 if there was none, or 1 when the session ends
// because the vault can no longer be used. A failure in the first unlock leaves through the
// caller's handlers.
QCoro::Task<int> Cli::_shell() {
    // Nothing read ahead: the wait for the next line must see when it comes.
    _context.readInputUnbuffered();
    co_await _context.unlock();
    const std::chrono::milliseconds idleLimit = co_await _context.autoLockTime();
    bool idleLocked = false;
    // Only locks and sets the flag; the password is asked for when the next command arrives. It
    // refers to a local of this coroutine, so it must not be kept beyond it.
    const auto lockWhenIdle = [this, &idleLocked] {
        _context.auth().lock();
        idleLocked = true;
        printErr(QCoreApplication::translate(
            "Cli", "已锁定：超过自动锁定时间没有输入，下一条命令前需再次输入主密码"));
    };
    int last = 0;
    // An empty line is still a value and goes on looping; only the missing value at the end of
    // input stops it.
    while (const std::optional<QString> line = _context.commandLine(idleLimit, lockWhenIdle)) {
        const QStringList words = shellWords(*line);
        // Skipped before the idle check, so a blank or comment line does not ask for the password,
        // and last keeps its value.
        if (words.isEmpty() || words.first().startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (idleLocked) {
            idleLocked = false;
            // C++ forbids co_await inside a catch handler, so the failure is carried out in this
            // flag and release is awaited after the block.
            bool unlocked = true;
            try {
                co_await _context.unlock();
            } catch (const Failure& failure) {
                printErr(failure.text());
                unlocked = false;
            }
            if (!unlocked) {
                co_await _context.release();
                co_return 1;
            }
        }
        // Looked at before every command, since another process may have acted while the shell
        // waited for input.
        if (const std::optional<QString> target = _context.storage().movedTo()) {
            printErr(StorageService::movedText(*target));
            _context.auth().lock();
        } else if (_context.auth().lockIfChangedElsewhere()) {
            printErr(QCoreApplication::translate("AuthService", AuthService::changedElsewhereText));
        }
        if (!_context.auth().masterKey()) {
            // The vault moved or its password changed elsewhere (noticed now
            // or by the last command's write): this session is over.
            co_await _context.release();
            co_return 1;
        }
        // A failing command is reported and yields a code instead of ending the loop: lines that
        // give 2 and then 0 make the shell exit with 0.
        last = co_await _runReporting(words, false);
    }
    // Input ended: the key goes with the process, never anywhere else.
    co_await _context.release();
    co_return last;
}

// The order matters: short forms become long ones, then the global options are taken out, so that
// the first word left is the command. The context is set up before any command can use it.
QCoro::Task<int> Cli::_dispatch(QStringList args) {
    const QList<Command> commands = allCommands();
    args = withLongOptions(std::move(args));
    const GlobalOptions global = takeGlobalOptions(args);
    _context.setDataDirectory(dataDirectoryForRun(global));
    // Set only when given, so a shell line without the option does not replace an earlier wait.
    if (global.waitSeconds) {
        _context.setLockWait(std::chrono::seconds(*global.waitSeconds));
    }
    if (global.quiet) {
        setQuiet(true);
    }
    if (args.isEmpty()) {
        throw UsageError(QCoreApplication::translate("Cli", "missing command"));
    }
    const QString first = args.first();
    if (first == QLatin1String("--version")) {
        AppPackageInfo package;
        printOut(QStringLiteral("quillmere-cli %1+%2").arg(package.version(), package.buildNumber()));
        co_return 0;
    }
    if (first == QLatin1String("--help")) {
        printHelpFor({}, commands);
        co_return 0;
    }
    const CommandMatch match = findCommand(commands, args);
    // No command but a known family means that only the first word fits. With no second word the
    // family's commands go to standard error with code 2; with --help they go to standard output
    // with code 0; any other second word is an error.
    if (!match.command) {
        if (match.family.isEmpty()) {
            throw UsageError(QCoreApplication::translate("Cli", "unknown command \"%1\"").arg(first));
        }
        const bool askedForHelp = args.value(1) == QLatin1String("--help");
        if (!askedForHelp && args.size() > 1) {
            throw UsageError(
                QCoreApplication::translate("Cli", "unknown command \"%1 %2\"").arg(first, args.value(1)));
        }
        printFamily(askedForHelp ? stdout : stderr, match.family);
        co_return askedForHelp ? 0 : 2;
    }
    // Drops the command's own name: for a name of two words, the arguments start at the third.
    args = args.mid(match.words);
    // Comes before parsing, so --help works even when required arguments are absent or other
    // options are wrong.
    if (asksForHelp(args)) {
        printHelpFor(match.command->name.split(QLatin1Char(' ')), commands);
        co_return 0;
    }
    const ParsedArgs parsed = ParsedArgs::parse(args, match.command->spec());
    if (!match.command->run) {
        // The shell is the one command that runs others: the dispatcher's own.
        const int code = co_await _shell();
        co_return code;
    }
    const int code = co_await match.command->run(_context, parsed);
    co_return code;
}

}  // namespace qm::cli
