#include "cli/Cli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>

#include "boxstore/BoxStore.h"
#include "common/QmError.h"
#include "core/backup/BackupService.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/BoxJson.h"
#include "core/models/EncryptedDataAdapter.h"
#include "core/models/PasswordSortOrder.h"
#include "core/security/AuthService.h"
#include "core/security/PasswordGenerator.h"
#include "core/security/TotpService.h"
#include "core/storage/StorageService.h"
#include "core/sync/SyncService.h"
#include "platform/AppPackageInfo.h"
#include "platform/KeychainCredentialStore.h"
#include "platform/StandardFolders.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "state/GroupRules.h"

namespace qm::cli {

namespace {

// A failure the command reports as one line, exit code 1.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

const char* const usageText =
    "usage: quillmere-cli COMMAND [OPTIONS]\n"
    "\n"
    "Secrets are read from standard input, one per line, never from arguments:\n"
    "the master password first, then any further secret the command needs.\n"
    "\n"
    "commands:\n"
    "  init                                  create the master password\n"
    "  add --title T [--type TYPE] [--url U] [--username N] [--notes X] [--group NAME]\n"
    "  list [--group NAME] [--search TEXT] [--sort ORDER] [--json]\n"
    "  show ID [--reveal] [--json]\n"
    "  edit ID [--title T] [--url U] [--username N] [--notes X] [--type TYPE] [--group NAME] "
    "[--secret-stdin]\n"
    "  rm ID\n"
    "  group add NAME | group list [--json] | group rm ID\n"
    "  generate\n"
    "  totp add URI | totp add --issuer I --account A | totp list [--json] | totp code ID | totp rm ID\n"
    "  totp code --secret S [--time UNIX_SECONDS] [--digits N] [--period P] [--algorithm A]\n"
    "  export [--out PATH]\n"
    "  import PATH [--backup-password-stdin]\n"
    "  sync configure --url URL --auth bearer|basic|custom [--token-stdin] [--username U --password-stdin]\n"
    "                 [--header NAME=VALUE ...]\n"
    "  sync upload [--custom-password-stdin] | sync download [--backup-password-stdin] | sync test\n"
    "  passwd                                change the master password\n"
    "  box dump DIR NAME                     every key and value of a box, one JSON object per line\n"
    "  --version | --help | COMMAND --help\n";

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

Cli::Cli() = default;
Cli::~Cli() = default;

QCoro::Task<int> Cli::run(QStringList args) {
    try {
        {
            const int code = co_await _dispatch(std::move(args));
            co_return code;
        }
    } catch (const UsageError& error) {
        printErr(QStringLiteral("quillmere-cli: ") + error.text());
        printErr(QStringLiteral("Try 'quillmere-cli --help'."));
        co_return 2;
    } catch (const Failure& failure) {
        printErr(QString::fromStdString(failure.what()));
        co_return 1;
    } catch (const QmError& error) {
        const QString message = error.message();
        if (message.contains(QLatin1String("locked by another"))) {
            printErr(QStringLiteral(
                "quillmere-cli: the vault is locked by another process (is Quillmere running?)"));
        } else {
            printErr(error.displayText());
        }
        co_return 1;
    } catch (const std::exception& error) {
        printErr(errorDisplayText(error));
        co_return 1;
    }
}

QCoro::Task<> Cli::_start() {
    if (_services.storage) {
        co_return;
    }
    _platform.credentials = std::make_shared<KeychainCredentialStore>();
    _platform.biometrics = std::make_shared<UnavailableBiometricAuthenticator>();
    _platform.folders = std::make_shared<StandardFolders>();
    _services = co_await AppStartup::run(_platform);
    // Damage found while opening the vault is reported; the command goes on.
    for (const QString& notice : _services.storage->takeDamageNotices()) {
        printErr(notice);
    }
    _registry = std::make_unique<Registry>();
    _registry->overrideWithValue(credentialStoreProvider, _platform.credentials);
    _registry->overrideWithValue(storageServiceProvider, _services.storage);
    _registry->overrideWithValue(authServiceProvider,
                                 std::shared_ptr<AuthService>(_services.auth, [](AuthService*) {}));
}

PasswordEntriesNotifier& Cli::_entries() {
    return *_registry->read(passwordEntriesProvider);
}
PasswordGroupsNotifier& Cli::_groups() {
    return *_registry->read(passwordGroupsProvider);
}
TotpEntriesNotifier& Cli::_totpEntries() {
    return *_registry->read(totpEntriesProvider);
}
SettingsNotifier& Cli::_settings() {
    return *_registry->read(settingsProvider);
}

namespace {

// The notifiers keep failures in their state; a command reports them.
template <typename Holder>
void requireNoError(const Holder& holder) {
    if (holder.state().hasError()) {
        throw Failure(QStringLiteral("Exception: ") + holder.state().failure().message);
    }
}

}  // namespace

QCoro::Task<> Cli::_unlock() {
    co_await _start();
    if (!co_await _services.auth->hasMasterPassword()) {
        throw Failure(QStringLiteral("尚未设置主密码，请先运行 quillmere-cli init"));
    }
    const QString password = _secrets.next(QStringLiteral("主密码"));
    if (!co_await _services.auth->verifyMasterPassword(password)) {
        throw Failure(QStringLiteral("密码错误"));
    }
}

int Cli::_boxDump(const ParsedArgs& args) {
    const QString directory = QDir(args.positional().value(0)).absolutePath();
    if (!QDir(directory).exists()) {
        throw Failure(QStringLiteral("quillmere-cli: no such directory: ") + directory);
    }
    BoxStore store;
    store.registerAdapter(std::make_shared<EncryptedDataAdapter>());
    store.setHome(directory);
    // Read-only: a dump never locks, repairs or creates a box.
    auto box = store.openBoxReadOnly(args.positional().value(1));
    if (const auto& damage = box->damage()) {
        printErr(QStringLiteral("部分数据已损坏：%1 条记录无法读取").arg(damage->lostRecords));
    }
    for (const BoxKey& key : box->keys()) {
        nlohmann::ordered_json line;
        if (key.isInteger()) {
            line["key"] = key.integer();
        } else {
            line["key"] = key.text().toStdString();
        }
        const BoxValue value = *box->get(key);
        if (const auto* encrypted = value.objectAs<EncryptedData>()) {
            line["value"] = encrypted->toJson();
        } else {
            line["value"] = boxjson::toJson(value);
        }
        printOut(QString::fromStdString(line.dump()));
    }
    box->close();
    return 0;
}

QCoro::Task<int> Cli::_init(ParsedArgs) {
    co_await _start();
    if (co_await _services.auth->hasMasterPassword()) {
        throw Failure(QStringLiteral("主密码已存在"));
    }
    const QString password = _secrets.next(QStringLiteral("主密码"));
    if (password.isEmpty()) {
        throw Failure(QStringLiteral("请输入密码"));
    }
    if (password.size() < 8) {
        throw Failure(QStringLiteral("密码至少需要 8 个字符"));
    }
    co_await _services.auth->setupMasterPassword(password);
    printOut(QStringLiteral("密码库已创建: ") + _services.dataDirectory);
    co_return 0;
}

QCoro::Task<int> Cli::_generate(ParsedArgs) {
    printOut(PasswordGenerator::generate());
    co_return 0;
}

namespace {

int intOption(const ParsedArgs& args, const QString& name, int fallback) {
    if (!args.has(name)) {
        return fallback;
    }
    bool ok = false;
    const int value = args.value(name).toInt(&ok);
    if (!ok) {
        throw UsageError(QStringLiteral("--%1 needs a whole number").arg(name));
    }
    return value;
}

}  // namespace

// A code for a secret given on the command line: no vault involved.
int totpCodeForSecret(const ParsedArgs& args) {
    const int digits = intOption(args, QStringLiteral("digits"), 6);
    const int period = intOption(args, QStringLiteral("period"), 30);
    if (!TotpService::isUsable(digits, period)) {
        throw UsageError(QStringLiteral("--digits must be 1 to 10 and --period at least 1"));
    }
    const QString algorithm = args.optional(QStringLiteral("algorithm")).value_or(QStringLiteral("SHA1"));
    if (args.has(QStringLiteral("time"))) {
        bool ok = false;
        const qint64 time = args.value(QStringLiteral("time")).toLongLong(&ok);
        if (!ok || time < 0) {
            throw UsageError(QStringLiteral("--time needs seconds since 1970"));
        }
        printOut(TotpService::_generateTotpCodeAt(args.value(QStringLiteral("secret")), digits, period,
                                                  algorithm, time));
    } else {
        printOut(
            TotpService::generateTotpCode(args.value(QStringLiteral("secret")), digits, period, algorithm));
    }
    return 0;
}

QCoro::Task<int> Cli::_export(ParsedArgs args) {
    co_await _unlock();
    std::optional<QString> failure;
    try {
        BackupService backup(*_services.storage, *_platform.credentials, *_platform.folders);
        QString path = co_await backup.exportEncryptedBackup(*_services.auth->masterKeyCopy());
        co_await backup.cleanupOldBackups();
        if (const auto out = args.optional(QStringLiteral("out"))) {
            const QString target =
                QFileInfo(*out).isDir() ? QDir(*out).filePath(QFileInfo(path).fileName()) : *out;
            if (QFileInfo(target).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) {
                QFile::remove(target);
                if (!QFile::copy(path, target)) {
                    throw QmError(QStringLiteral("Cannot write file \"%1\"").arg(target));
                }
                path = target;
            }
        }
        printOut(QStringLiteral("备份导出成功！"));
        printOut(QFileInfo(path).absoluteFilePath());
    } catch (const std::exception& error) {
        failure = QStringLiteral("导出失败: ") + errorDisplayText(error);
    }
    // Raised outside the handler: GCC 12 mishandles throws from a catch after a suspension.
    if (failure) {
        throw Failure(*failure);
    }
    co_return 0;
}

QCoro::Task<std::optional<ImportResult>> Cli::_importDocument(nlohmann::ordered_json document,
                                                              bool passwordOnStdin) {
    BackupService backup(*_services.storage, *_platform.credentials, *_platform.folders);
    std::optional<DecryptedBackup> opened;
    bool needsPassword = false;
    try {
        opened = co_await backup.decryptBackup(document, *_services.auth->masterKeyCopy());
    } catch (const BackupPasswordRequired&) {
        needsPassword = true;  // made elsewhere: its own password opens it
    }
    if (needsPassword) {
        if (!passwordOnStdin) {
            co_return std::nullopt;
        }
        const QString backupPassword = _secrets.next(QStringLiteral("备份密码"));
        opened = co_await backup.decryptBackup(document, *_services.auth->masterKeyCopy(), backupPassword);
    }
    // The vault as it was, so the merge can be undone.
    co_await backup.writeSafetyBackup(*_services.auth->masterKeyCopy());
    ImportResult result =
        co_await backup.importDecryptedBackup(std::move(*opened), *_services.auth->masterKeyCopy());
    co_return result;
}

QCoro::Task<int> Cli::_import(ParsedArgs args) {
    const QString path = args.positional().value(0);
    co_await _unlock();
    std::optional<ImportResult> result;
    std::optional<QString> failure;
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            throw QmError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
        }
        const QByteArray bytes = file.readAll();
        const auto document = nlohmann::ordered_json::parse(bytes.constData(),
                                                            bytes.constData() + bytes.size(), nullptr, false);
        if (document.is_discarded() || !document.is_object()) {
            throw QmError::format(QStringLiteral("备份文件不是有效的 JSON 对象"));
        }
        result = co_await _importDocument(document, args.flag(QStringLiteral("backup-password-stdin")));
    } catch (const std::exception& error) {
        failure = QStringLiteral("导入失败: ") + errorDisplayText(error);
    }
    if (failure) {
        throw Failure(*failure);
    }
    if (!result) {
        throw Failure(QStringLiteral("导入失败: ") + BackupPasswordRequired::text() +
                      QStringLiteral(" (--backup-password-stdin)"));
    }
    if (!result->success) {
        throw Failure(result->displayText());  // partial imports count as failures for scripts
    }
    printOut(result->displayText());
    co_return 0;
}

