// Commands on the vault as a whole: init, passwd, box dump.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "boxstore/BoxStore.h"
#include "cli/Command.h"
#include "cli/CommandContext.h"
#include "core/security/AuthService.h"
#include "core/security/MasterPasswordRules.h"
#include "core/storage/BoxJson.h"
#include "core/storage/EncryptedDataAdapter.h"
#include "core/storage/StorageService.h"

namespace qm::cli {

namespace {

// Starts the services without unlocking, since there is no password yet to unlock with. Each
// refusal comes before setupMasterPassword, so a failed init sets no password.
QCoro::Task<int> runInit(CommandContext& cli, ParsedArgs) {
    co_await cli.start();
    // Three answers: true, false, or empty when it could not be found out. Empty must not be read
    // as false, because a password may exist that this session cannot see.
    const std::optional<bool> has = co_await cli.hasMasterPassword();
    if (has && *has) {
        throw Failure(QCoreApplication::translate("VaultCommands", "主密码已存在"));
    }
    // Records without a proof in the folder (from before it kept one) or in
    // this credential store: a new password would leave them unreadable.
    if (cli.storage().holdsRecords()) {
        // Either way the vault is refused; the answer decides the advice: unlock in a session that
        // reaches the keyring, or start in a new directory and import a backup. An unknown answer
        // with no records goes on to create the vault.
        if (!has) {
            throw Failure(QCoreApplication::translate(
                "VaultCommands",
                "此目录中已有密码库，它的主密码只记录在系统密钥环中，而系统密钥环无法连接。"
                "请在能使用系统密钥环的会话中解锁一次。"));
        }
        throw Failure(QCoreApplication::translate(
            "VaultCommands",
            "此目录中已有密码库，但本机的凭据存储中没有它的主密码。请在新目录中初始化后导入备份。"));
    }
    const QString password = cli.secret(QCoreApplication::translate("VaultCommands", "主密码"));
    // One input line, with no repetition to compare it to; the setup form of the rules is applied
    // to it alone.
    const QString problem = masterPasswordRules::passwordProblem(password, masterPasswordRules::Form::setup);
    if (!problem.isEmpty()) {
        throw Failure(problem);
    }
    co_await cli.auth().setupMasterPassword(password);
    printNotice(QCoreApplication::translate("VaultCommands", "密码库已创建: ") + cli.dataDirectory());
    co_return 0;
}

// Reads three lines in a fixed order: current, new, new again. All are read before any check, so a
// script can send them together.
QCoro::Task<int> runPasswd(CommandContext& cli, ParsedArgs) {
    co_await cli.requireMasterPassword();
    const QString current = cli.secret(QCoreApplication::translate("VaultCommands", "当前密码"));
    const QString next = cli.secret(QCoreApplication::translate("VaultCommands", "新密码"));
    const QString confirmation = cli.secret(QCoreApplication::translate("VaultCommands", "确认新密码"));
    const masterPasswordRules::Problems problems =
        masterPasswordRules::check(next, confirmation, masterPasswordRules::Form::change);
    if (!problems.ok()) {
        // One problem is reported at a time, and that of the new password comes before a mismatch
        // with its confirmation.
        throw Failure(problems.password.isEmpty() ? problems.confirmation : problems.password);
    }
    // The current password is first tested here, after the new one has passed its rules. A weak
    // new password is thus reported even when the current one is wrong too.
    if (!co_await cli.auth().changeMasterPassword(current, next)) {
        throw Failure(QCoreApplication::translate("VaultCommands", "当前密码不正确"));
    }
    printNotice(QCoreApplication::translate("VaultCommands", "密码已成功修改"));
    co_return 0;
}

// Reads a box file as it is, for inspection: no service starts, nothing is created.
QCoro::Task<int> runBoxDump(CommandContext&, ParsedArgs args) {
    const QString directory = QDir(args.positional().value(0)).absolutePath();
    const QString name = args.positional().value(1);
    // The name becomes part of a file path, so separators, "." and ".." are refused: with them it
    // could point outside the given directory.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String("..")) {
        throw UsageError(
            QCoreApplication::translate("Cli", "box name must be a plain name, not a path: \"%1\"")
                .arg(name));
    }
    if (!QDir(directory).exists()) {
        throw Failure(QCoreApplication::translate("Cli", "quillmere-cli: no such directory: ") + directory);
    }
    // The file name is the lower-cased box name plus the extension, so "Notes" and "notes" lead to
    // the same file.
    const QString file =
        QDir(directory).filePath(name.toLower() + QString::fromLatin1(BoxStore::dataExtension));
    if (!QFileInfo(file).isFile()) {
        throw Failure(QCoreApplication::translate("Cli", "quillmere-cli: no such box: ") + file);
    }
    // A store of its own, apart from the one behind cli. The adapter has to be registered before
    // the box is opened, so that encrypted records arrive as EncryptedData for the test in the
    // loop.
    BoxStore store;
    store.registerAdapter(std::make_shared<EncryptedDataAdapter>());
    store.setHome(directory);
    // Read-only: a dump never locks, repairs or creates a box.
    auto box = store.openBoxReadOnly(name);
    // Damage is reported on the error stream and the dump goes on with the records that remain.
    // The exit code stays 0, so a script has to watch that stream.
    if (const auto& damage = box->damage()) {
        printErr(QCoreApplication::translate("VaultCommands", "部分数据已损坏：%1 条记录无法读取")
                     .arg(damage->lostRecords));
    }
    for (const BoxKey& key : box->keys()) {
        nlohmann::ordered_json line;
        // Integer and text keys stay distinct in the output: 7 is written as 7, the text "7" in
        // quotes.
        if (key.isInteger()) {
            line["key"] = key.integer();
        } else {
            line["key"] = key.text().toStdString();
        }
        const BoxValue value = *box->get(key);
        // Encrypted records are written in their encrypted form; no password is asked for and
        // nothing is decrypted. Other values go through the general conversion.
        if (const auto* encrypted = value.objectAs<EncryptedData>()) {
            line["value"] = encrypted->toJson();
        } else {
            line["value"] = boxjson::toJson(value);
        }
        printOut(QString::fromStdString(line.dump()));
    }
    box->close();
    co_return 0;
}

}  // namespace

// None of these handlers calls unlock: init has no password yet, passwd hands the current one to
// the change itself, and box dump works on the file alone.
QList<Command> vaultCommands() {
    return {
        {QStringLiteral("init"),
         {},
         0,
         0,
         QCoreApplication::translate("Cli",
                                     "create the master password (read from standard input) for a new vault"),
         {},
         &runInit},
        {QStringLiteral("passwd"),
         {},
         0,
         0,
         QCoreApplication::translate(
             "Cli",
             "change the master password: input lines are the current one, the new one, the new one "
             "again"),
         {},
         &runPasswd},
        {QStringLiteral("box dump"),
         QStringLiteral("DIR NAME"),
         2,
         2,
         QCoreApplication::translate(
             "Cli", "every key and value of a box file, one JSON object per line (read-only)"),
         {},
         &runBoxDump},
    };
}

}  // namespace qm::cli
