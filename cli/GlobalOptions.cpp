#include "cli/GlobalOptions.h"

#include <QDir>

#include "cli/CliArgs.h"

namespace qm::cli {

namespace {

const QString dataDirOption = QStringLiteral("--data-dir");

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
        if (optionsEnded || arg == QLatin1String("--")) {
            optionsEnded = true;
            rest << arg;
            continue;
        }
        std::optional<QString> value;
        if (arg == dataDirOption) {
            if (i + 1 >= args.size()) {
                throw UsageError(QStringLiteral("option --data-dir needs a value"));
            }
            value = args[++i];
        } else if (arg.startsWith(dataDirOption + QLatin1Char('='))) {
            value = arg.mid(dataDirOption.size() + 1);
        } else {
            rest << arg;
            continue;
        }
        if (value->isEmpty()) {
            throw UsageError(QStringLiteral("option --data-dir needs a directory"));
        }
        if (options.dataDirectory) {
            throw UsageError(QStringLiteral("option --data-dir given twice"));
        }
        options.dataDirectory = absoluteDirectory(*value);
    }
    args = rest;
    return options;
}

std::optional<QString> dataDirectoryForRun(const GlobalOptions& options) {
    if (options.dataDirectory) {
        return options.dataDirectory;
    }
    const QString fromEnvironment = qEnvironmentVariable("QUILLMERE_DATA_DIR");
    if (!fromEnvironment.isEmpty()) {
        return absoluteDirectory(fromEnvironment);
    }
    return std::nullopt;
}

}  // namespace qm::cli
