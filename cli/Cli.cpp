#include "cli/Cli.h"

#include <cstdio>

#include "cli/Command.h"
#include "cli/GlobalOptions.h"
#include "common/QmError.h"
#include "platform/AppPackageInfo.h"

namespace qm::cli {

namespace {

QList<Command> allCommands() {
    QList<Command> all;
    for (const auto& group : {vaultCommands(), itemCommands(), groupCommands(), totpCommands(),
                              backupCommands(), syncCommands(), toolCommands(), clipCommands()}) {
        all += group;
    }
    return all;
}

QString globalHelp(const QList<Command>& commands) {
    QString text = QStringLiteral(
        "usage: quillmere-cli COMMAND [OPTIONS]\n"
        "\n"
        "Secrets are read from standard input, one per line, never from arguments:\n"
        "the master password first, then any further secret the command needs.\n"
        "Exit codes: 0 success, 1 failure, 2 usage error.\n"
        "\n"
        "options of every command:\n"
        "  --data-dir DIR    the vault folder to use instead of the one kept in the system keyring\n"
        "                    (also QUILLMERE_DATA_DIR); it opens with its own master password\n"
        "  --wait SECONDS    how long a change waits while another process changes the vault\n"
        "                    (default 5); reading never waits\n"
        "\n"
        "commands:\n");
    for (const Command& command : commands) {
        text += QStringLiteral("  %1  %2\n").arg(command.name, -16).arg(command.summary);
    }
    text +=
        QStringLiteral("\nquillmere-cli COMMAND --help shows a command's options; --version its version.\n");
    return text;
}

void printText(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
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
    const GlobalOptions global = takeGlobalOptions(args);
    _context.setDataDirectory(dataDirectoryForRun(global));
    if (global.waitSeconds) {
        _context.setLockWait(std::chrono::seconds(*global.waitSeconds));
    }
    if (args.isEmpty()) {
        throw UsageError(QStringLiteral("missing command"));
    }
    const QString first = args.first();
    if (first == QLatin1String("--version")) {
        AppPackageInfo package;
        printOut(QStringLiteral("quillmere-cli %1+%2").arg(package.version(), package.buildNumber()));
        co_return 0;
    }
    if (first == QLatin1String("--help") || first == QLatin1String("help")) {
        printText(stdout, globalHelp(commands));
        co_return 0;
    }
    // The longest command name the words start with: "group add" before "group".
    const Command* found = nullptr;
    int words = 0;
    for (const Command& command : commands) {
        const QStringList name = command.name.split(QLatin1Char(' '));
        if (name.size() > words && args.mid(0, name.size()) == name) {
            found = &command;
            words = static_cast<int>(name.size());
        }
    }
    if (!found) {
        QList<Command> family;
        for (const Command& command : commands) {
            if (command.name.startsWith(first + QLatin1Char(' '))) {
                family << command;
            }
        }
        if (family.isEmpty()) {
            throw UsageError(QStringLiteral("unknown command \"%1\"").arg(first));
        }
        const bool askedForHelp = args.value(1) == QLatin1String("--help");
        if (!askedForHelp && args.size() > 1) {
            throw UsageError(QStringLiteral("unknown command \"%1 %2\"").arg(first, args.value(1)));
        }
        QString text;
        for (const Command& command : family) {
            text += QStringLiteral("usage: ") + command.usageLine() + QLatin1Char('\n');
        }
        printText(askedForHelp ? stdout : stderr, text);
        co_return askedForHelp ? 0 : 2;
    }
    args = args.mid(words);
    if (args.contains(QStringLiteral("--help"))) {
        printText(stdout, found->help());
        co_return 0;
    }
    const ParsedArgs parsed = ParsedArgs::parse(args, found->spec());
    const int code = co_await found->run(_context, parsed);
    co_return code;
}

}  // namespace qm::cli