namespace {

OptionSpec specFor(const QString& command, const QString& sub) {
    const auto set = [](std::initializer_list<const char*> names) {
        QSet<QString> result;
        for (const char* name : names) {
            result.insert(QString::fromLatin1(name));
        }
        return result;
    };
    OptionSpec spec;
    if (command == QLatin1String("add")) {
        spec.valued = set({"title", "type", "url", "username", "notes", "group"});
    } else if (command == QLatin1String("list")) {
        spec.valued = set({"group", "search", "sort"});
        spec.flags = set({"json"});
    } else if (command == QLatin1String("show")) {
        spec.flags = set({"reveal", "json"});
        spec.minPositional = spec.maxPositional = 1;
    } else if (command == QLatin1String("edit")) {
        spec.valued = set({"title", "url", "username", "notes", "type", "group"});
        spec.flags = set({"secret-stdin"});
        spec.minPositional = spec.maxPositional = 1;
    } else if (command == QLatin1String("rm")) {
        spec.minPositional = spec.maxPositional = 1;
    } else if (command == QLatin1String("group")) {
        if (sub == QLatin1String("list")) {
            spec.flags = set({"json"});
        } else {
            spec.minPositional = spec.maxPositional = 1;
        }
    } else if (command == QLatin1String("totp")) {
        if (sub == QLatin1String("add")) {
            spec.valued = set({"issuer", "account"});
            spec.maxPositional = 1;
        } else if (sub == QLatin1String("list")) {
            spec.flags = set({"json"});
        } else if (sub == QLatin1String("code")) {
            spec.valued = set({"secret", "time", "digits", "period", "algorithm"});
            spec.maxPositional = 1;
        } else {
            spec.minPositional = spec.maxPositional = 1;
        }
    } else if (command == QLatin1String("export")) {
        spec.valued = set({"out"});
    } else if (command == QLatin1String("import")) {
        spec.flags = set({"backup-password-stdin"});
        spec.minPositional = spec.maxPositional = 1;
    } else if (command == QLatin1String("sync")) {
        if (sub == QLatin1String("configure")) {
            spec.valued = set({"url", "auth", "username"});
            spec.repeatable = set({"header"});
            spec.flags = set({"token-stdin", "password-stdin"});
        } else if (sub == QLatin1String("upload")) {
            spec.flags = set({"custom-password-stdin"});
        } else if (sub == QLatin1String("download")) {
            spec.flags = set({"backup-password-stdin"});
        }
    } else if (command == QLatin1String("box")) {
        spec.minPositional = spec.maxPositional = 2;
    }
    return spec;
}

const QStringList commandsWithSub = {QStringLiteral("group"), QStringLiteral("totp"), QStringLiteral("sync"),
                                     QStringLiteral("box")};
const QMap<QString, QStringList> subcommands = {
    {QStringLiteral("group"), {QStringLiteral("add"), QStringLiteral("list"), QStringLiteral("rm")}},
    {QStringLiteral("totp"),
     {QStringLiteral("add"), QStringLiteral("list"), QStringLiteral("code"), QStringLiteral("rm")}},
    {QStringLiteral("sync"),
     {QStringLiteral("configure"), QStringLiteral("upload"), QStringLiteral("download"),
      QStringLiteral("test")}},
    {QStringLiteral("box"), {QStringLiteral("dump")}},
};
const QStringList plainCommands = {
    QStringLiteral("init"),   QStringLiteral("add"),   QStringLiteral("list"),     QStringLiteral("show"),
    QStringLiteral("edit"),   QStringLiteral("rm"),    QStringLiteral("generate"), QStringLiteral("export"),
    QStringLiteral("import"), QStringLiteral("passwd")};

}  // namespace

