#include "cli/Cli.h"

#include <cstdio>

#include "cli/Command.h"
#include "cli/CommandReference.h"
#include "cli/GlobalOptions.h"
#include "common/QmError.h"
#include "platform/AppPackageInfo.h"

namespace qm::cli {

QList<Command> allCommands() {
    QList<Command> all;
    for (const auto& group :
         {vaultCommands(), itemCommands(), groupCommands(), totpCommands(), backupCommands(), syncCommands(),
          toolCommands(), clipCommands(), referenceCommands()}) {
        all += group;
    }
    return all;
}

namespace {

// -h and -V are the short forms; after "--" every word is an argument.
QStringList withLongOptions(QStringList args) {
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
    try {
        {
            const int code = co_await _dispatch(std::move(args));
            co_return code;
        }
    } catch (const UsageError& error) {
        printErr(QStringLiteral("quillmere-cli: ") + error.text());
        printErr(QStringLiteral("Try 'quillmere-cli --help'."));
        co_return 2;
    } catch (const Failure& failure) {
        printErr(failure.text());
        co_return 1;
    } catch (const QmError& error) {
        if (error.reason() == QmError::Reason::vaultInUse) {
            printErr(
                QStringLiteral("quillmere-cli: the vault is busy: another process kept it locked for %1 s "
                               "(wait longer with --wait SECONDS)")
                    .arg(_context.lockWait().count()));
        } else {
            printErr(error.displayText());
        }
        co_return 1;
    } catch (const std::exception& error) {
        printErr(errorDisplayText(error));
        co_return 1;
    }
}

QCoro::Task<int> Cli::_dispatch(QStringList args) {
    const QList<Command> commands = allCommands();
    args = withLongOptions(std::move(args));
    const GlobalOptions global = takeGlobalOptions(args);
    _context.setDataDirectory(dataDirectoryForRun(global));
    if (global.waitSeconds) {
        _context.setLockWait(std::chrono::seconds(*global.waitSeconds));
    }
    setQuiet(global.quiet);
    if (args.isEmpty()) {
        throw UsageError(QStringLiteral("missing command"));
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
    if (!match.command) {
        if (match.family.isEmpty()) {
            throw UsageError(QStringLiteral("unknown command \"%1\"").arg(first));
        }
        const bool askedForHelp = args.value(1) == QLatin1String("--help");
        if (!askedForHelp && args.size() > 1) {
            throw UsageError(QStringLiteral("unknown command \"%1 %2\"").arg(first, args.value(1)));
        }
        printFamily(askedForHelp ? stdout : stderr, match.family);
        co_return askedForHelp ? 0 : 2;
    }
    args = args.mid(match.words);
    if (asksForHelp(args)) {
        printHelpFor(match.command->name.split(QLatin1Char(' ')), commands);
        co_return 0;
    }
    const ParsedArgs parsed = ParsedArgs::parse(args, match.command->spec());
    const int code = co_await match.command->run(_context, parsed);
    co_return code;
}

}  // namespace qm::cli
