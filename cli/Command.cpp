/*
 * Derives both the parser's rules and the help text from one table of options, so that a new entry
 * reaches both. spec sorts the options into the sets that ParsedArgs::parse looks in, and help
 * builds on usageLine.
 */
#include "cli/Command.h"

#include <QCoreApplication>

namespace qm::cli {

OptionSpec Command::spec() const {
    OptionSpec spec;
    for (const Option& option : options) {
        // The empty valueName is tested first, so such an option becomes a flag even with
        // repeatable set.
        if (option.valueName.isEmpty()) {
            spec.flags.insert(option.name);
        } else if (option.repeatable) {
            spec.repeatable.insert(option.name);
        } else {
            spec.valued.insert(option.name);
        }
    }
    spec.minPositional = minPositional;
    spec.maxPositional = maxPositional;
    return spec;
}

QString Command::usageLine() const {
    QString line = QStringLiteral("quillmere-cli ") + name;
    if (!arguments.isEmpty()) {
        line += QLatin1Char(' ') + arguments;
    }
    for (const Option& option : options) {
        QString word = QStringLiteral("--") + option.name;
        if (!option.valueName.isEmpty()) {
            word += QLatin1Char(' ') + option.valueName;
        }
        line +=
            QStringLiteral(" [") + word + (option.repeatable ? QStringLiteral(" ...]") : QStringLiteral("]"));
    }
    return line;
}

QString Command::help() const {
    QString text = QCoreApplication::translate("Cli", "usage: ") + usageLine() + QLatin1Char('\n');
    if (!summary.isEmpty()) {
        text += QLatin1Char('\n') + summary + QLatin1Char('\n');
    }
    if (!options.isEmpty()) {
        text += QCoreApplication::translate("Cli", "\noptions:\n");
        for (const Option& option : options) {
            QString word = QStringLiteral("--") + option.name;
            if (!option.valueName.isEmpty()) {
                word += QLatin1Char(' ') + option.valueName;
            }
            // The negative width pads the word on the right to 26 characters, which lines up the
            // help texts; a longer word is not cut and pushes its help text further right.
            text += QStringLiteral("  %1  %2\n").arg(word, -26).arg(option.help);
        }
    }
    return text;
}

}  // namespace qm::cli