QCoro::Task<int> Cli::_dispatch(QStringList args) {
    if (args.isEmpty()) {
        throw UsageError(QStringLiteral("missing command"));
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("--version")) {
        AppPackageInfo package;
        printOut(QStringLiteral("quillmere-cli %1+%2").arg(package.version(), package.buildNumber()));
        co_return 0;
    }
    if (command == QLatin1String("--help") || command == QLatin1String("help")) {
        std::fputs(usageText, stdout);
        co_return 0;
    }
    QString sub;
    if (commandsWithSub.contains(command)) {
        if (args.isEmpty() || args.first() == QLatin1String("--help")) {
            std::fputs(usageText, args.isEmpty() ? stderr : stdout);
            co_return args.isEmpty() ? 2 : 0;
        }
        sub = args.takeFirst();
        if (!subcommands.value(command).contains(sub)) {
            throw UsageError(QStringLiteral("unknown command \"%1 %2\"").arg(command, sub));
        }
    } else if (!plainCommands.contains(command)) {
        throw UsageError(QStringLiteral("unknown command \"%1\"").arg(command));
    }
    if (args.contains(QStringLiteral("--help"))) {
        std::fputs(usageText, stdout);
        co_return 0;
    }
    const ParsedArgs parsed = ParsedArgs::parse(args, specFor(command, sub));

    if (command == QLatin1String("init")) {
        const int code = co_await _init(parsed);
        co_return code;
    }
    if (command == QLatin1String("add")) {
        const int code = co_await _add(parsed);
        co_return code;
    }
    if (command == QLatin1String("list")) {
        const int code = co_await _list(parsed);
        co_return code;
    }
    if (command == QLatin1String("show")) {
        const int code = co_await _show(parsed);
        co_return code;
    }
    if (command == QLatin1String("edit")) {
        const int code = co_await _edit(parsed);
        co_return code;
    }
    if (command == QLatin1String("rm")) {
        const int code = co_await _remove(parsed);
        co_return code;
    }
    if (command == QLatin1String("group")) {
        const int code = co_await _group(sub, parsed);
        co_return code;
    }
    if (command == QLatin1String("generate")) {
        const int code = co_await _generate(parsed);
        co_return code;
    }
    if (command == QLatin1String("totp")) {
        if (sub == QLatin1String("code") && parsed.has(QStringLiteral("secret"))) {
            co_return totpCodeForSecret(parsed);
        }
        {
            const int code = co_await _totp(sub, parsed);
            co_return code;
        }
    }
    if (command == QLatin1String("export")) {
        const int code = co_await _export(parsed);
        co_return code;
    }
    if (command == QLatin1String("import")) {
        const int code = co_await _import(parsed);
        co_return code;
    }
    if (command == QLatin1String("sync")) {
        const int code = co_await _sync(sub, parsed);
        co_return code;
    }
    if (command == QLatin1String("passwd")) {
        const int code = co_await _passwd(parsed);
        co_return code;
    }
    co_return _boxDump(parsed);
}

