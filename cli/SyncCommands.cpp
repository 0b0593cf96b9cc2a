// The sync server: sync configure, sync test, sync upload, sync download.
#include <QCoreApplication>
#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "core/sync/SyncConfigCheck.h"
#include "state/sync/SyncFlows.h"

namespace qm::cli {

namespace {

// Built when asked for: the translation is installed after static start-up.
QString headerValuesFromInput() {
    return QCoreApplication::translate(
        "Cli",
        "secrets are not taken from arguments: give each header's value with --header-value-stdin, one per "
        "line after the master password (and the token or password), in the order of the --header options");
}

// Builds the part of the configuration that arguments may hold and refuses bad combinations. It
// reads no secret, so its callers run it before the unlock and a mistyped option fails without a
// password being asked for. Token, password and header values stay unset until completeServer
// fills them in.
SyncConfig configFromOptions(const ParsedArgs& args) {
    const QString url = args.value(QStringLiteral("url"));
    // Trimming is for this test alone: a URL of blanks is refused, while an accepted one is kept
    // as it was given.
    if (url.trimmed().isEmpty()) {
        throw UsageError(QCoreApplication::translate("SyncCommands", "请输入服务器地址 (--url)"));
    }
    const QString auth = args.value(QStringLiteral("auth"));
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = url;
    if (auth == QLatin1String("bearer")) {
        config.authType = SyncAuthType::bearer;
    } else if (auth == QLatin1String("basic")) {
        config.authType = SyncAuthType::basic;
        if (!args.has(QStringLiteral("username"))) {
            throw UsageError(QCoreApplication::translate("Cli", "--auth basic needs --username"));
        }
    } else if (auth == QLatin1String("custom")) {
        config.authType = SyncAuthType::custom;
    } else {
        throw UsageError(QCoreApplication::translate("Cli", "--auth must be bearer, basic or custom"));
    }
    // Names only: a value is a secret, and the argument list shows in any
    // user's process list and in the shell's history.
    SyncHeaders headers;
    for (const QString& name : args.values(QStringLiteral("header"))) {
        // The equals sign catches the "NAME=value" form. The message does not repeat the argument,
        // since it may hold a secret.
        if (name.isEmpty() || name.contains(QLatin1Char('='))) {
            throw UsageError(QCoreApplication::translate("Cli", "--header takes only the NAME; ") +
                             headerValuesFromInput());
        }
        // The empty value keeps a place for the line that completeServer reads later; the order of
        // this list is the order of those lines.
        headers.append({name, QString()});
    }
    // The two sides are equal in exactly the wrong cases: no header but the flag given (true ==
    // true), or headers without the flag (false == false). One --header with the flag gives false
    // == true and passes.
    if (headers.isEmpty() == args.flag(QStringLiteral("header-value-stdin"))) {
        throw UsageError(
            QCoreApplication::translate("Cli", "--header NAME and --header-value-stdin go together; ") +
            headerValuesFromInput());
    }
    // Without headers customHeaders stays unset, and completeServer then reads no header lines.
    if (!headers.isEmpty()) {
        config.customHeaders = headers;
    }
    return config;
}

// The secrets of a server given on the command line, from the lines after
// the master password, then the checks of the sync settings dialog.
void completeServer(CommandContext& cli, const ParsedArgs& args, SyncConfig& config) {
    // The order of reads here is the input format that the option texts promise: token or password
    // first, then the header values. Changing it would put a secret in the wrong field without an
    // error at this point. Without --token-stdin no line is used up and the token stays unset.
    if (config.authType == SyncAuthType::bearer && args.flag(QStringLiteral("token-stdin"))) {
        config.token = cli.secret(QStringLiteral("Bearer Token"));
    }
    if (config.authType == SyncAuthType::basic) {
        config.username = args.value(QStringLiteral("username"));
        // Without --password-stdin the password is set to an empty string and no input line is
        // used up.
        config.password = args.flag(QStringLiteral("password-stdin"))
                              ? cli.secret(QCoreApplication::translate("SyncCommands", "密码"))
                              : QString();
    }
    if (config.customHeaders) {
        // The binding is by reference, so each value is written into the configuration itself.
        // With two --header options, A then B, the next two lines become the values of A and B.
        for (auto& [name, value] : *config.customHeaders) {
            value = cli.secret(QCoreApplication::translate("SyncCommands", "请求头 %1 的值").arg(name));
        }
    }
    // Nothing unsafe is used or saved.
    const SyncConfigCheck check = checkSyncConfig(config);
    // An error ends the command before the configuration is stored or used. A warning is printed
    // and the command goes on. The check stands after the reads because it needs the finished
    // configuration.
    if (check.error) {
        throw UsageError(*check.error);
    }
    if (check.warning) {
        printErr(*check.warning);
    }
}

// The macro marks the text for the translators and leaves it unchanged. The translation happens at
// the point of use, since these constants are set up before a translator is installed.
const char* const storedSettings = QT_TRANSLATE_NOOP("SyncCommands", "同步设置和凭据");
const char* const serverForOneRun = QT_TRANSLATE_NOOP(
    "SyncCommands",
    "不保存设置也可以同步：在 sync test、sync upload 或 sync download 中用 --url 和 --auth 给出服务器，"
    "令牌或密码写在主密码之后的一行（--token-stdin、--password-stdin）。");

// The steps run from cheap to costly: arguments, unlock, keyring, further secrets, then the store.
// A run that cannot use the keyring stops before it asks for the server's secrets.
QCoro::Task<int> runConfigure(CommandContext& cli, ParsedArgs args) {
    SyncConfig config = configFromOptions(args);
    co_await cli.unlock();
    co_await cli.requireKeyring(QCoreApplication::translate("SyncCommands", storedSettings),
                                QCoreApplication::translate("SyncCommands", serverForOneRun));
    completeServer(cli, args, config);
    SettingsNotifier& settings = *cli.registry().read(settingsProvider);
    // The settings are loaded before the change, so the update works on the notifier's loaded
    // state.
    co_await settings.loadSettings();
    co_await settings.updateSyncConfig(config);
    // The notifier keeps its error instead of raising it here, so it has to be asked before the
    // success notice is printed.
    requireNoError(settings);
    printNotice(QCoreApplication::translate("SyncCommands", "同步设置已保存"));
    co_return 0;
}

// Unlocks; the server given with --url for this run (nothing is read from or
// written to the keyring), else the stored one.
QCoro::Task<std::optional<SyncConfig>> serverForThisRun(CommandContext& cli, ParsedArgs args) {
    // An empty result means that the caller should use the stored server. Both branches unlock, so
    // callers must not do it again.
    if (!args.has(QStringLiteral("url"))) {
        for (const char* option : {"auth", "token-stdin", "username", "password-stdin", "header"}) {
            // The options in this list describe a server given by --url. With the stored server
            // they would have no effect, so they are refused, before the master password is asked
            // for.
            if (args.has(QString::fromLatin1(option))) {
                throw UsageError(QCoreApplication::translate("Cli", "--%1 goes with --url")
                                     .arg(QString::fromLatin1(option)));
            }
        }
        co_await cli.unlock();
        co_return std::nullopt;
    }
    SyncConfig config = configFromOptions(args);
    co_await cli.unlock();
    completeServer(cli, args, config);
    co_return config;
}

// The stored server; fails when there is none.
QCoro::Task<SyncConfig> configured(CommandContext& cli) {
    // Expects an unlocked vault. The keyring is required first, so that a missing keyring is
    // reported as such, with the hint about --url, and not as a server that was not configured.
    co_await cli.requireKeyring(QCoreApplication::translate("SyncCommands", storedSettings),
                                QCoreApplication::translate("SyncCommands", serverForOneRun));
    SyncFlows flows(cli.registry());
    const std::optional<SyncConfig> stored = co_await flows.storedConfig();
    if (!stored) {
        throw Failure(QCoreApplication::translate("SyncCommands", "未配置同步服务器"));
    }
    co_return *stored;
}

QCoro::Task<int> runTest(CommandContext& cli, ParsedArgs args) {
    QCoro::Task<std::optional<SyncConfig>> choosing = serverForThisRun(cli, args);
    std::optional<SyncConfig> config = co_await choosing;
    // The stored server is looked up just when --url gave none, so a run with --url works without
    // a keyring.
    if (!config) {
        QCoro::Task<SyncConfig> reading = configured(cli);
        config = co_await reading;
    }
    SyncFlows flows(cli.registry());
    QCoro::Task<FlowOutcome> testing = flows.testConnection(*config);
    const FlowOutcome outcome = co_await testing;
    co_return report(outcome);
}

QCoro::Task<int> runUpload(CommandContext& cli, ParsedArgs args) {
    SyncUploadOptions options;
    QCoro::Task<std::optional<SyncConfig>> choosing = serverForThisRun(cli, args);
    options.server = co_await choosing;
    if (!options.server) {
        // The returned configuration is dropped; the call is here for its failures. A missing
        // keyring or server stops the command before the custom password is read, and
        // options.server stays empty.
        co_await configured(cli);
    }
    if (args.flag(QStringLiteral("custom-password-stdin"))) {
        // Read after the server's secrets, which serverForThisRun has already taken. With a bearer
        // token the input lines are therefore master password, token, custom password.
        options.customPassword = cli.secret(QCoreApplication::translate("SyncCommands", "加密密码"));
    }
    // Replaces the server's document even when another device changed it since.
    options.overwrite = args.flag(QStringLiteral("force"));
    SyncFlows flows(cli.registry());
    const FlowOutcome outcome = co_await flows.upload(options);
    co_return report(outcome);
}

QCoro::Task<int> runDownload(CommandContext& cli, ParsedArgs args) {
    QCoro::Task<std::optional<SyncConfig>> choosing = serverForThisRun(cli, args);
    std::optional<SyncConfig> server = co_await choosing;
    if (!server) {
        // As in runUpload, called for its failures alone; server stays empty and is passed on like
        // that.
        co_await configured(cli);
    }
    SyncFlows flows(cli.registry());
    PasswordPrompt prompt = cli.backupPasswordPrompt(args.flag(QStringLiteral("backup-password-stdin")));
    // Prompt and server are moved into the flow and must not be used after this line.
    QCoro::Task<FlowOutcome> downloading = flows.download(std::move(prompt), std::move(server));
    const FlowOutcome outcome = co_await downloading;
    // Looks at the outcome before the general report, so that it can raise its own failure with
    // the download prefix first.
    cli.requireBackupPassword(outcome, QCoreApplication::translate("SyncCommands", "下载失败: "));
    co_return report(outcome);
}

}  // namespace

// The server's address and authentication: stored by configure, or given to
// test, upload and download for one run.
QList<Option> serverOptions(const QString& url) {
    // An option with an empty value name is a flag. The last field of "header" lets it be
    // repeated, which configFromOptions relies on when it reads the names as a list. The names
    // must match the strings that configFromOptions, completeServer and serverForThisRun look up.
    return {
        {"url", "URL", url},
        {"auth", "TYPE", QCoreApplication::translate("Cli", "one of: bearer, basic, custom (with --url)")},
        {"token-stdin",
         {},
         QCoreApplication::translate("Cli",
                                     "bearer: read the token from the line after the master password")},
        {"username", "U", QCoreApplication::translate("Cli", "basic: the user name")},
        {"password-stdin",
         {},
         QCoreApplication::translate("Cli",
                                     "basic: read the password from the line after the master password")},
        {"header", "NAME",
         QCoreApplication::translate(
             "Cli", "an extra request header (may be repeated); values from --header-value-stdin"),
         true},
        {"header-value-stdin",
         {},
         QCoreApplication::translate("Cli",
                                     "read the --header values, one per line in their order, after the "
                                     "master password (and the token "
                                     "or password)")}};
}

QString oneRunUrl() {
    return QCoreApplication::translate("Cli",
                                       "use this server for this run instead of the stored one (nothing is "
                                       "stored; needs no system keyring)");
}

// The four commands share serverOptions and differ in the text for --url: configure needs it,
// while the others fall back to the stored server. Upload and download append the flags for their
// own passwords, whose lines come after the server's secrets.
QList<Command> syncCommands() {
    return {
        {QStringLiteral("sync configure"),
         {},
         0,
         0,
         QCoreApplication::translate(
             "Cli", "store the sync server's address and authentication (in the system keyring)"),
         serverOptions(QCoreApplication::translate("Cli", "the server's sync address (required)")),
         &runConfigure},
        {QStringLiteral("sync test"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli", "check that the server answers"),
         serverOptions(oneRunUrl()),
         &runTest},
        {QStringLiteral("sync upload"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli",
                                     "send the vault as an encrypted backup, replacing the server's copy"),
         serverOptions(oneRunUrl()) +
             QList<Option>{
                 {"custom-password-stdin",
                  {},
                  QCoreApplication::translate(
                      "Cli",
                      "seal it with a password read from the input line after the master password "
                      "(and the server's secret) instead of the master password")},
                 {"force",
                  {},
                  QCoreApplication::translate(
                      "Cli",
                      "replace the server's copy even when another device changed it since the last "
                      "download")}},
         &runUpload},
        {QStringLiteral("sync download"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli", "fetch the server's backup and merge it"),
         serverOptions(oneRunUrl()) +
             QList<Option>{
                 {"backup-password-stdin",
                  {},
                  QCoreApplication::translate("Cli",
                                              "read the backup's own password from the input line after "
                                              "the master password (and the server's secret)")}},
         &runDownload},
    };
}

}  // namespace qm::cli
