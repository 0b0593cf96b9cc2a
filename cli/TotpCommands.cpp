// Authenticator entries: totp add, totp list, totp code, totp rm.
#include <QCoreApplication>

#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "core/storage/StorageService.h"
#include "core/totp/OtpMigrationLink.h"
#include "core/totp/TotpService.h"

namespace qm::cli {

namespace {

// Built when asked for: the translation is installed after static start-up.
QString secretsStayOffTheCommandLine() {
    // The text ends in "; " because runAdd and runCode each append their own advice on where the
    // secret goes instead, so the two parts print as one message.
    return QCoreApplication::translate(
        "Cli", "secrets are not taken from arguments, where any user's process list shows them; ");
}

// The secret on input, refused with the reason when no entry could use it
// (a key that decodes to nothing would still give codes, all of them wrong).
QString acceptableSecret(CommandContext& cli) {
    // The secret is taken from input once; a rejected one throws at once, with no second prompt.
    // runAdd and codeForSecret both pass through here, so the same rule holds for a stored entry
    // and for a one-off code.
    const QString secret = cli.secret(QCoreApplication::translate("TotpCommands", "密钥"));
    if (!TotpService::isAcceptableSecret(secret)) {
        throw UsageError(QCoreApplication::translate(
            "TotpCommands",
            "无效的密钥: the secret must be Base32 (letters A-Z, digits 2-7; spaces "
            "and \"=\" are ignored) and not empty"));
    }
    // Returned as typed: spaces and "=" are still in it, so whatever receives it has to ignore
    // them as the check did.
    return secret;
}

// Ids of the stored entries, read afresh from storage on each call. runAdd calls it before and
// after a change and compares the two lists, so it must not hand back a remembered result.
QCoro::Task<QStringList> totpIds(CommandContext& cli) {
    QStringList ids;
    for (const TotpEntry& entry : co_await cli.storage().getTotpEntries()) {
        ids << entry.id;
    }
    co_return ids;
}

// Finds the new ids by comparison, since neither addFromUri nor addManual returns one: with a, b
// stored before and a, b, c after, it prints c. The arguments come by value because a coroutine
// keeps its own copy across each co_await; cli is a reference and has to outlive the task.
QCoro::Task<int> runAdd(CommandContext& cli, ParsedArgs args) {
    // The usage checks come before unlock, so a wrong call fails without reading the master
    // password or the secret from input.
    if (!args.positional().isEmpty()) {
        throw UsageError(secretsStayOffTheCommandLine() +
                         QCoreApplication::translate(
                             "Cli",
                             "give the otpauth link on the line after the master password: "
                             "printf '%s\\n%s\\n' \"$MASTER\" \"$LINK\" | quillmere-cli totp add"));
    }
    // Either option alone selects manual mode, so that half a pair is refused below and not
    // mistaken for a request to read a link.
    const bool manual = args.has(QStringLiteral("issuer")) || args.has(QStringLiteral("account"));
    if (manual && (!args.has(QStringLiteral("issuer")) || !args.has(QStringLiteral("account")))) {
        throw UsageError(QCoreApplication::translate(
            "Cli", "totp add needs both --issuer and --account, or neither (link on input)"));
    }
    // Unlocking has to come first: the master password is the first input line, and the link or
    // secret is the one after it. Reading them the other way round would swap the two.
    co_await cli.unlock();
    // Taken after unlocking and before any change. Moved below the add, it would already hold the
    // new id and nothing would be printed.
    const QStringList before = co_await totpIds(cli);
    TotpEntriesNotifier& totp = cli.totpEntries();
    if (!manual) {
        const QString link = cli.secret(QCoreApplication::translate("TotpCommands", "otpauth 链接"));
        // Tested before addFromUri because an export can carry several accounts and needs the
        // import call, while the other path takes a single entry.
        if (OtpMigrationLink::isMigrationLink(link)) {
            // An authenticator app's export: every account it carries, one summary line.
            QCoro::Task<MigrationImportResult> importing = totp.importMigration(link);
            const MigrationImportResult result = co_await importing;
            // The summary goes to the error stream and the ids to standard output, so a script can
            // read the ids alone. An import that adds nothing prints no id and still returns 0.
            printErr(result.summaryText());
            for (const QString& id : co_await totpIds(cli)) {
                if (!before.contains(id)) {
                    printOut(id);
                }
            }
            co_return 0;
        }
        QCoro::Task<bool> adding = totp.addFromUri(link);
        const bool added = co_await adding;
        // A refused link ends in a Failure here, so the listing below runs after a successful add.
        if (!added) {
            throw Failure(QCoreApplication::translate("TotpCommands", "无效的 otpauth 链接"));
        }
    } else {
        const QString secret = acceptableSecret(cli);
        const QString issuer = args.value(QStringLiteral("issuer"));
        const QString account = args.value(QStringLiteral("account"));
        // The first argument is the entry's display name: the issuer, or the account when the
        // issuer is an empty string. Issuer "" with account "bob" is therefore named "bob" and
        // keeps its empty issuer.
        QCoro::Task<> adding = totp.addManual(issuer.isEmpty() ? account : issuer, issuer, account, secret);
        co_await adding;
    }
    for (const QString& id : co_await totpIds(cli)) {
        if (!before.contains(id)) {
            printOut(id);
        }
    }
    co_return 0;
}

// Prints the entries without their secrets, as JSON or as text lines. Both forms cover unreadable
// entries too, and the exit code comes from reportUnreadable once the whole listing is out.
QCoro::Task<int> runList(CommandContext& cli, ParsedArgs args) {
    co_await cli.unlock();
    const std::vector<TotpEntry> entries = co_await cli.storage().getTotpEntries();
    if (args.flag(QStringLiteral("json"))) {
        // Starts as an explicit array, so a vault without entries prints [] and not null. The
        // ordered type keeps the fields in the order written here.
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const TotpEntry& entry : entries) {
            nlohmann::ordered_json item = {{"id", entry.id.toStdString()},
                                           {"name", entry.name.toStdString()},
                                           {"issuer", entry.issuer.toStdString()},
                                           {"account", entry.account.toStdString()},
                                           {"digits", entry.digits},
                                           {"period", entry.period},
                                           {"algorithm", entry.algorithm.toStdString()}};
            // The field appears on damaged entries alone; a reader of the JSON must take its
            // absence as false.
            if (entry.unreadable) {
                item["unreadable"] = true;
            }
            list.push_back(std::move(item));
        }
        printOut(QString::fromStdString(list.dump()));
    } else {
        for (const TotpEntry& entry : entries) {
            // Name and account are free text and go through terminalText before they reach the
            // terminal. The JSON branch leaves them as stored, since JSON does its own escaping.
            printOut(listingLine(QStringLiteral("%1  %2  %3")
                                     .arg(entry.id, terminalText(entry.name), terminalText(entry.account)),
                                 entry));
        }
    }
    co_return reportUnreadable(unreadableRecords::count(entries), unreadableRecords::totpEntries());
}

// Absent and malformed are kept apart: a missing option gives the fallback, while "6.5", "abc" or
// a number too large for int throws. The range is left to the caller, so -3 passes here.
int intOption(const ParsedArgs& args, const QString& name, int fallback) {
    if (!args.has(name)) {
        return fallback;
    }
    bool ok = false;
    const int value = args.value(name).toInt(&ok);
    if (!ok) {
        throw UsageError(QCoreApplication::translate("Cli", "--%1 needs a whole number").arg(name));
    }
    return value;
}

// A code for a secret read from input: no vault involved.
int codeForSecret(CommandContext& cli, const ParsedArgs& args) {
    // Every option is checked before the secret is read, so a bad one is reported without waiting
    // for input.
    const int digits = intOption(args, QStringLiteral("digits"), 6);
    const int period = intOption(args, QStringLiteral("period"), 30);
    if (!TotpService::isUsable(digits, period)) {
        throw UsageError(
            QCoreApplication::translate("Cli", "--digits must be 1 to 10 and --period at least 1"));
    }
    const QString algorithm = args.optional(QStringLiteral("algorithm")).value_or(QStringLiteral("SHA1"));
    if (!TotpService::isSupportedAlgorithm(algorithm)) {
        throw UsageError(
            QCoreApplication::translate("Cli", "--algorithm must be SHA1, SHA256 or SHA512, not \"%1\"")
                .arg(terminalText(algorithm)));
    }
    // Stays empty when --time is not given. A plain number could not tell "now" from the valid
    // moment 0.
    std::optional<qint64> time;
    if (args.has(QStringLiteral("time"))) {
        bool ok = false;
        time = args.value(QStringLiteral("time")).toLongLong(&ok);
        // A negative number parses well, so it needs its own test: -1 is refused, 0 is accepted.
        if (!ok || *time < 0) {
            throw UsageError(QCoreApplication::translate("Cli", "--time needs seconds since 1970"));
        }
    }
    const QString secret = acceptableSecret(cli);
    // The condition asks whether a time was given, not whether it is nonzero, so --time 0 gives
    // the code for second 0 and not the current one. With period 30, times 30 to 59 share step 1
    // and thus one code; 60 begins step 2.
    printOut(time ? TotpService::generateTotpCodeAt(secret, digits, period, algorithm, *time)
                  : TotpService::generateTotpCode(secret, digits, period, algorithm));
    return 0;
}

// Two modes share this command: a secret from input, answered without unlocking, and a stored
// entry, which needs the vault. The order of the checks decides which message a mixed call gets.
QCoro::Task<int> runCode(CommandContext& cli, ParsedArgs args) {
    if (args.has(QStringLiteral("secret"))) {
        throw UsageError(secretsStayOffTheCommandLine() +
                         QCoreApplication::translate(
                             "Cli", "use --secret-stdin and give the secret on the first input line"));
    }
    // This branch returns before unlock, so the first input line is the secret and no master
    // password is expected.
    if (args.flag(QStringLiteral("secret-stdin"))) {
        if (!args.positional().isEmpty()) {
            throw UsageError(
                QCoreApplication::translate("Cli", "totp code takes an ID or --secret-stdin, not both"));
        }
        co_return codeForSecret(cli, args);
    }
    if (args.positional().isEmpty()) {
        throw UsageError(QCoreApplication::translate("Cli", "totp code needs an ID or --secret-stdin"));
    }
    // A stored entry brings its own digits, period and algorithm, and its code is for the present
    // moment. These options would have no effect on it, so they are refused and not silently
    // dropped.
    for (const char* vaultless : {"time", "digits", "period", "algorithm"}) {
        if (args.has(QString::fromLatin1(vaultless))) {
            throw UsageError(QCoreApplication::translate("Cli", "--%1 goes with --secret-stdin")
                                 .arg(QString::fromLatin1(vaultless)));
        }
    }
    co_await cli.unlock();
    const TotpEntry entry = co_await cli.findTotpEntry(args.positional().value(0));
    // Must stay ahead of generateCode: a damaged entry has to stop here, before a code is worked
    // out from it.
    requireReadable(entry);
    printOut(TotpService::generateCode(entry));
    co_return 0;
}

// Unlike runCode this does not ask for a readable entry, so a damaged one can still be removed.
// The deletion uses the id of the entry found, not the text typed, which may be a name or the
// start of an id.
QCoro::Task<int> runRemove(CommandContext& cli, ParsedArgs args) {
    co_await cli.unlock();
    const TotpEntry entry = co_await cli.findTotpEntry(args.positional().value(0));
    TotpEntriesNotifier& totp = cli.totpEntries();
    const bool pastBin = args.flag(QStringLiteral("forever"));
    // Just one of the two calls is made, as the conditional evaluates a single branch. The notice
    // below tests the same flag, so it names what was really done.
    QCoro::Task<> deleting = pastBin ? totp.deleteEntryForever(entry.id) : totp.deleteEntry(entry.id);
    co_await deleting;
    printNotice(pastBin ? QCoreApplication::translate("TotpCommands", "已永久删除")
                        : QCoreApplication::translate("TotpCommands", "已移到回收站"));
    co_return 0;
}

}  // namespace