QCoro::Task<int> Cli::_passwd(ParsedArgs) {
    co_await _start();
    if (!co_await _services.auth->hasMasterPassword()) {
        throw Failure(QStringLiteral("尚未设置主密码，请先运行 quillmere-cli init"));
    }
    const QString current = _secrets.next(QStringLiteral("当前密码"));
    const QString next = _secrets.next(QStringLiteral("新密码"));
    if (next.isEmpty()) {
        throw Failure(QStringLiteral("请输入新密码"));
    }
    if (next.size() < 8) {
        throw Failure(QStringLiteral("密码至少需要 8 个字符"));
    }
    if (!co_await _services.auth->changeMasterPassword(current, next)) {
        throw Failure(QStringLiteral("当前密码不正确"));
    }
    printOut(QStringLiteral("密码已成功修改"));
    co_return 0;
}

namespace {

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

PasswordEntryType typeOption(const QString& text) {
    for (const PasswordEntryType type : passwordEntryType::all()) {
        if (passwordEntryType::value(type) == text) {
            return type;
        }
    }
    QStringList known;
    for (const PasswordEntryType type : passwordEntryType::all()) {
        known << passwordEntryType::value(type);
    }
    throw UsageError(
        QStringLiteral("unknown --type \"%1\" (one of: %2)").arg(text, known.join(QStringLiteral(", "))));
}

nlohmann::ordered_json entrySummary(const PasswordEntry& entry) {
    nlohmann::ordered_json json;
    json["id"] = entry.id.toStdString();
    json["title"] = entry.title.toStdString();
    json["username"] = entry.username.toStdString();
    json["website"] = entry.website.toStdString();
    json["type"] = passwordEntryType::value(entry.type).toStdString();
    json["groupId"] = entry.groupId.toStdString();
    json["createdAt"] = toTimeText(entry.createdAt).toStdString();
    json["updatedAt"] = toTimeText(entry.updatedAt).toStdString();
    return json;
}

QString text(const nlohmann::ordered_json& json) {
    return QString::fromStdString(json.dump());
}

}  // namespace

