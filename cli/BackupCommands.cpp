// Backup files: export, import.
#include <QCoreApplication>
#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "state/backup/BackupFlows.h"

namespace qm::cli {

namespace {

// Unlocks, runs the export flow, then prints the report and the path of the backup. Errors travel
// as exceptions to Cli, which turns them into exit code 1 or 2.
QCoro::Task<int> runExport(CommandContext& cli, ParsedArgs args) {
    const std::optional<QString> out = args.optional(QStringLiteral("out"));
    const bool force = args.flag(QStringLiteral("force"));
    // Tested before the unlock, so a wrong combination of options ends with a usage error without
    // opening the vault.
    if (force && !out) {
        throw UsageError(QCoreApplication::translate("Cli", "--force goes with --out"));
    }
    co_await cli.unlock();
    BackupFlows flows(cli.registry());
    QCoro::Task<FlowOutcome> exporting = flows.exportBackup(out, force);
    const FlowOutcome outcome = co_await exporting;
    report(outcome);
    printOut(outcome.path);
    co_return 0;
}

QCoro::Task<int> runImport(CommandContext& cli, ParsedArgs args) {
    const QString path = args.positional().value(0);
    // Comes before the backup prompt is made: with --backup-password-stdin, the master password is
    // on the first input line and the backup's own password on the next.
    co_await cli.unlock();
    BackupFlows flows(cli.registry());
    PasswordPrompt prompt = cli.backupPasswordPrompt(args.flag(QStringLiteral("backup-password-stdin")));
    const FlowOutcome outcome = co_await flows.importFile(path, std::move(prompt));
    cli.requireBackupPassword(outcome, QCoreApplication::translate("BackupCommands", "导入失败: "));
    // The exit code comes from report, which is how a partial import can end with 1.
    co_return report(outcome);
}

}  // namespace

// Describes the commands for lookup, help and option parsing. The option names are repeated as
// plain strings in runExport and runImport, so a rename must be made in both places.
QList<Command> backupCommands() {
    return {
        {QStringLiteral("export"),
         {},
         0,
         0,
         QCoreApplication::translate(
             "Cli", "write an encrypted backup (under the master password); prints its path"),
         {{"out", "PATH",
           QCoreApplication::translate(
               "Cli",
               "also copy it to this file or folder (never inside the data directory; an existing file is "
               "refused)")},
          {"force", {}, QCoreApplication::translate("Cli", "with --out: replace an existing file")}},
         &runExport},
        {QStringLiteral("import"),
         QStringLiteral("PATH"),
         1,
         1,
         QCoreApplication::translate("Cli", "merge a backup file into the vault (a partial import exits 1)"),
         {{"backup-password-stdin",
           {},
           QCoreApplication::translate(
               "Cli",
               "read the backup's own password (made elsewhere) from the line after the master password")}},
         &runImport},
    };
}

}  // namespace qm::cli
