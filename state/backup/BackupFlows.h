#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/backup/DecryptedBackup.h"
#include "core/storage/ImportResult.h"
#include "state/foundation/FlowOutcome.h"

namespace qm {

class AuthService;
class Folders;
class Registry;
class StorageService;

// Whether a typed password opens the backup at hand.
using PasswordCheck = std::function<QCoro::Task<bool>(QString)>;
// Asks the person for the password a backup was made with. It may offer any
// number of attempts to the check and returns the one the check accepted, or
// nothing when the person gave up. The window shows its password dialog
// ("输入备份密码" / "请输入导出此备份时使用的密码"); the command line reads a line.
using PasswordPrompt = std::function<QCoro::Task<std::optional<QString>>(PasswordCheck)>;

// The backup flows of the sync page, the settings page and the command line:
// export under the master key, and opening a backup document (asking for its
// own password when the master key does not open it) and merging it into the
// vault. They touch no widget: the caller asks for input and shows the outcome.
// Made for one run; the registry must outlive the tasks.
class BackupFlows {
public:
    using Json = nlohmann::ordered_json;

    explicit BackupFlows(Registry& registry);

    // Writes a backup of the vault under the master key into the backups
    // folder and prunes old ones; with copyTo (a file or a folder) the file
    // is also copied there and the copy is the outcome's path. An existing
    // file is never replaced unless overwrite is set, and nothing is ever
    // written inside the data directory (links and ".." resolved): both are
    // refused before anything is written. Locked: "请先解锁 Quillmere"
    // (plain); failure: "导出失败: " + the error.
    QCoro::Task<FlowOutcome> exportBackup(std::optional<QString> copyTo = std::nullopt,
                                          bool overwrite = false);

    // Reads the file and merges it (see mergeDocument). Locked: "请先解锁
    // Quillmere" (plain); failure: "导入失败: " + the error; a given-up prompt:
    // cancelled; else the import's result.
    QCoro::Task<FlowOutcome> importFile(QString path, PasswordPrompt prompt);

    // Opens the document with the master key, or with the password the prompt
    // gets accepted, and merges it; then reloads the item, group and
    // authenticator lists when anything came in. Nothing when the prompt was
    // given up (or is empty and a password is needed); raises on anything else
    // (a locked vault is the state error "请先解锁 Quillmere").
    QCoro::Task<std::optional<ImportResult>> mergeDocument(Json document, PasswordPrompt prompt);

    // The document opened with key, else with the password the prompt gets
    // accepted; nothing when the prompt is given up. Errors other than a
    // needed password pass to the caller.
    QCoro::Task<std::optional<DecryptedBackup>> decryptWithPasswordPrompt(Json document, SecureBytes key,
                                                                          PasswordPrompt prompt);

    // The UTF-8 JSON object in a file; raises a format error for anything else.
    // Parsed on a worker: a large vault's document takes a while.
    static QCoro::Task<Json> readDocument(QString path);
    // Text from a file or a server as a backup document object; what names it in the error.
    static QCoro::Task<Json> parseDocument(QByteArray text, QString what);

    // The safety backup written before the last merge of this run, if one was.
    const std::optional<QString>& safetyBackupPath() const { return _safetyBackupPath; }
    // A failure text that happened after the safety backup, with where it is.
    QString withSafetyBackupNote(QString failure) const;

private:
    // Runs right before a document is merged into the vault.
    QCoro::Task<> _beforeMerge();
    QCoro::Task<> _reloadLists();
    SecureBytes _requireKey() const;

    Registry& _registry;
    std::shared_ptr<StorageService> _storage;
    std::shared_ptr<AuthService> _auth;
    std::shared_ptr<Folders> _folders;
    std::optional<QString> _safetyBackupPath;
};

}  // namespace qm
