// Commands that work on the vault as a whole: imports from other apps and
// plain exports for them, the password health report, and the generator
// with its options.
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "core/health/BreachFile.h"
#include "core/health/PasswordHealth.h"
#include "core/import/ForeignExport.h"
#include "core/import/PlainExport.h"
#include "core/security/AuthService.h"
#include "core/security/PasswordGenerator.h"
#include "core/storage/StorageService.h"
#include "state/imports/ForeignImportFlow.h"
#include "state/imports/ForeignImportPlan.h"
#include "state/imports/PlainExportFlow.h"
#include "state/passwords/PasswordEntriesNotifier.h"

namespace qm::cli {

namespace {

// Builds the list from foreignFormat::all(), so a format added there shows up in the help of
// import-from and in its error message without a change here.
QString formatValues() {
    QStringList names;
    for (const ForeignFormat format : foreignFormat::all()) {
        names << foreignFormat::name(format);
    }
    return names.join(QStringLiteral(", "));
}

// The fallback is for an option that was not given. A given value must be a whole int: "12x",
// "1.5" and a number too large for int raise UsageError instead of falling back. Range is not
// checked here; that is left to the code that uses the number.
int intOption(const ParsedArgs& args, const QString& name, int fallback) {
    const auto text = args.optional(name);
    if (!text) {
        return fallback;
    }
    bool ok = false;
    const int value = text->toInt(&ok);
    if (!ok) {
        throw UsageError(
            QCoreApplication::translate("Cli", "--%1 needs a whole number, not \"%2\"").arg(name, *text));
    }
    return value;
}

// Needs no vault, so it does not unlock. --words selects the passphrase branch, which returns
// before the options for single characters are read.
QCoro::Task<int> runGenerate(CommandContext&, ParsedArgs args) {
    try {
        if (args.has(QStringLiteral("words"))) {
            const int words = intOption(args, QStringLiteral("words"), 6);
            const QString separator =
                args.optional(QStringLiteral("separator")).value_or(QStringLiteral(" "));
            printOut(PassphraseGenerator::generate(words, separator));
            // The entropy goes to standard error, so standard output holds just the passphrase and
            // can be piped on. It is shown with one decimal: 77.549 is printed as 77.5.
            printErr(QCoreApplication::translate("ToolCommands", "熵约 %1 位")
                         .arg(PassphraseGenerator::entropyBits(words), 0, 'f', 1));
            co_return 0;
        }
        PasswordOptions options;
        options.length = intOption(args, QStringLiteral("length"), PasswordGenerator::length);
        // The flags are negative and the fields positive, hence the negation: without
        // --no-symbols, symbols is true.
        options.symbols = !args.flag(QStringLiteral("no-symbols"));
        options.digits = !args.flag(QStringLiteral("no-digits"));
        options.excludeSimilar = args.flag(QStringLiteral("exclude-similar"));
        options.everyClass = args.flag(QStringLiteral("every-class"));
        printOut(PasswordGenerator::generate(options));
    } catch (const QmError& error) {
        // An error from the generators comes from the numbers and classes chosen on the command
        // line, so it is reported as wrong usage (exit code 2) and not as a failure (1).
        throw UsageError(error.message());
    }
    co_return 0;
}

// The file is read and parsed before the unlock, so a wrong path or an unknown format ends the
// command before the master password is asked for. The plan is then made against what the vault
// already holds, and either previewed or stored.
QCoro::Task<int> runImportFrom(CommandContext& cli, ParsedArgs args) {
    const QString path = args.positional().value(0);
    // Left empty without --format; readForeignExport then has to recognise the format from the
    // file.
    std::optional<ForeignFormat> format;
    if (const auto name = args.optional(QStringLiteral("format"))) {
        format = foreignFormat::fromName(*name);
        if (!format) {
            throw UsageError(QCoreApplication::translate("Cli", "unknown --format \"%1\" (one of: %2)")
                                 .arg(*name, formatValues()));
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Failure(QCoreApplication::translate("ToolCommands", "无法读取文件: ") + file.errorString());
    }
    ForeignExport source;
    try {
        source = readForeignExport(file, format);
    } catch (const QmError& error) {
        throw Failure(QCoreApplication::translate("ToolCommands", "导入失败: ") + error.message());
    }
    co_await cli.unlock();
    const std::vector<PasswordEntry> entries = co_await cli.storage().getPasswordEntries();
    const std::vector<TotpEntry> totp = co_await cli.storage().getTotpEntries();
    const std::vector<PasswordGroup> groups = co_await cli.allGroups();
    // The plan takes over the parsed export, so source must not be used afterwards. The key can be
    // dereferenced because unlock has finished by this point.
    ForeignImportPlan plan =
        planForeignImport(std::move(source), entries, groups, totp, *cli.auth().masterKey());
    // Each item that will not come in, by name and reason (never a secret).
    for (const QString& line : plan.problemLines()) {
        printErr(terminalText(line));
    }
    if (args.flag(QStringLiteral("dry-run"))) {
        for (const QString& line : plan.previewLines()) {
            printOut(terminalText(line).replace(QStringLiteral("\\t"), QStringLiteral("\t")));
        }
        printOut(QCoreApplication::translate("ToolCommands", "预览（未保存任何内容）：") +
                 plan.previewSummary());
        // Leaves before the flow is created, so neither the safety backup nor the store runs.
        // Problems listed above do not change the exit code of a preview.
        co_return 0;
    }
    // The window's flow: a safety backup of the vault first, then the store.
    ForeignImportFlow flow(cli.registry());
    QCoro::Task<FlowOutcome> storing = flow.apply(std::move(plan));
    const FlowOutcome outcome = co_await storing;
    // Anything that did not come in is a failure: its summary goes to standard error.
    if (!outcome.done() || !outcome.notice || outcome.notice->tone != FlowNotice::Tone::success) {
        throw Failure(outcome.notice ? outcome.notice->text
                                     : QCoreApplication::translate("ToolCommands", "导入失败"));
    }
    // The notice can be dereferenced here, since the test above raised a Failure when there was
    // none.
    printNotice(outcome.notice->text);
    co_return 0;
}

QCoro::Task<int> runExportTo(CommandContext& cli, ParsedArgs args) {
    const QString path = args.positional().value(0);
    const QString name = args.optional(QStringLiteral("format")).value_or(QString());
    const std::optional<ForeignFormat> format = foreignFormat::fromName(name);
    // Knowing a format is not enough: foreignFormat also names formats that can be imported but
    // not written. The accepted names are spelled out in this message and in the option's help, so
    // a new writable format needs both changed.
    if (!format || !canWritePlainExport(*format)) {
        throw UsageError(
            QCoreApplication::translate("Cli", "--format must be keepassxc-csv or bitwarden-json"));
    }
    // The master password is asked for again here, as for every vault command.
    co_await cli.unlock();
    // This copy belongs to the command and is moved into the export below, so the export does not
    // depend on the key that AuthService holds while it is suspended. After the move key must not
    // be used.
    std::optional<SecureBytes> key = cli.auth().masterKeyCopy();
    if (!key) {
        throw Failure(QCoreApplication::translate("ToolCommands", "请先解锁 Quillmere"));
    }
    // The warning is printed before the export starts and goes to standard error, so standard
    // output carries just the text that the export returns.
    printErr(plainExportWarning());
    QString written;
    try {
        QCoro::Task<QString> writing = exportForOtherApp(cli.storage(), std::move(*key), path, *format);
        written = co_await writing;
    } catch (const QmError& error) {
        throw Failure(QCoreApplication::translate("ToolCommands", "导出失败: ") + error.message());
    }
    printOut(written);
    co_return 0;
}

QCoro::Task<int> runHealth(CommandContext& cli, ParsedArgs args) {
    // Stays null without --breach-file, and checkEntries is then given a null pointer in place of
    // a list. A list that cannot be opened is reported before the unlock.
    std::unique_ptr<BreachFile> breaches;
    if (const auto path = args.optional(QStringLiteral("breach-file"))) {
        try {
            breaches = std::make_unique<BreachFile>(*path);
        } catch (const QmError& error) {
            throw Failure(error.message());
        }
    }
    co_await cli.unlock();
    const std::vector<PasswordEntry> entries = co_await cli.storage().getPasswordEntries();
    const auto& key = cli.auth().masterKey();
    const auto report =
        passwordHealth::checkEntries(entries, *key, QDateTime::currentDateTime(), breaches.get());
    if (args.flag(QStringLiteral("json"))) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const HealthFinding& finding : report) {
            list.push_back(finding.toJson());
        }
        printOut(QString::fromStdString(list.dump()));
        // JSON output ends here, without the closing notice. With no findings it is still a valid
        // empty array, "[]".
        co_return 0;
    }
    for (const HealthFinding& finding : report) {
        // One line per finding with three columns divided by tabs: id, title, and the reasons
        // joined into one text.
        printOut(finding.id + QLatin1Char('\t') + terminalText(finding.title) + QLatin1Char('\t') +
                 finding.descriptions().join(QCoreApplication::translate("ToolCommands", "；")));
    }
    // Findings against the whole vault: 3 findings among 40 entries read "3 / 40".
    printNotice(QCoreApplication::translate("ToolCommands", "需要注意的项目：%1 / %2")
                    .arg(report.size())
                    .arg(entries.size()));
    co_return 0;
}

// The id is taken by value because this is a coroutine: the copy lives in its frame across the
// suspensions, where a reference to a caller's temporary might not. The context is a reference and
// must outlive the task.
QCoro::Task<int> setIgnored(CommandContext& cli, QString id, bool ignored) {
    co_await cli.unlock();
    const PasswordEntry entry = co_await cli.findEntry(id);
    // The loaded entry is left as it is; withIgnored returns the changed one, and that is what
    // gets saved.
    const PasswordEntry changed = passwordHealth::withIgnored(entry, ignored);
    QCoro::Task<> saving = cli.entries().updateEntry(changed);
    co_await saving;
    // Names the id of the entry that was found, not the text that was typed.
    printNotice((ignored ? QCoreApplication::translate("ToolCommands", "已忽略: ")
                         : QCoreApplication::translate("ToolCommands", "已取消忽略: ")) +
                entry.id);
    co_return 0;
}

// This command and its opposite share setIgnored and differ in the flag alone, so a change to how
// the mark is stored belongs there.
QCoro::Task<int> runHealthIgnore(CommandContext& cli, ParsedArgs args) {
    const int code = co_await setIgnored(cli, args.positional().value(0), true);
    co_return code;
}

QCoro::Task<int> runHealthUnignore(CommandContext& cli, ParsedArgs args) {
    const int code = co_await setIgnored(cli, args.positional().value(0), false);
    co_return code;
}

}  // namespace

