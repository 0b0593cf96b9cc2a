/*
 * Carries a command from the start of the services to its printed result. requireMasterPassword
 * awaits start, and unlock awaits requireMasterPassword before it reads the password, so a command
 * that needs the key awaits unlock alone. The lookups and fieldOf then read from the storage that
 * start left in _services. Secrets are taken from _secrets in input order, so the calls that read
 * them must follow the order of the input lines. What goes wrong leaves as a Failure or UsageError
 * exception, while the free print functions write UTF-8 lines to the standard streams.
 */
#include "cli/CommandContext.h"

#include <unistd.h>
#include <QCoreApplication>

#include <cstdio>

#include "core/backup/BackupPasswordRequired.h"
#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"
#include "core/security/CredentialKeys.h"
#include "core/storage/DataDirectory.h"
#include "core/storage/StorageService.h"
#include "core/totp/TotpService.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/StandardFolders.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "state/registry/CredentialStoreProvider.h"

namespace qm::cli {

namespace {

// Flushes after each line, because standard output to a pipe or file is otherwise buffered and
// could appear after later lines on standard error.
void writeUtf8(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void printOut(const QString& text) {
    writeUtf8(stdout, text);
}
void printErr(const QString& text) {
    writeUtf8(stderr, text);
}

namespace {
// One switch for the whole process, not for one context. printNotice alone looks at it, so values
// and warnings are still written with --quiet.
bool quietOutput = false;
}  // namespace

void setQuiet(bool quiet) {
    quietOutput = quiet;
}

void printNotice(const QString& text) {
    if (!quietOutput) {
        printOut(text);
    }
}

// Works on whole code points, so that a character stored as two UTF-16 units is judged by its own
// category. The three short escapes come first, since the numeric range after them would catch
// these characters too. The result is for display only: as backslashes are not doubled, it cannot
// be turned back reliably.
QString terminalText(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (const char32_t code : text.toUcs4()) {
        const QChar::Category category = QChar::category(code);
        if (code == U'\n') {
            safe += QStringLiteral("\\n");
        } else if (code == U'\t') {
            safe += QStringLiteral("\\t");
        } else if (code == U'\r') {
            safe += QStringLiteral("\\r");
        } else if (code < 0x20 || (code >= 0x7f && code < 0xa0)) {
            // Two hexadecimal digits are enough for this range: U+001B becomes \x1b and U+009B
            // becomes \x9b.
            safe += QStringLiteral("\\x%1").arg(static_cast<uint>(code), 2, 16, QLatin1Char('0'));
        } else if (category == QChar::Other_Control || category == QChar::Other_Format ||
                   category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            // Past U+FFFF as its two UTF-16 halves, the way JSON writes them.
            for (const QChar unit : QString::fromUcs4(&code, 1)) {
                safe += QStringLiteral("\\u%1").arg(unit.unicode(), 4, 16, QLatin1Char('0'));
            }
        } else {
            safe += QString::fromUcs4(&code, 1);
        }
    }
    return safe;
}

void requireOneOf(const QString& option, const QString& field, const QStringList& fields) {
    if (!fields.contains(field)) {
        throw UsageError(QCoreApplication::translate("Cli", "unknown --%1 \"%2\" (one of: %3)")
                             .arg(option, field, fields.join(QStringLiteral(", "))));
    }
}

void printValue(const QString& value) {
    printOut(isatty(STDOUT_FILENO) != 0 ? terminalText(value) : value);
}

// A flow can be done while its import did not succeed, so both are checked. A failure is thrown
// and so is not silenced by --quiet, unlike the notice of a success.
int report(const FlowOutcome& outcome) {
    if (!outcome.done() || (outcome.imported && !outcome.imported->success)) {
        throw Failure(outcome.notice ? outcome.notice->text
                                     : QCoreApplication::translate("CommandContext", "已取消"));
    }
    if (outcome.notice) {
        printNotice(outcome.notice->text);
    }
    return 0;
}

// Returns the exit code rather than throwing, so that a listing with damaged records still counts
// as shown.
int reportUnreadable(int count, const QString& kind) {
    if (count == 0) {
        return 0;
    }
    printErr(QCoreApplication::translate("CommandContext", "警告: %1，已在列表中标出")
                 .arg(unreadableRecords::summary(count, kind)));
    return 1;
}

QString uniqueIdFor(const QString& prefix, const QStringList& ids, const QString& missingText) {
    // An exact id wins before prefixes are compared: with the ids ab and abc, ab finds the first
    // instead of being ambiguous.
    if (ids.contains(prefix)) {
        return prefix;
    }
    QStringList matching;
    // Every id starts with the empty string, so without this test an empty prefix would pick the
    // sole id of a one-item list.
    if (!prefix.isEmpty()) {
        for (const QString& id : ids) {
            if (id.startsWith(prefix)) {
                matching << id;
            }
        }
    }
    if (matching.isEmpty()) {
        throw Failure(missingText + prefix);
    }
    if (matching.size() > 1) {
        throw Failure(QCoreApplication::translate("CommandContext", "ID 前缀不唯一：") +
                      matching.join(QStringLiteral(" ")));
    }
    return matching.first();
}

// Returns a valid index or throws, never -1, because uniqueIdFor hands back a member of ids. Both
// lists must hold the same record at the same index. With ids a1, b2 and titles b, x, the name b
// gives 0: the title is settled before the start of b2 is looked at.
qsizetype recordIndexFor(const QString& name, const QStringList& ids, const QStringList& titles) {
    if (const qsizetype exact = ids.indexOf(name); exact >= 0) {
        return exact;
    }
    QList<qsizetype> titled;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (titles[i] == name) {
            titled << i;
        }
    }
    if (titled.size() == 1) {
        return titled.first();
    }
    if (titled.size() > 1) {
        QString text = QCoreApplication::translate("CommandContext", "标题不唯一，请改用 ID：");
        for (const qsizetype i : titled) {
            text += QLatin1Char('\n') + ids[i] + QStringLiteral("  ") + terminalText(titles[i]);
        }
        throw Failure(text);
    }
    return ids.indexOf(uniqueIdFor(name, ids, QCoreApplication::translate("CommandContext", "条目不存在: ")));
}

CommandContext::CommandContext() = default;
CommandContext::~CommandContext() = default;

// A set storage marks a finished startup. If AppStartup::run throws, _services is not assigned, so
// a later call tries again.
QCoro::Task<> CommandContext::start() {
    if (_services.storage) {
        co_return;
    }
    _platform.credentials = std::make_shared<KeychainCredentialStore>();
    _platform.biometrics = std::make_shared<UnavailableBiometricAuthenticator>();
    _platform.folders = std::make_shared<StandardFolders>();
    AppStartup::Options options;
    options.dataDirectory = _dataDirectoryForRun;
    options.continueWithoutCredentialStore = true;
    QCoro::Task<AppStartup::Services> starting = AppStartup::run(_platform, options);
    _services = co_await starting;
    // The wait is handed to the storage only here, so setLockWait has to come before start.
    _services.storage->setLockWait(_lockWait);
    if (_services.credentialStoreFailure) {
        printErr(
            QCoreApplication::translate(
                "CommandContext", "无法连接系统密钥环，使用默认数据目录: %1（可用 --data-dir 指定其他目录）")
                .arg(_services.dataDirectory));
    }
    // Damage found while opening the vault is reported; the command goes on.
    for (const QString& notice : _services.storage->takeDamageNotices()) {
        printErr(notice);
    }
    // The registry gets the very objects this context holds, so that what is read through it works
    // on the same storage and auth service as unlock and the lookups. They exist only after the
    // startup, hence the order.
    _registry = std::make_unique<Registry>();
    _registry->overrideWithValue(credentialStoreProvider, _platform.credentials);
    _registry->overrideWithValue(foldersProvider, _platform.folders);
    _registry->overrideWithValue(storageServiceProvider, _services.storage);
    _registry->overrideWithValue(authServiceProvider, _services.auth);
}

// Does nothing when start never ran. _services.storage stays set afterwards, so start will not
// open the vault again: finish all work on it before this call.
QCoro::Task<> CommandContext::release() {
    if (!_services.storage) {
        co_return;
    }
    _services.auth->lock();
    QCoro::Task<> closing = _services.storage->close();
    co_await closing;
}

QCoro::Task<std::optional<bool>> CommandContext::hasMasterPassword() {
    std::optional<bool> has;
    try {
        QCoro::Task<bool> asking = _services.auth->hasMasterPassword();
        has = co_await asking;
    } catch (const std::exception&) {
        // Only the credential store was asked (the folder has no proof of
        // its own), and it did not answer.
        has.reset();
    }
    co_return has;
}

QCoro::Task<> CommandContext::requireKeyring(QString need, QString instead) {
    bool reachable = true;
    try {
        // The value read is not used: an absent one still proves that the keyring answers, and
        // only an exception counts as unreachable.
        QCoro::Task<std::optional<QString>> probing =
            _platform.credentials->read(CredentialKeys::syncEnabled);
        co_await probing;
    } catch (const std::exception&) {
        reachable = false;  // the library's own text names no remedy
    }
    if (!reachable) {
        throw Failure(QCoreApplication::translate(
                          "CommandContext",
                          "%1保存在系统密钥环中，但无法连接系统密钥环（没有可用的 Secret Service）。%2")
                          .arg(need, instead));
    }
}

// Three answers are told apart. With true the command goes on. No answer while the folder holds
// records means a vault may exist, so advice to run init would be wrong. No answer for an empty
// folder ends like false, with that advice.
QCoro::Task<> CommandContext::requireMasterPassword() {
    co_await start();
    const std::optional<bool> has = co_await hasMasterPassword();
    // An empty folder has no vault, whatever the keyring would say.
    if (!has && _services.storage->holdsRecords()) {
        throw Failure(QCoreApplication::translate(
                          "CommandContext",
                          "无法打开密码库：此目录中还没有 %1，主密码只记录在系统密钥环中，而系统密钥环"
                          "无法连接。请在能使用系统密钥环的会话中解锁一次，此后此目录仅凭主密码即可"
                          "打开。")
                          .arg(QLatin1String(vaultCredentialsFileName)));
    }
    if (!has.value_or(false)) {
        throw Failure(
            QCoreApplication::translate("CommandContext", "尚未设置主密码，请先运行 quillmere-cli init"));
    }
}

// Both the flag and a present key are needed to skip the prompt; with the key gone, the password
// is read again. requireMasterPassword comes first so that no secret line is used up when there is
// no vault to open. A wrong password throws at once, without a second attempt.
QCoro::Task<> CommandContext::unlock() {
    if (_unlocked && _services.auth->masterKey()) {
        co_return;
    }
    co_await requireMasterPassword();
    const QString password = _secrets.next(QCoreApplication::translate("CommandContext", "主密码"));
    if (!co_await _services.auth->verifyMasterPassword(password)) {
        throw Failure(QCoreApplication::translate("CommandContext", "密码错误"));
    }
    _unlocked = true;
}

// Falls back to the values of a fresh AppSettings when the load left none. The cast drops any
// fraction of a millisecond.
QCoro::Task<std::chrono::milliseconds> CommandContext::autoLockTime() {
    SettingsNotifier& settings = *_registry->read(settingsProvider);
    co_await settings.loadSettings();
    const AppSettings* loaded = settings.settingsOrNull();
    const std::chrono::microseconds time = loaded ? loaded->autoLockTimeout : AppSettings().autoLockTimeout;
    co_return std::chrono::duration_cast<std::chrono::milliseconds>(time);
}

// Drops one line ending only, so further blank lines at the end survive: a\r\n gives a, while
// a\n\n gives a\n.
QString CommandContext::remainingInput(const QString& what) {
    QString text = _secrets.rest(what);
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(text.endsWith(QStringLiteral("\r\n")) ? 2 : 1);
    }
    return text;
}

// This and the next two methods read from the registry that start creates, so none may be called
// before it.
PasswordEntriesNotifier& CommandContext::entries() {
    return *_registry->read(passwordEntriesProvider);
}
PasswordGroupsNotifier& CommandContext::groups() {
    return *_registry->read(passwordGroupsProvider);
}
TotpEntriesNotifier& CommandContext::totpEntries() {
    return *_registry->read(totpEntriesProvider);
}

namespace {

// The id of the record name stands for (see recordIndexFor), found among the
// stored names alone; read reads that one record.
template <typename Read>
auto readByName(const std::vector<RecordName>& names, const QString& name, Read read) {
    QStringList ids;
    QStringList titles;
    ids.reserve(qsizetype(names.size()));
    titles.reserve(qsizetype(names.size()));
    for (const RecordName& record : names) {
        ids << record.id;
        titles << record.name;
    }
    // Needs no range check, because recordIndexFor throws when it finds no single record.
    const QString id = ids[recordIndexFor(name, ids, titles)];
    auto record = read(id);
    if (!record) {
        throw Failure(QCoreApplication::translate("CommandContext", "条目不存在: ") +
                      id);  // stored, but does not open
    }
    return std::move(*record);
}

}  // namespace

QCoro::Task<PasswordEntry> CommandContext::findEntry(QString name) {
    StorageService& storage = *_services.storage;
    co_return readByName(storage.passwordTitles(), name,
                         [&storage](const QString& id) { return storage.getPasswordEntry(id); });
}

QCoro::Task<TotpEntry> CommandContext::findTotpEntry(QString name) {
    StorageService& storage = *_services.storage;
    co_return readByName(storage.totpNames(), name,
                         [&storage](const QString& id) { return storage.getTotpEntry(id); });
}

// The password branch dereferences the master key, so unlock must have been awaited before.
// requireReadable runs ahead of decryption and code generation, so a damaged record ends in a
// Failure naming its id; the other fields are given without that check.
QCoro::Task<QString> CommandContext::fieldOf(QString name, QString field) {
    if (field == QLatin1String("totp")) {
        const TotpEntry entry = co_await findTotpEntry(name);
        requireReadable(entry);
        co_return TotpService::generateCode(entry);
    }
    const PasswordEntry entry = co_await findEntry(name);
    if (field == QLatin1String("password")) {
        requireReadable(entry);
        co_return EncryptionService::decrypt(entry.encryptedPassword, *auth().masterKey());
    }
    if (field == QLatin1String("username")) {
        co_return entry.username;
    }
    if (field == QLatin1String("url")) {
        co_return entry.website;
    }
    // Any field name not handled above ends up here, so it has to be checked beforehand, as
    // runClip does with requireOneOf. An item without notes gives an empty string.
    co_return entry.notes.value_or(QString());
}

QCoro::Task<std::vector<PasswordGroup>> CommandContext::allGroups() {
    std::vector<PasswordGroup> groups = co_await _services.storage->getGroups();
    co_return groups;
}

QCoro::Task<PasswordGroup> CommandContext::findGroup(QString idOrName) {
    const std::vector<PasswordGroup> groups = co_await _services.storage->getGroups();
    std::optional<PasswordGroup> found = groupRules::find(groups, idOrName);
    if (!found) {
        throw Failure(QCoreApplication::translate("CommandContext", "分组\"%1\"不存在").arg(idOrName));
    }
    co_return std::move(*found);
}

QCoro::Task<std::optional<QString>> CommandContext::_typedBackupPassword(CommandContext* context,
                                                                         PasswordCheck check) {
    const QString password =
        context->_secrets.next(QCoreApplication::translate("CommandContext", "备份密码"));
    const bool opens = co_await check(password);
    // Kept for requireBackupPassword, which sees only a cancelled flow and needs this to tell a
    // wrong password from one not given.
    context->_backupPasswordRefused = !opens;
    if (!opens) {
        co_return std::nullopt;  // one line, one attempt
    }
    co_return password;
}

PasswordPrompt CommandContext::backupPasswordPrompt(bool passwordOnStdin) {
    if (!passwordOnStdin) {
        return {};
    }
    // The lambda is no coroutine itself: it passes the context and the check as arguments, which
    // live in the coroutine's own frame, so a suspended task does not depend on the lambda's
    // captures. The context must outlive the prompt.
    return [this](PasswordCheck check) { return _typedBackupPassword(this, std::move(check)); };
}

// Acts on a cancelled flow alone; other outcomes return here and are left to the caller, for
// instance to report.
void CommandContext::requireBackupPassword(const FlowOutcome& outcome, const QString& prefix) const {
    if (outcome.status != FlowOutcome::Status::cancelled) {
        return;
    }
    if (_backupPasswordRefused) {
        throw Failure(prefix + QCoreApplication::translate("CommandContext", "备份密码错误"));
    }
    throw Failure(prefix + BackupPasswordRequired::text() + QStringLiteral(" (--backup-password-stdin)"));
}

}  // namespace qm::cli
