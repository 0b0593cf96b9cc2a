#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/sync/SyncConfig.h"
#include "state/backup/BackupFlows.h"
#include "state/foundation/FlowOutcome.h"

namespace qm {

class AuthService;
class CredentialStore;
class Preferences;
class Registry;
class SettingsNotifier;

// How an upload is sealed and sent.
struct SyncUploadOptions {
    // Seal the backup with a key from this password and a new salt instead of
    // the master key (for a server shared by several vaults). Must not be empty.
    std::optional<QString> customPassword;
    // Replace the server's document even when it changed since this
    // installation last saw it.
    bool overwrite = false;
    // A server given for this run instead of the stored configuration (see
    // SyncFlows::download).
    std::optional<SyncConfig> server;
};

// The upload and download sequences of the sync buttons and the command line,
// over the sync configuration in the settings. They touch no widget: the
// caller confirms with the person first and shows the outcome's notice.
// Made for one run; the registry must outlive the tasks.
class SyncFlows {
public:
    explicit SyncFlows(Registry& registry);

    // Seals the vault as a backup document (master key and salt, or the custom
    // password's key and a new salt), sends it, then stores the configuration
    // with lastSyncedAt now. Done: "数据上传成功"; failure: "上传失败: " + the
    // error (a server that did not take it: "上传失败: Exception: 上传失败").
    // A server document changed meanwhile: failed with conflict set and the
    // text "上传失败：服务器上的数据已被其他设备更新，请先下载".
    QCoro::Task<FlowOutcome> upload(SyncUploadOptions options);

    // Fetches the document, opens it (asking the prompt for its password when
    // the master key does not) and merges it; lastSyncedAt moves on only when
    // every item came in. Done: "下载完成，" + the import's text; failure:
    // "下载失败: " + the error; a given-up prompt: cancelled.
    //
    // With a server given for this run (upload too), the settings are
    // neither read nor written, so the credential store is not needed: the
    // device id is the stored one when the store answers, else one made for
    // this run.
    QCoro::Task<FlowOutcome> download(PasswordPrompt prompt, std::optional<SyncConfig> server = std::nullopt);

    // Whether a download with config completes: "连接成功！" or "连接失败".
    QCoro::Task<FlowOutcome> testConnection(SyncConfig config);

    // The stored sync configuration, loading the settings first when needed;
    // nothing when none is configured.
    QCoro::Task<std::optional<SyncConfig>> storedConfig();

private:
    QCoro::Task<> _stampLastSync(SyncConfig config);
    // server, else the stored configuration; raises when there is none.
    QCoro::Task<SyncConfig> _configOf(std::optional<SyncConfig> server);

    Registry& _registry;
    std::shared_ptr<AuthService> _auth;
    std::shared_ptr<CredentialStore> _credentials;
    std::shared_ptr<SettingsNotifier> _settings;
    // Where the sync client keeps the ETag of the document last seen per endpoint.
    std::shared_ptr<Preferences> _preferences;
};

}  // namespace qm