// "health" is a command of its own and also the first word of two others; findCommand picks the
// longest name, so "health ignore ID" does not run the report with two extra words. The help of
// --length states 16 as text, while runGenerate takes its default from PasswordGenerator::length,
// so the two must be changed together. The same holds for the space named as the default
// separator.
QList<Command> toolCommands() {
    return {
        {QStringLiteral("generate"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli", "print a new random password, or a passphrase with --words"),
         {{"length", "N", QCoreApplication::translate("Cli", "number of characters (default 16)")},
          {"no-symbols", {}, QCoreApplication::translate("Cli", "no symbols")},
          {"no-digits", {}, QCoreApplication::translate("Cli", "no digits")},
          {"exclude-similar", {}, QCoreApplication::translate("Cli", "leave out I, l, 1, O and 0")},
          {"every-class",
           {},
           QCoreApplication::translate("Cli", "at least one character of every chosen class")},
          {"words", "N",
           QCoreApplication::translate(
               "Cli", "a passphrase of N words from the EFF long list (its entropy on standard error)")},
          {"separator", "S",
           QCoreApplication::translate("Cli", "between the words of a passphrase (default a space)")}},
         &runGenerate},
        {QStringLiteral("import-from"),
         QStringLiteral("FILE"),
         1,
         1,
         QCoreApplication::translate("Cli", "import another app's unencrypted export"),
         {{"format", "FORMAT",
           QCoreApplication::translate("Cli", "one of: %1 (default: recognised from the file)")
               .arg(formatValues())},
          {"dry-run", {}, QCoreApplication::translate("Cli", "print what would be added and store nothing")}},
         &runImportFrom},
        {QStringLiteral("export-to"),
         QStringLiteral("FILE"),
         1,
         1,
         QCoreApplication::translate(
             "Cli", "write every item unencrypted for another password manager (a new file, 0600)"),
         {{"format", "FORMAT", QCoreApplication::translate("Cli", "keepassxc-csv or bitwarden-json")}},
         &runExportTo},
        {QStringLiteral("health"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli", "list items whose password is weak, reused, old or breached"),
         {{"json", {}, QCoreApplication::translate("Cli", "print a JSON array")},
          {"breach-file", "PATH",
           QCoreApplication::translate("Cli", "a breached-password list (SHA-1, ordered by hash)")}},
         &runHealth},
        {QStringLiteral("health ignore"),
         QStringLiteral("ID"),
         1,
         1,
         QCoreApplication::translate("Cli", "leave an item out of the health report"),
         {},
         &runHealthIgnore},
        {QStringLiteral("health unignore"),
         QStringLiteral("ID"),
         1,
         1,
         QCoreApplication::translate("Cli", "take an item back into the health report"),
         {},
         &runHealthUnignore},
    };
}

}  // namespace qm::cli
