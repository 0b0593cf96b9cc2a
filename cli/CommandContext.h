#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/SecretInput.h"
#include "core/models/PasswordEntry.h"
#include "core/models/PasswordGroup.h"
#include "core/models/TotpEntry.h"
#include "state/backup/BackupFlows.h"
#include "state/foundation/FlowOutcome.h"
#include "state/foundation/UnreadableRecords.h"
#include "state/passwords/GroupRules.h"
#include "state/registry/Providers.h"
#include "state/registry/Registry.h"
#include "state/settings/SettingsNotifier.h"
#include "state/shell/AppStartup.h"

namespace qm::cli {

// What every command shares: the services started once on the data
// directory (the user's own, or the one named for this run), the vault
// unlocked once with the master password from the first input line, the
// secrets that follow it, and the way results are printed.
//
// Vault commands need no system keyring: without one, the user's own data
// directory is taken to be the default one and the vault opens with its
// folder's own proof. What keeps its values in the keyring asks for it with
// requireKeyring.
class CommandContext {
public:
    CommandContext();
    ~CommandContext();

    // The data directory named for this run (--data-dir, QUILLMERE_DATA_DIR);
    // nothing for the user's own. Set before start.
    void setDataDirectory(std::optional<QString> directory) { _dataDirectoryForRun = std::move(directory); }
    // How long a change waits for another process's change (--wait).
    void setLockWait(std::chrono::seconds wait) { _lockWait = wait; }
    std::chrono::seconds lockWait() const { return _lockWait; }

    // Starts the services (as the desktop does); nothing when already started.
    QCoro::Task<> start();
    // start, then fails unless the vault has a master password.
    QCoro::Task<> requireMasterPassword();
    // requireMasterPassword, then the master password from the first input line.
    QCoro::Task<> unlock();
    // Closes the vault and forgets its key: what follows needs neither.
    QCoro::Task<> release();
    // After start: whether the vault has a master password; nothing when only
    // the system keyring could tell and it cannot be reached.
    QCoro::Task<std::optional<bool>> hasMasterPassword();
    // After start: fails in plain words unless the system keyring answers.
    // need: what keeps its values there; instead: how to give them on
    // standard input for one run.
    QCoro::Task<> requireKeyring(QString need, QString instead);

    // The next secret line; prompt names it ("密码", "新密码", ...).
    QString secret(const QString& prompt) { return _secrets.next(prompt); }
    // The rest of the input, one final line ending dropped; what names it ("备注").
    QString remainingInput(const QString& what);
    // The next command line of a shell session; nothing when input ended.
    std::optional<QString> commandLine() { return _secrets.line(QStringLiteral("quillmere> ")); }
    // The same when no line comes within idle: onIdle runs and the wait goes
    // on. Needs readInputUnbuffered before the first read.
    std::optional<QString> commandLine(std::chrono::milliseconds idle, const std::function<void()>& onIdle) {
        return _secrets.line(QStringLiteral("quillmere> "), idle, onIdle);
    }
    void readInputUnbuffered() { _secrets.readUnbuffered(); }
    // After start: the auto-lock time of the settings (their default when
    // the system keyring that keeps them cannot be read).
    QCoro::Task<std::chrono::milliseconds> autoLockTime();

    Registry& registry() { return *_registry; }
    AuthService& auth() { return *_services.auth; }
    StorageService& storage() { return *_services.storage; }
    const QString& dataDirectory() const { return _services.dataDirectory; }
    PasswordEntriesNotifier& entries();
    PasswordGroupsNotifier& groups();
    TotpEntriesNotifier& totpEntries();

    // The item named by its id, its exact title or a unique start of its id
    // (in that order; see recordIndexFor).
    QCoro::Task<PasswordEntry> findEntry(QString name);
    // The same for an authenticator entry, by its name instead of a title.
    QCoro::Task<TotpEntry> findTotpEntry(QString name);
    // One value for a script: the "password", "username", "url" or "notes" of
    // the item name stands for, or with "totp" the current code of the
    // authenticator entry it stands for. Fails when the secret does not open.
    QCoro::Task<QString> fieldOf(QString name, QString field);
    QCoro::Task<std::vector<PasswordGroup>> allGroups();
    // The group with that id or name; fails with "分组\"NAME\"不存在".
    QCoro::Task<PasswordGroup> findGroup(QString idOrName);

    // The backup's own password from the next input line, when the command
    // was told it is there; no prompt otherwise.
    PasswordPrompt backupPasswordPrompt(bool passwordOnStdin);
    // Fails with the reason a flow ended without its backup's password.
    void requireBackupPassword(const FlowOutcome& outcome, const QString& prefix) const;

private:
    static QCoro::Task<std::optional<QString>> _typedBackupPassword(CommandContext* context,
                                                                    PasswordCheck check);

    SecretInput _secrets;
    bool _unlocked = false;  // a shell session unlocks once
    bool _backupPasswordRefused = false;
    std::optional<QString> _dataDirectoryForRun;
    std::chrono::seconds _lockWait{5};
    AppStartup::Platform _platform;
    AppStartup::Services _services;
    std::unique_ptr<Registry> _registry;
};

void printOut(const QString& text);  // with a line ending
// A confirmation or summary for a person ("已删除分组"): standard output, or
// nothing with --quiet.
void printNotice(const QString& text);
void setQuiet(bool quiet);
void printErr(const QString& text);

// Text from the vault made safe for a terminal: control characters as \n, \t,
// \r or \xHH, so a title cannot fake a row or drive the terminal; invisible
// and direction-changing characters (formats such as U+202E, U+200B, and the
// line and paragraph separators) as \uXXXX, so a title cannot hide or
// reorder what the terminal shows; a backslash stays as it is.
QString terminalText(const QString& text);

// The outcome's notice as the command's last word: standard output and 0 when
// done (every item imported), Failure otherwise.
int report(const FlowOutcome& outcome);

// A record listed with the unreadable mark has no secret or code to give.
template <typename Record>
void requireReadable(const Record& record) {
    if (record.unreadable) {
        throw Failure(unreadableRecords::mark() + QStringLiteral(": ") + record.id);
    }
}

// A listing line, with the unreadable mark at its end for such a record.
template <typename Record>
QString listingLine(QString line, const Record& record) {
    if (record.unreadable) {
        line += QStringLiteral("  [") + unreadableRecords::mark() + QLatin1Char(']');
    }
    return line;
}

// The listing's last word on records listed with the unreadable mark: a
// warning on standard error and exit code 1 when there are any, else 0.
int reportUnreadable(int count, const QString& kind);

// A failed load ends in the holder's state (changes raise instead); a
// command that loaded reports it.
template <typename Holder>
void requireNoError(const Holder& holder) {
    if (holder.state().hasError()) {
        throw Failure(holder.state().failure().message);
    }
}

// field unless it is one of fields (UsageError naming the option and the choices).
void requireOneOf(const QString& option, const QString& field, const QStringList& fields);

// A value printed on its own: as it is for a pipe or a file, made safe with
// terminalText on a terminal.
void printValue(const QString& value);

// One of ids starting with prefix (an exact match first); fails on none or several.
QString uniqueIdFor(const QString& prefix, const QStringList& ids, const QString& missingText);

// Where the record that name stands for is among records given by their ids
// and titles: the one with that id, else the one with exactly that title, else
// the one whose id starts with it. Scripts address items by title; a title
// several items share fails with every candidate listed, one per line.
qsizetype recordIndexFor(const QString& name, const QStringList& ids, const QStringList& titles);

}  // namespace qm::cli
