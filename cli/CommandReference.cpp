/*
 * Turns the command table into shell completion scripts and a roff manual page, all as plain text
 * that the callers receive as one string. completionScript picks a builder by shell name: bash and
 * zsh fill one shared function template with their own head, tail and array base, while fish gets
 * a list of complete rules. manualPage walks the same table and passes its names and help texts
 * through roff escaping. The option list from globalOptions goes into each of these outputs.
 * Nothing is cached, so each call reflects the table it is given and the translator installed at
 * that moment.
 */
#include "cli/CommandReference.h"

#include <QCoreApplication>

#include <QStringList>

namespace qm::cli::commandReference {

namespace {

// Used for the command headings of the manual page; the scripts and the page's title and synopsis
// spell the name out in their own literals, so a rename has to reach those too.
const QString program = QStringLiteral("quillmere-cli");

// Top-level words ("add", "group") and, for each family, its subcommand words.
QStringList topWords(const QList<Command>& commands) {
    QStringList words;
    for (const Command& command : commands) {
        // A name without a space comes back whole, so "add" gives "add" and "group list" gives
        // "group".
        const QString first = command.name.section(QLatin1Char(' '), 0, 0);
        // A family has one entry however many subcommands it has, placed where its first command
        // stands in the table.
        if (!words.contains(first)) {
            words << first;
        }
    }
    return words;
}

// The space added to the family keeps longer words apart: "group" matches "group add" but not a
// name that starts with "groups". A command named exactly like the family adds nothing here.
QStringList subWords(const QList<Command>& commands, const QString& family) {
    QStringList words;
    for (const Command& command : commands) {
        if (command.name.startsWith(family + QLatin1Char(' '))) {
            words << command.name.section(QLatin1Char(' '), 1);
        }
    }
    return words;
}

// Gives the words as typed, "json" becoming "--json"; the value placeholder is left out because it
// is not something to complete.
QStringList optionWords(const QList<Option>& options) {
    QStringList words;
    for (const Option& option : options) {
        words << QStringLiteral("--") + option.name;
    }
    return words;
}

// Inside single quotes in any of the three shells.
QString singleQuoted(QString text) {
    // A quote cannot be escaped inside single quotes in bash or zsh, so each one closes the
    // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// Fish does read backslash escapes inside single quotes, so it's becomes 'it\'s'. Backslashes are
// doubled first; in the other order the ones added before quotes would be doubled as well and the
// quote would end the string.
QString fishQuoted(QString text) {
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// bash and zsh share the shape: the words typed so far pick the command
// (longest name first), whose options are offered; the first word, or the
// second after a family word, offers command names.
QString posixCases(const QList<Command>& commands, const QString& wordsArray, int base) {
    // base is the array index of the first command word: 1 in bash, where index 0 holds the
    // program, and 2 in zsh, where arrays start at 1. For bash the case below tests
    // "${COMP_WORDS[1]} ${COMP_WORDS[2]}".
    QString text;
    text +=
        QStringLiteral("        case \"${%1[%2]} ${%1[%3]}\" in\n").arg(wordsArray).arg(base).arg(base + 1);
    for (const Command& command : commands) {
        // One-word commands are left to the second case, since their second word may be an option
        // or an argument and the pair would not match.
        if (command.name.contains(QLatin1Char(' '))) {
            text +=
                QStringLiteral("            %1) opts=%2 ;;\n")
                    .arg(singleQuoted(command.name), singleQuoted(optionWords(command.options).join(' ')));
        }
    }
    text += QStringLiteral("        esac\n");
    // opts is still empty when no two-word name matched, or when the matched one has no options,
    // as with "group add". Both then go on to the first word alone.
    text += QStringLiteral("        if [ -z \"$opts\" ]; then\n");
    text += QStringLiteral("            case \"${%1[%2]}\" in\n").arg(wordsArray).arg(base);
    for (const QString& word : topWords(commands)) {
        // A word may be a command and a family at once ("health", "health ignore").
        QString own;
        // own stays empty when the word is just a family and no command bears that name.
        for (const Command& command : commands) {
            if (command.name == word) {
                own = optionWords(command.options).join(' ');
            }
        }
        const QStringList subs = subWords(commands, word);
        if (subs.isEmpty()) {
            text +=
                QStringLiteral("                %1) opts=%2 ;;\n").arg(singleQuoted(word), singleQuoted(own));
        } else {
            // Subcommand names are offered for the second word alone, while the family's own
            // options are appended at any later position too. The semicolon matters: with && in
            // its place the append would be skipped whenever the position test fails.
            text += QStringLiteral(
                        "                %1) [ \"$position\" -eq 2 ] && opts=%2; opts=\"$opts \"%3 ;;\n")
                        .arg(singleQuoted(word), singleQuoted(subs.join(' ')), singleQuoted(own));
        }
    }
    text += QStringLiteral("            esac\n        fi\n");
    return text;
}

// The function body both shells share: head sets "position" (1 for the
// first command word), then opts is chosen; tail offers opts and global.
QString posixFunction(const QList<Command>& commands, const QString& head, const QString& wordsArray,
                      int base, const QString& tail) {
    QString text = head;
    // opts has to start empty because the code from posixCases tests it with -z. The global
    // options are kept in a separate variable, so the tail can offer them at every position
    // whatever opts ends up holding.
    text += QStringLiteral(
                "    local global=%1\n"
                "    local opts=\n"
                "    if [ \"$position\" -eq 1 ]; then\n"
                "        opts=%2\n"
                "    else\n")
                .arg(singleQuoted(optionWords(globalOptions()).join(' ')),
                     singleQuoted(topWords(commands).join(' ')));
    text += posixCases(commands, wordsArray, base);
    text += QStringLiteral("    fi\n") + tail;
    return text;
}

// COMP_CWORD counts the program as 0, so it already equals the position posixFunction expects.
// compgen keeps the words that begin with the current one; the "--" before "$cur" stops a
// half-typed option such as "--js" from being read as an option of compgen itself.
QString bashScript(const QList<Command>& commands) {
    return posixFunction(
        commands,
        QStringLiteral("# bash completion for quillmere-cli; generated from its command table.\n"
                       "_quillmere_cli() {\n"
                       "    local cur=\"${COMP_WORDS[COMP_CWORD]}\"\n"
                       "    local position=\"$COMP_CWORD\"\n"),
        QStringLiteral("COMP_WORDS"), 1,
        QStringLiteral("    COMPREPLY=($(compgen -W \"$opts $global\" -- \"$cur\"))\n"
                       "}\n"
                       "complete -F _quillmere_cli quillmere-cli\n"));
}

// CURRENT counts the program as 1, hence the subtraction. zsh does not split unquoted variables,
// so ${=opts} asks for it; otherwise the whole list would be one candidate. The #compdef line must
// stay first for compinit to find it. When the file is autoloaded its body runs as the first
// completion call and has to call the function itself; when it is sourced, compdef registers the
// function instead.
QString zshScript(const QList<Command>& commands) {
    return posixFunction(
        commands,
        QStringLiteral("#compdef quillmere-cli\n"
                       "# zsh completion for quillmere-cli; generated from its command table.\n"
                       "_quillmere_cli() {\n"
                       "    local position=$(( CURRENT - 1 ))\n"),
        QStringLiteral("words"), 2,
        QStringLiteral("    compadd -- ${=opts} ${=global}\n"
                       "}\n"
                       "if [[ \"${zsh_eval_context[-1]}\" == loadautofunc ]]; then\n"
                       "    _quillmere_cli \"$@\"\n"
                       "else\n"
                       "    compdef _quillmere_cli quillmere-cli\n"
                       "fi\n"));
}

// Two helpers serve as conditions for the rules that follow. __quillmere_cli_using drops the
// program name and checks that the typed words begin with its arguments; __quillmere_cli_at
// compares the number of finished words, program included, so 1 means the first command word is
// being typed and 2 the second. The final -f turns off file names as candidates.
QString fishScript(const QList<Command>& commands) {
    QString text = QStringLiteral(
        "# fish completion for quillmere-cli; generated from its command table.\n"
        "function __quillmere_cli_using\n"
        "    set -l typed (commandline -opc)\n"
        "    set -e typed[1]\n"
        "    test (count $typed) -ge (count $argv); or return 1\n"
        "    for i in (seq (count $argv))\n"
        "        test \"$typed[$i]\" = \"$argv[$i]\"; or return 1\n"
        "    end\n"
        "end\n"
        "function __quillmere_cli_at\n"
        "    test (count (commandline -opc)) -eq $argv[1]\n"
        "end\n"
        "complete -c quillmere-cli -f\n");
    for (const Option& option : globalOptions()) {
        // -r tells fish that the option takes a value; an empty valueName marks a plain flag.
        text += QStringLiteral("complete -c quillmere-cli -l %1%2 -d %3\n")
                    .arg(option.name, option.valueName.isEmpty() ? QString() : QStringLiteral(" -r"),
                         fishQuoted(option.help));
    }
    QStringList families;
    for (const Command& command : commands) {
        const QStringList words = command.name.split(QLatin1Char(' '));
        if (words.size() == 1) {
            text += QStringLiteral("complete -c quillmere-cli -n '__quillmere_cli_at 1' -a %1 -d %2\n")
                        .arg(words.first(), fishQuoted(command.summary));
        } else {
            // The bare family word gets one rule, at its first subcommand, and no description
            // because the table has none for a family.
            if (!families.contains(words.first())) {
                families << words.first();
                text += QStringLiteral("complete -c quillmere-cli -n '__quillmere_cli_at 1' -a %1\n")
                            .arg(words.first());
            }
            // first() and last() cover names of two words; with three, the middle word would be
            // lost.
            text += QStringLiteral(
                        "complete -c quillmere-cli -n '__quillmere_cli_at 2; and __quillmere_cli_using %1' "
                        "-a %2 -d %3\n")
                        .arg(words.first(), words.last(), fishQuoted(command.summary));
        }
        // The name goes unquoted into the condition, so "group list" becomes two arguments to
        // compare. As the check is for a prefix, the options of a command that is also a family
        // are offered after its subcommands too.
        for (const Option& option : command.options) {
            text += QStringLiteral("complete -c quillmere-cli -n '__quillmere_cli_using %1' -l %2%3 -d %4\n")
                        .arg(command.name, option.name,
                             option.valueName.isEmpty() ? QString() : QStringLiteral(" -r"),
                             fishQuoted(option.help));
        }
    }
    return text;
}

// Text as roff shows it: backslashes and hyphens escaped, no line taken for
// a request.
QString roff(QString text) {
    // Backslashes go first, or the ones added for hyphens would be escaped in turn. "data-dir"
    // becomes "data\-dir".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\e")).replace(QLatin1Char('-'), QStringLiteral("\\-"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // A dot or quote at the start of a line would make roff read it as a request. The \& put
        // before it prints nothing and takes no width; it is added after the escaping so that its
        // own backslash survives.
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\''))) {
            line.prepend(QStringLiteral("\\&"));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// .TP takes the next line as the tag and what follows as the indented text, so name and value
// placeholder must share one line. The closing newline lets the next macro start at the beginning
// of a line.
QString optionItem(const Option& option) {
    QString item = QStringLiteral(".TP\n\\fB\\-\\-%1\\fR").arg(roff(option.name));
    if (!option.valueName.isEmpty()) {
        item += QStringLiteral(" \\fI%1\\fR").arg(roff(option.valueName));
    }
    return item + QLatin1Char('\n') + roff(option.help) + QLatin1Char('\n');
}

}  // namespace

// Describes the options for help, scripts and manual page but does not parse them:
// takeGlobalOptions compares against its own literals for --data-dir, --wait and --quiet, so a new
// name must be set in both places. The list is built on each call so that the texts follow the
// current translator.
QList<Option> globalOptions() {
    return {
        {QStringLiteral("data-dir"), QStringLiteral("DIR"),
         QCoreApplication::translate(
             "Cli",
             "the vault folder to use instead of the one kept in the system keyring (also "
             "QUILLMERE_DATA_DIR); it opens with its own master password")},
        {QStringLiteral("wait"), QStringLiteral("SECONDS"),
         QCoreApplication::translate(
             "Cli",
             "how long a change waits while another process changes the vault (default 5); "
             "reading never waits")},
        {QStringLiteral("quiet"),
         {},
         QCoreApplication::translate(
             "Cli",
             "only the requested data on standard output: no confirmations (export prints just "
             "the path)")},
        {QStringLiteral("help"),
         {},
         QCoreApplication::translate("Cli", "the help of the command (also -h), or of the program")},
        {QStringLiteral("version"),
         {},
         QCoreApplication::translate("Cli", "the program's version (also -V)")},
    };
}

// The shell name must match exactly, in lower case. Each known shell gives a non-empty script, so
// an empty result tells the caller that the name is unknown.
QString completionScript(const QString& shell, const QList<Command>& commands) {
    if (shell == QLatin1String("bash")) {
        return bashScript(commands);
    }
    if (shell == QLatin1String("zsh")) {
        return zshScript(commands);
    }
    if (shell == QLatin1String("fish")) {
        return fishScript(commands);
    }
    return {};
}

// The fixed text is already roff, with its hyphens escaped by hand; what comes from the table or
// the caller goes through roff() before it is inserted.
QString manualPage(const QList<Command>& commands, const QString& version) {
    QString text = QStringLiteral(
                       ".TH QUILLMERE\\-CLI 1 \"\" \"quillmere\\-cli %1\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "quillmere\\-cli \\- the Quillmere password manager on the command line\n"
                       ".SH SYNOPSIS\n"
                       ".B quillmere\\-cli\n"
                       "[\\fIGLOBAL OPTIONS\\fR] \\fICOMMAND\\fR [\\fIOPTIONS\\fR] [\\fIARGUMENTS\\fR]\n"
                       ".SH DESCRIPTION\n"
                       "Secrets are read from standard input, one per line, never from arguments: the master "
                       "password first, then any further secret the command needs.\n"
                       "An item is named by its id, its exact title or any unique start of its id.\n"
                       "The JSON shapes are described in docs/cli.md of the source tree.\n"
                       ".SH GLOBAL OPTIONS\n")
                       .arg(roff(version));
    for (const Option& option : globalOptions()) {
        text += optionItem(option);
    }
    text += QStringLiteral(".SH COMMANDS\n");
    for (const Command& command : commands) {
        // Program and command name are escaped together, giving a heading such as "quillmere\-cli
        // group add".
        text += QStringLiteral(".TP\n\\fB%1\\fR").arg(roff(program + QLatin1Char(' ') + command.name));
        if (!command.arguments.isEmpty()) {
            text += QStringLiteral(" \\fI%1\\fR").arg(roff(command.arguments));
        }
        text += QLatin1Char('\n') + roff(command.summary) + QLatin1Char('\n');
        if (!command.options.isEmpty()) {
            // .RS indents the command's options beneath its summary and .RE ends that; they must
            // stay paired or the following commands would drift to the right.
            text += QStringLiteral(".RS\n");
            for (const Option& option : command.options) {
                text += optionItem(option);
            }
            text += QStringLiteral(".RE\n");
        }
    }
    // Written by hand rather than drawn from the table, so a change to exit codes or environment
    // variables has to be repeated here.
    text += QStringLiteral(
        ".SH EXIT STATUS\n"
        "0 success, 1 failure (the reason on standard error), 2 usage error.\n"
        ".SH ENVIRONMENT\n"
        ".TP\n"
        ".B QUILLMERE_DATA_DIR\n"
        "the vault folder, as \\-\\-data\\-dir.\n"
        ".TP\n"
        ".B QUILLMERE_LANG\n"
        "the language of messages and help, zh_CN or en; without it, the language chosen in the settings, "
        "else the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): Chinese for zh, English otherwise.\n");
    return text;
}

}  // namespace qm::cli::commandReference
