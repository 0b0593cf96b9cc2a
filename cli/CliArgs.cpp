/*
 * Sorts the words of one command into positional words, valued options and flags, checked against
 * an OptionSpec. parse walks the words once from left to right and throws UsageError at the first
 * option that does not fit. The positional count is checked only after the walk, so a bad option
 * is reported before a missing argument.
 */
#include "cli/CliArgs.h"

#include <QCoreApplication>

namespace qm::cli {

// Tells an option left out from one given as empty: after --field= this returns an empty string,
// while value() gives an empty string in both cases.
std::optional<QString> ParsedArgs::optional(const QString& option) const {
    if (!_values.contains(option)) {
        return std::nullopt;
    }
    return _values.value(option).value(0);
}

ParsedArgs ParsedArgs::parse(const QStringList& args, const OptionSpec& spec) {
    ParsedArgs parsed;
    bool optionsEnded = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnded || !arg.startsWith(QLatin1String("--")) || arg == QLatin1String("-")) {
            parsed._positional.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = arg.mid(2);
        std::optional<QString> inlineValue;
        // Cuts at the first '=' only: --field=a=b gives the name field and the value a=b.
        if (const int eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            inlineValue = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (spec.flags.contains(name)) {
            if (inlineValue) {
                throw UsageError(QCoreApplication::translate("Cli", "option --%1 takes no value").arg(name));
            }
            parsed._flags.insert(name);
        } else if (spec.valued.contains(name) || spec.repeatable.contains(name)) {
            QString value;
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // Takes the next word whatever it looks like, even one starting with --, and steps
                // i past it so that it is not parsed again.
                value = args[++i];
            } else {
                throw UsageError(QCoreApplication::translate("Cli", "option --%1 needs a value").arg(name));
            }
            if (parsed._values.contains(name) && !spec.repeatable.contains(name)) {
                throw UsageError(QCoreApplication::translate("Cli", "option --%1 given twice").arg(name));
            }
            parsed._values[name].append(value);
        } else {
            throw UsageError(QCoreApplication::translate("Cli", "unknown option --%1").arg(name));
        }
    }
    if (parsed._positional.size() < spec.minPositional) {
        throw UsageError(QCoreApplication::translate("Cli", "missing argument"));
    }
    if (parsed._positional.size() > spec.maxPositional) {
        throw UsageError(QCoreApplication::translate("Cli", "unexpected argument \"%1\"")
                             .arg(parsed._positional.value(spec.maxPositional)));
    }
    return parsed;
}

}  // namespace qm::cli
