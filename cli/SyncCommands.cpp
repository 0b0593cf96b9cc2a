// The sync server: sync configure, sync test, sync upload, sync download.
#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "core/sync/SyncConfigCheck.h"
#include "state/SyncFlows.h"

namespace qm::cli {

namespace {

SyncConfig configFromOptions(const ParsedArgs& args) {
    const QString url = args.value(QStringLiteral("url"));
    if (url.trimmed().isEmpty()) {
        throw UsageError(QStringLiteral("请输入服务器地址 (--url)"));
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
            throw UsageError(QStringLiteral("--auth basic needs --username"));
        }
    } else if (auth == QLatin1String("custom")) {
        config.authType = SyncAuthType::custom;
    } else {
        throw UsageError(QStringLiteral("--auth must be bearer, basic or custom"));
    }
    SyncHeaders headers;
    for (const QString& header : args.values(QStringLiteral("header"))) {
        const int eq = static_cast<int>(header.indexOf(QLatin1Char('=')));
        if (eq <= 0) {
            throw UsageError(QStringLiteral("--header needs NAME=VALUE"));
        }
        headers.append({header.left(eq), header.mid(eq + 1)});
    }
    if (!headers.isEmpty()) {
        config.customHeaders = headers;
    }
    return config;
}

QCoro::Task<int> runConfigure(CommandContext& cli, ParsedArgs args) {
    SyncConfig config = configFromOptions(args);
    co_await cli.unlock();
    if (config.authType == SyncAuthType::bearer && args.flag(QStringLiteral("token-stdin"))) {
        config.token = cli.secret(QStringLiteral("Bearer Token"));
    }
    if (config.authType == SyncAuthType::basic) {
        config.username = args.value(QStringLiteral("username"));
        config.password =
            args.flag(QStringLiteral("password-stdin")) ? cli.secret(QStringLiteral("密码")) : QString();
    }
    // The same checks as the sync settings dialog: nothing unsafe is saved.
    const SyncConfigCheck check = checkSyncConfig(config);
    if (check.error) {
        throw UsageError(*check.error);
    }
    if (check.warning) {
        printErr(*check.warning);
    }
    SettingsNotifier& settings = *cli.registry().read(settingsProvider);
    co_await settings.loadSettings();
    co_await settings.updateSyncConfig(config);
    requireNoError(settings);
    printOut(QStringLiteral("同步设置已保存"));
    co_return 0;
}

// Unlocks and checks that a server is configured.
QCoro::Task<SyncConfig> configured(CommandContext& cli) {
    co_await cli.unlock();
    SyncFlows flows(cli.registry());
    const std::optional<SyncConfig> stored = co_await flows.storedConfig();
    if (!stored) {
        throw Failure(QStringLiteral("未配置同步服务器"));
    }
    co_return *stored;
}

QCoro::Task<int> runTest(CommandContext& cli, ParsedArgs) {
    const SyncConfig config = co_await configured(cli);
    SyncFlows flows(cli.registry());
    const FlowOutcome outcome = co_await flows.testConnection(config);
    co_return report(outcome);
}

QCoro::Task<int> runUpload(CommandContext& cli, ParsedArgs args) {
    co_await configured(cli);
    SyncUploadOptions options;
    if (args.flag(QStringLiteral("custom-password-stdin"))) {
        options.customPassword = cli.secret(QStringLiteral("加密密码"));
    }
    // Replaces the server's document even when another device changed it since.
    options.overwrite = args.flag(QStringLiteral("force"));
    SyncFlows flows(cli.registry());
    const FlowOutcome outcome = co_await flows.upload(options);
    co_return report(outcome);
}

QCoro::Task<int> runDownload(CommandContext& cli, ParsedArgs args) {
    co_await configured(cli);
    SyncFlows flows(cli.registry());
    PasswordPrompt prompt = cli.backupPasswordPrompt(args.flag(QStringLiteral("backup-password-stdin")));
    const FlowOutcome outcome = co_await flows.download(std::move(prompt));
    cli.requireBackupPassword(outcome, QStringLiteral("下载失败: "));
    co_return report(outcome);
}

}  // namespace

QList<Command> syncCommands() {
    return {
        {QStringLiteral("sync configure"),
         {},
         0,
         0,
         QStringLiteral("store the sync server's address and authentication"),
         {{"url", "URL", "the server's sync address (required)"},
          {"auth", "TYPE", "one of: bearer, basic, custom (required)"},
          {"token-stdin", {}, "bearer: read the token from the line after the master password"},
          {"username", "U", "basic: the user name"},
          {"password-stdin", {}, "basic: read the password from the line after the master password"},
          {"header", "NAME=VALUE", "an extra request header", true}},
         &runConfigure},
        {QStringLiteral("sync test"),
         {},
         0,
         0,
         QStringLiteral("check that the server answers"),
         {},
         &runTest},
        {QStringLiteral("sync upload"),
         {},
         0,
         0,
         QStringLiteral("send the vault as an encrypted backup, replacing the server's copy"),
         {{"custom-password-stdin",
           {},
           "seal it with a password read from the line after the master password instead of the master "
           "password"},
          {"force",
           {},
           "replace the server's copy even when another device changed it since the last download"}},
         &runUpload},
        {QStringLiteral("sync download"),
         {},
         0,
         0,
         QStringLiteral("fetch the server's backup and merge it"),
         {{"backup-password-stdin",
           {},
           "read the backup's own password from the line after the master password"}},
         &runDownload},
    };
}

}  // namespace qm::cli