QCoro::Task<QString> Cli::_groupIdByName(QString name) {
    for (const PasswordGroup& group : co_await _services.storage->getGroups()) {
        if (group.name == name) {
            co_return group.id;
        }
    }
    throw Failure(QStringLiteral("分组\"%1\"不存在").arg(name));
}

QCoro::Task<std::optional<PasswordEntry>> Cli::_findEntry(QString id) {
    for (PasswordEntry& entry : co_await _services.storage->getPasswordEntries()) {
        if (entry.id == id) {
            co_return std::move(entry);
        }
    }
    co_return std::nullopt;
}

QCoro::Task<int> Cli::_add(ParsedArgs args) {
    const QString title = args.value(QStringLiteral("title"));
    if (title.trimmed().isEmpty()) {
        throw UsageError(QStringLiteral("add needs --title"));
    }
    const PasswordEntryType type =
        typeOption(args.optional(QStringLiteral("type")).value_or(QStringLiteral("website")));
    co_await _unlock();
    QString groupId = QStringLiteral("default");
    if (const auto group = args.optional(QStringLiteral("group"))) {
        groupId = co_await _groupIdByName(*group);
    }
    const QString secret = _secrets.next(QStringLiteral("密码"));
    PasswordEntry entry;
    entry.id = newId();
    entry.title = title;
    entry.website = args.value(QStringLiteral("url"));
    entry.username = args.value(QStringLiteral("username"));
    entry.encryptedPassword = EncryptionService::encrypt(secret, *_services.auth->masterKey());
    if (const auto notes = args.optional(QStringLiteral("notes")); notes && !notes->isEmpty()) {
        entry.notes = *notes;
    }
    entry.groupId = groupId;
    entry.createdAt = entry.updatedAt = Timestamp::now();
    entry.type = type;
    co_await _entries().addEntry(entry);
    requireNoError(_entries());
    printOut(entry.id);
    co_return 0;
}

