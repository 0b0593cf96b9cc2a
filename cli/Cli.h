#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>

#include <nlohmann/json.hpp>
#include "cli/CliArgs.h"
#include "cli/SecretInput.h"
#include "core/storage/ImportResult.h"
#include "state/AppStartup.h"
#include "state/BackupFlows.h"
#include "state/Providers.h"
#include "state/Registry.h"
#include "state/SettingsNotifier.h"

namespace qm::cli {

// quillmere-cli: parsing, prompting and printing over the program's services.
// Exit codes: 0 success, 1 failure (one line on standard error), 2 usage.
class Cli {
public:
    Cli();
    ~Cli();
    QCoro::Task<int> run(QStringList args);

private:
    QCoro::Task<int> _dispatch(QStringList args);

    // Starts the services on the user's data directory (as the desktop does).
    QCoro::Task<> _start();
    // _start, then the master password from the first input line.
    QCoro::Task<> _unlock();

    QCoro::Task<int> _init(ParsedArgs args);
    QCoro::Task<int> _add(ParsedArgs args);
    QCoro::Task<int> _list(ParsedArgs args);
    QCoro::Task<int> _show(ParsedArgs args);
    QCoro::Task<int> _edit(ParsedArgs args);
    QCoro::Task<int> _remove(ParsedArgs args);
    QCoro::Task<int> _group(QString sub, ParsedArgs args);
    QCoro::Task<int> _generate(ParsedArgs args);
    QCoro::Task<int> _totp(QString sub, ParsedArgs args);
    QCoro::Task<int> _export(ParsedArgs args);
    QCoro::Task<int> _import(ParsedArgs args);
    QCoro::Task<int> _sync(QString sub, ParsedArgs args);
    QCoro::Task<int> _passwd(ParsedArgs args);
    int _boxDump(const ParsedArgs& args);

    QCoro::Task<QString> _groupIdByName(QString name);
    // The backup's own password from input, when the command offers it.
    PasswordPrompt _backupPasswordPrompt(bool passwordOnStdin);
    QCoro::Task<std::optional<QString>> _backupPassword(PasswordCheck check);
    // Raises the reason a flow ended without its backup's password.
    void _requireBackupPassword(const FlowOutcome& outcome, const QString& prefix) const;
    QCoro::Task<std::optional<PasswordEntry>> _findEntry(QString id);
    PasswordEntriesNotifier& _entries();
    PasswordGroupsNotifier& _groups();
    TotpEntriesNotifier& _totpEntries();
    SettingsNotifier& _settings();

    SecretInput _secrets;
    bool _backupPasswordRefused = false;
    AppStartup::Platform _platform;
    AppStartup::Services _services;
    std::unique_ptr<Registry> _registry;
};

void printOut(const QString& text);  // with a line ending
void printErr(const QString& text);

}  // namespace qm::cli