// The help text and handler of each command. The two numbers are the least and most operands.
// "totp add" admits one although its usage shows none, and "totp code" lists --secret, so that
// runAdd and runCode can refuse them with an explanation.
QList<Command> totpCommands() {
    const QString id =
        QCoreApplication::translate("Cli", "ID may be the id, the exact name or any unique start of the id");
    return {
        {QStringLiteral("totp add"),
         {},
         0,
         1,
         QCoreApplication::translate(
             "Cli",
             "add an authenticator entry; prints its id. Without --issuer/--account the otpauth link "
             "is the line after the master password; with them, the Base32 secret is"),
         {{"issuer", "I", QCoreApplication::translate("Cli", "issuer (with --account)")},
          {"account", "A", QCoreApplication::translate("Cli", "account (with --issuer)")}},
         &runAdd},
        {QStringLiteral("totp list"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli", "list authenticator entries"),
         {{"json", {}, QCoreApplication::translate("Cli", "print a JSON array")}},
         &runList},
        {QStringLiteral("totp code"),
         QStringLiteral("[ID]"),
         0,
         1,
         QCoreApplication::translate("Cli", "the current code of an entry (") + id +
             QCoreApplication::translate(
                 "Cli", "), or with --secret-stdin of a secret read from the first input line (no vault)"),
         {{"secret-stdin",
           {},
           QCoreApplication::translate("Cli", "read a Base32 secret from the first input line")},
          {"time", "UNIX_SECONDS",
           QCoreApplication::translate("Cli", "with --secret-stdin: the moment (default now)")},
          {"digits", "N", QCoreApplication::translate("Cli", "with --secret-stdin: 1 to 10 (default 6)")},
          {"period", "P",
           QCoreApplication::translate("Cli", "with --secret-stdin: seconds, at least 1 (default 30)")},
          {"algorithm", "A",
           QCoreApplication::translate("Cli",
                                       "with --secret-stdin: one of SHA1, SHA256, SHA512 (default SHA1)")},
          {"secret", "S",
           QCoreApplication::translate("Cli",
                                       "removed (it would show in the process list): use --secret-stdin")}},
         &runCode},
        {QStringLiteral("totp rm"),
         QStringLiteral("ID"),
         1,
         1,
         QCoreApplication::translate("Cli",
                                     "move an entry to the recycle bin (trash restore puts it back); ") +
             id,
         {{"forever", {}, QCoreApplication::translate("Cli", "delete it for good, past the recycle bin")}},
         &runRemove},
    };
}

}  // namespace qm::cli