QCoro::Task<int> Cli::_list(ParsedArgs args) {
    PasswordSortOrder order = PasswordSortOrder::createdAtDescending;
    if (const auto sort = args.optional(QStringLiteral("sort"))) {
        const auto& all = passwordSortOrder::all();
        const auto found = std::find_if(
            all.begin(), all.end(), [&](PasswordSortOrder o) { return passwordSortOrder::name(o) == *sort; });
        if (found == all.end()) {
            throw UsageError(QStringLiteral("unknown --sort \"%1\"").arg(*sort));
        }
        order = *found;
    }
    co_await _unlock();
    std::optional<QString> groupId;
    if (const auto group = args.optional(QStringLiteral("group"))) {
        groupId = co_await _groupIdByName(*group);
    }
    std::vector<PasswordEntry> entries = co_await _services.storage->getPasswordEntries();
    if (groupId) {
        std::erase_if(entries, [&](const PasswordEntry& entry) { return entry.groupId != *groupId; });
    }
    const std::vector<PasswordEntry> visible =
        visiblePasswordEntries(entries, args.value(QStringLiteral("search")), order);
    if (args.flag(QStringLiteral("json"))) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const PasswordEntry& entry : visible) {
            list.push_back(entrySummary(entry));
        }
        printOut(text(list));
    } else {
        for (const PasswordEntry& entry : visible) {
            printOut(
                QStringLiteral("%1  %2  %3  %4")
                    .arg(entry.id, entry.title, entry.username, passwordEntryType::displayName(entry.type)));
        }
    }
    co_return 0;
}

QCoro::Task<int> Cli::_show(ParsedArgs args) {
    co_await _unlock();
    const auto entry = co_await _findEntry(args.positional().value(0));
    if (!entry) {
        throw Failure(QStringLiteral("条目不存在: ") + args.positional().value(0));
    }
    std::optional<QString> secret;
    if (args.flag(QStringLiteral("reveal"))) {
        secret = EncryptionService::decrypt(entry->encryptedPassword, *_services.auth->masterKey());
    }
    if (args.flag(QStringLiteral("json"))) {
        nlohmann::ordered_json json = entrySummary(*entry);
        json["notes"] =
            entry->notes ? nlohmann::ordered_json(entry->notes->toStdString()) : nlohmann::ordered_json();
        if (secret) {
            json["password"] = secret->toStdString();
        }
        printOut(text(json));
    } else {
        printOut(QStringLiteral("标题: ") + entry->title);
        printOut(QStringLiteral("类型: ") + passwordEntryType::displayName(entry->type));
        printOut(QStringLiteral("网址: ") + entry->website);
        printOut(QStringLiteral("用户名: ") + entry->username);
        printOut(QStringLiteral("密码: ") + (secret ? *secret : QStringLiteral("••••••••")));
        printOut(QStringLiteral("备注: ") + entry->notes.value_or(QString()));
        printOut(QStringLiteral("分组: ") + entry->groupId);
        printOut(QStringLiteral("创建时间: ") + toTimeText(entry->createdAt));
        printOut(QStringLiteral("更新时间: ") + toTimeText(entry->updatedAt));
    }
    co_return 0;
}

QCoro::Task<int> Cli::_edit(ParsedArgs args) {
    std::optional<PasswordEntryType> type;
    if (const auto typeText = args.optional(QStringLiteral("type"))) {
        type = typeOption(*typeText);
    }
    co_await _unlock();
    const auto entry = co_await _findEntry(args.positional().value(0));
    if (!entry) {
        throw Failure(QStringLiteral("条目不存在: ") + args.positional().value(0));
    }
    std::optional<QString> groupId;
    if (const auto group = args.optional(QStringLiteral("group"))) {
        groupId = group->isEmpty() ? QStringLiteral("default") : co_await _groupIdByName(*group);
    }
    // The secret is sealed again on every save, as the edit form does.
    const QString secret =
        args.flag(QStringLiteral("secret-stdin"))
            ? _secrets.next(QStringLiteral("新密码"))
            : EncryptionService::decrypt(entry->encryptedPassword, *_services.auth->masterKey());
    std::optional<QString> notes = args.optional(QStringLiteral("notes"));
    PasswordEntry updated =
        entry->copyWith(args.optional(QStringLiteral("title")), args.optional(QStringLiteral("url")),
                        args.optional(QStringLiteral("username")),
                        EncryptionService::encrypt(secret, *_services.auth->masterKey()), notes, groupId,
                        Timestamp::now(), type);
    if (notes && notes->isEmpty()) {
        updated.notes.reset();
    }
    co_await _entries().updateEntry(updated);
    requireNoError(_entries());
    printOut(updated.id);
    co_return 0;
}

QCoro::Task<int> Cli::_remove(ParsedArgs args) {
    co_await _unlock();
    const QString id = args.positional().value(0);
    if (!co_await _findEntry(id)) {
        throw Failure(QStringLiteral("条目不存在: ") + id);
    }
    co_await _entries().loadEntries();
    co_await _entries().deleteEntry(id);
    requireNoError(_entries());
    co_return 0;
}

