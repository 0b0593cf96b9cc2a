/*
 * Separates the options common to all commands from the rest of the command line and settles which
 * vault folder a run uses. takeGlobalOptions walks the words once, fills a GlobalOptions and hands
 * back the other words in their order; dataDirectoryForRun then takes that result and falls back
 * to the environment.
 */
#include "cli/GlobalOptions.h"

#include <QCoreApplication>

#include <QDir>

#include "cli/CliArgs.h"

namespace qm::cli {

namespace {

const QString dataDirOption = QStringLiteral("--data-dir");
const QString waitOption = QStringLiteral("--wait");

// Resolves "." and ".." in the text alone: from /home/u, "../v" gives /home/v. An absolute path is
// just tidied, and nothing checks that the folder exists.
QString absoluteDirectory(const QString& directory) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(directory));
}

}  // namespace

GlobalOptions takeGlobalOptions(QStringList& args) {
    GlobalOptions options;
    QStringList rest;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // The "--" itself is passed on too, so the command still sees where options end.
        if (optionsEnded || arg == QLatin1String("--")) {
            optionsEnded = true;
            rest << arg;
            continue;
        }
        if (arg == QLatin1String("--quiet")) {
            options.quiet = true;
            continue;
        }
        // Splits at the first "=": "--wait=5" gives "--wait", and the value later keeps any
        // further "=".
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (name != dataDirOption && name != waitOption) {
            rest << arg;
            continue;
        }
        QString value;
        if (arg == name) {
            if (i + 1 >= args.size()) {
                throw UsageError(QCoreApplication::translate("Cli", "option %1 needs a value").arg(name));
            }
            // The next word is the value whatever it looks like, even "--".
            value = args[++i];
        } else {
            value = arg.mid(name.size() + 1);
        }
        if (name == waitOption) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < 0 || seconds > 3600) {
                throw UsageError(
                    QCoreApplication::translate("Cli", "option --wait needs whole seconds from 0 to 3600"));
            }
            if (options.waitSeconds) {
                throw UsageError(QCoreApplication::translate("Cli", "option --wait given twice"));
            }
            options.waitSeconds = seconds;
            continue;
        }
        if (value.isEmpty()) {
            throw UsageError(QCoreApplication::translate("Cli", "option --data-dir needs a directory"));
        }
        if (options.dataDirectory) {
            throw UsageError(QCoreApplication::translate("Cli", "option --data-dir given twice"));
        }
        options.dataDirectory = absoluteDirectory(value);
    }
    // Reached only without an error, so a throw leaves the caller's list unchanged.
    args = rest;
    return options;
}

std::optional<QString> dataDirectoryForRun(const GlobalOptions& options) {
    if (options.dataDirectory) {
        return options.dataDirectory;
    }
    const QString fromEnvironment = qEnvironmentVariable("QUILLMERE_DATA_DIR");
    // A variable set to nothing counts as unset.
    if (!fromEnvironment.isEmpty()) {
        return absoluteDirectory(fromEnvironment);
    }
    return std::nullopt;
}

}  // namespace qm::cli