QCoro::Task<int> Cli::_group(QString sub, ParsedArgs args) {
    co_await _unlock();
    co_await _groups().loadGroups();
    requireNoError(_groups());
    const std::vector<PasswordGroup> groups = _groups().state().data();
    if (sub == QLatin1String("add")) {
        const QString name = args.positional().value(0);
        if (name.trimmed().isEmpty()) {
            throw UsageError(QStringLiteral("group add needs a name"));
        }
        if (const auto refusal = groupRules::addRefusal(groups, name)) {
            throw Failure(*refusal);
        }
        const PasswordGroup group = groupRules::newGroup(name, static_cast<qint64>(groups.size()));
        co_await _groups().addGroup(group);
        requireNoError(_groups());
        printOut(group.id);
    } else if (sub == QLatin1String("list")) {
        if (args.flag(QStringLiteral("json"))) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const PasswordGroup& group : groups) {
                list.push_back({{"id", group.id.toStdString()},
                                {"name", group.name.toStdString()},
                                {"order", group.order}});
            }
            printOut(text(list));
        } else {
            for (const PasswordGroup& group : groups) {
                printOut(group.id + QStringLiteral("  ") + group.name);
            }
        }
    } else {
        const QString id = args.positional().value(0);
        if (std::none_of(groups.begin(), groups.end(), [&](const PasswordGroup& g) { return g.id == id; })) {
            throw Failure(QStringLiteral("分组不存在: ") + id);
        }
        co_await _groups().deleteGroup(id);
        requireNoError(_groups());
        printOut(QStringLiteral("已删除分组"));
    }
    co_return 0;
}

QCoro::Task<int> Cli::_totp(QString sub, ParsedArgs args) {
    if (sub == QLatin1String("code") && args.positional().isEmpty()) {
        throw UsageError(QStringLiteral("totp code needs an ID or --secret"));
    }
    if (sub == QLatin1String("add") && args.positional().isEmpty() &&
        (!args.has(QStringLiteral("issuer")) || !args.has(QStringLiteral("account")))) {
        throw UsageError(QStringLiteral("totp add needs a link, or --issuer and --account"));
    }
    co_await _unlock();
    TotpEntriesNotifier& totp = _totpEntries();
    if (sub == QLatin1String("add")) {
        if (!args.positional().isEmpty()) {
            if (!co_await totp.addFromUri(args.positional().value(0))) {
                throw Failure(QStringLiteral("无效的 otpauth 链接"));
            }
        } else {
            const QString secret = _secrets.next(QStringLiteral("密钥"));
            if (TotpService::_decodeBase32(secret).isEmpty()) {
                throw Failure(QStringLiteral("无效的密钥"));
            }
            const QString issuer = args.value(QStringLiteral("issuer"));
            const QString account = args.value(QStringLiteral("account"));
            co_await totp.addManual(issuer.isEmpty() ? account : issuer, issuer, account, secret);
        }
        requireNoError(totp);
        printOut(QStringLiteral("已添加"));
        co_return 0;
    }
    co_await totp.loadEntries();
    requireNoError(totp);
    const std::vector<TotpEntry> entries = totp.state().data();
    if (sub == QLatin1String("list")) {
        if (args.flag(QStringLiteral("json"))) {
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const TotpEntry& entry : entries) {
                list.push_back({{"id", entry.id.toStdString()},
                                {"name", entry.name.toStdString()},
                                {"issuer", entry.issuer.toStdString()},
                                {"account", entry.account.toStdString()},
                                {"digits", entry.digits},
                                {"period", entry.period},
                                {"algorithm", entry.algorithm.toStdString()}});
            }
            printOut(text(list));
        } else {
            for (const TotpEntry& entry : entries) {
                printOut(QStringLiteral("%1  %2  %3").arg(entry.id, entry.name, entry.account));
            }
        }
        co_return 0;
    }
    const QString id = args.positional().value(0);
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&](const TotpEntry& e) { return e.id == id; });
    if (found == entries.end()) {
        throw Failure(QStringLiteral("条目不存在: ") + id);
    }
    if (sub == QLatin1String("code")) {
        printOut(TotpService::generateCode(*found));
    } else {
        co_await totp.deleteEntry(id);
        requireNoError(totp);
        printOut(QStringLiteral("已删除"));
    }
    co_return 0;
}

QCoro::Task<int> Cli::_sync(QString sub, ParsedArgs args) {
    if (sub == QLatin1String("configure")) {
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
            const int eq = header.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                throw UsageError(QStringLiteral("--header needs NAME=VALUE"));
            }
            headers.append({header.left(eq), header.mid(eq + 1)});
        }
        if (!headers.isEmpty()) {
            config.customHeaders = headers;
        }
        co_await _unlock();
        if (config.authType == SyncAuthType::bearer && args.flag(QStringLiteral("token-stdin"))) {
            config.token = _secrets.next(QStringLiteral("Bearer Token"));
        }
        if (config.authType == SyncAuthType::basic) {
            config.username = args.value(QStringLiteral("username"));
            config.password = args.flag(QStringLiteral("password-stdin"))
                                  ? _secrets.next(QStringLiteral("密码"))
                                  : QString();
        }
        co_await _settings()._loadSettings();
        co_await _settings().updateSyncConfig(config);
        requireNoError(_settings());
        printOut(QStringLiteral("同步设置已保存"));
        co_return 0;
    }

    co_await _unlock();
    co_await _settings()._loadSettings();
    requireNoError(_settings());
    const std::optional<SyncConfig> stored = _settings().state().data().syncConfig;
    if (!stored) {
        throw Failure(QStringLiteral("未配置同步服务器"));
    }
    SyncService sync(*_platform.credentials);
    sync.init(*stored);

    if (sub == QLatin1String("test")) {
        const bool ok = co_await sync.testConnection();
        if (!ok) {
            throw Failure(QStringLiteral("连接失败"));
        }
        printOut(QStringLiteral("连接成功！"));
        co_return 0;
    }

    if (sub == QLatin1String("upload")) {
        std::optional<QString> custom;
        if (args.flag(QStringLiteral("custom-password-stdin"))) {
            custom = _secrets.next(QStringLiteral("加密密码"));
            if (custom->isEmpty()) {
                throw Failure(QStringLiteral("上传失败: 密码不能为空"));
            }
        }
        std::optional<QString> failure;
        try {
            const SecureBytes masterKey = *_services.auth->masterKeyCopy();
            SecureBytes backupKey = masterKey.clone();
            std::optional<QString> salt;
            if (custom) {
                const QByteArray saltBytes = EncryptionService::generateSalt();
                salt = QString::fromLatin1(saltBytes.toHex());
                backupKey = co_await EncryptionService::deriveKeyAsync(*custom, saltBytes);
            } else {
                salt = co_await _platform.credentials->read(QString::fromLatin1(AuthService::masterSaltKey));
            }
            if (!salt) {
                throw QmError::state(QStringLiteral("请先解锁 Quillmere"));
            }
            BackupService backup(*_services.storage, *_platform.credentials, *_platform.folders);
            const auto document =
                co_await backup.createEncryptedBackup(backupKey.clone(), salt, masterKey.clone());
            if (!co_await sync.uploadData(QString::fromStdString(document.dump()))) {
                throw QmError(QStringLiteral("上传失败"));
            }
            SyncConfig synced = *stored;
            synced.lastSyncedAt = Timestamp::now();
            co_await _settings().updateSyncConfig(synced);
        } catch (const std::exception& error) {
            failure = QStringLiteral("上传失败: ") + errorDisplayText(error);
        }
        if (failure) {
            throw Failure(*failure);
        }
        printOut(QStringLiteral("数据上传成功"));
        co_return 0;
    }

    // download
    std::optional<ImportResult> result;
    std::optional<QString> failure;
    try {
        std::optional<SyncData> data;
        std::optional<QString> connectionFailure;
        try {
            data = co_await sync.downloadData();
        } catch (const std::exception& error) {
            connectionFailure = QStringLiteral("服务器连接失败: ") + errorDisplayText(error);
        }
        if (connectionFailure) {
            throw QmError(*connectionFailure);
        }
        if (!data) {
            throw QmError(QStringLiteral("服务器返回空数据，可能没有上传过数据"));
        }
        const QByteArray bytes = data->documentJson.toUtf8();
        const auto document = nlohmann::ordered_json::parse(bytes.constData(),
                                                            bytes.constData() + bytes.size(), nullptr, false);
        if (document.is_discarded() || !document.is_object()) {
            throw QmError::format(QStringLiteral("服务器数据不是有效的 JSON 对象"));
        }
        result = co_await _importDocument(document, args.flag(QStringLiteral("backup-password-stdin")));
        if (result && result->success) {
            SyncConfig synced = *stored;
            synced.lastSyncedAt = Timestamp::now();
            co_await _settings().updateSyncConfig(synced);
        }
    } catch (const std::exception& error) {
        failure = QStringLiteral("下载失败: ") + errorDisplayText(error);
    }
    if (failure) {
        throw Failure(*failure);
    }
    if (!result) {
        throw Failure(QStringLiteral("下载失败: ") + BackupPasswordRequired::text() +
                      QStringLiteral(" (--backup-password-stdin)"));
    }
    if (!result->success) {
        throw Failure(QStringLiteral("下载完成，") + result->displayText());
    }
    printOut(QStringLiteral("下载完成，") + result->displayText());
    co_return 0;
}

}  // namespace qm::cli
