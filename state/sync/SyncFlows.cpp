/*
 * Moves backup documents between the vault and the sync server and turns the results into outcomes
 * a caller can show. A run picks its configuration, either the one given for it or the stored one,
 * and builds its own SyncService. Upload seals, writes out and sends a document; download fetches,
 * parses and merges one. Errors raised during these exchanges become failure texts, while
 * storedConfig and testConnection let theirs through. Only runs on the stored configuration write
 * lastSyncedAt back, after the exchange has succeeded.
 */
#include "state/sync/SyncFlows.h"

#include <QCoreApplication>
#include <QUuid>

#include "common/QmError.h"
#include "core/async/WorkerTask.h"
#include "core/backup/BackupService.h"
#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"
#include "core/security/CredentialKeys.h"
#include "core/sync/SyncConflict.h"
#include "core/sync/SyncService.h"
#include "state/registry/CredentialStoreProvider.h"
#include "state/registry/Providers.h"
#include "state/settings/SettingsNotifier.h"
#include "state/update/AutoUpdateManagerProvider.h"

namespace qm {

namespace {

const char* const lockedText = QT_TRANSLATE_NOOP("SyncFlows", "请先解锁 Quillmere");
const char* const notConfiguredText = QT_TRANSLATE_NOOP("SyncFlows", "未配置同步服务器");

// The key and salt text an upload is sealed with.
struct UploadKey {
    SecureBytes key;
    // Hex text. It stays empty when the password service has no master salt to give, which
    // upload() treats like a locked vault.
    std::optional<QString> salt;
};

QCoro::Task<UploadKey> uploadKey(const SyncUploadOptions& options, const SecureBytes& masterKey,
                                 AuthService& auth) {
    UploadKey chosen;
    if (options.customPassword) {
        // The salt is used in two forms: raw bytes for deriving the key, and hex text for the
        // backup document. Bytes 0A FF, for instance, become the text "0aff".
        const QByteArray salt = EncryptionService::generateSalt();
        chosen.salt = QString::fromLatin1(salt.toHex());
        chosen.key = co_await EncryptionService::deriveKeyAsync(*options.customPassword, salt);
    } else {
        // A clone, because upload() still needs its own copy and later moves that into the backup.
        chosen.key = masterKey.clone();
        QCoro::Task<std::optional<QString>> reading = auth.masterSaltHex();
        chosen.salt = co_await reading;
    }
    co_return chosen;
}

// A server given for one run stores nothing, so it needs no writable
// credential store: the stored device id when there is one, else one for this run.
QCoro::Task<> nameDeviceForThisRun(SyncService& sync, CredentialStore& credentials) {
    std::optional<QString> stored;
    try {
        QCoro::Task<std::optional<QString>> reading = credentials.read(CredentialKeys::deviceId);
        stored = co_await reading;
    } catch (const std::exception&) {
        // A store that cannot be read counts as one without an id, so the run goes on.
        stored.reset();
    }
    // A new id is a UUID without braces, 36 characters long. It is not written back, so another
    // run that finds no stored id gets a different one.
    sync.setDeviceId(stored.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

}  // namespace

// The first read of settingsProvider starts loading the settings but does not wait for it, which
// is why storedConfig() may still find none.
SyncFlows::SyncFlows(Registry& registry)
    : _registry(registry),
      _auth(registry.read(authServiceProvider)),
      _credentials(registry.read(credentialStoreProvider)),
      _settings(registry.read(settingsProvider)),
      _preferences(registry.read(preferencesProvider)) {}

QCoro::Task<std::optional<SyncConfig>> SyncFlows::storedConfig() {
    // No settings can mean not loaded yet or failed earlier, so this call also serves as a new
    // attempt after a failure.
    if (!_settings->settingsOrNull()) {
        co_await _settings->loadSettings();
    }
    const AppSettings* settings = _settings->settingsOrNull();
    // A credential store failure ends up in the notifier's state, not as an exception from
    // loadSettings(), so it has to be looked for here and raised with its message.
    if (!settings) {
        throw QmError(_settings->state().failure().message);
    }
    co_return settings->syncConfig;
}

QCoro::Task<SyncConfig> SyncFlows::_configOf(std::optional<SyncConfig> server) {
    if (server) {
        co_return *server;
    }
    QCoro::Task<std::optional<SyncConfig>> reading = storedConfig();
    const std::optional<SyncConfig> stored = co_await reading;
    if (!stored) {
        throw QmError::state(QCoreApplication::translate("SyncFlows", notConfiguredText));
    }
    co_return *stored;
}

QCoro::Task<> SyncFlows::_stampLastSync(SyncConfig config) {
    // config is the function's own copy, so the caller's keeps its old time. A failed write raises
    // to upload() or download() and becomes their failure text.
    config.lastSyncedAt = Timestamp::now();
    QCoro::Task<> saving = _settings->updateSyncConfig(std::move(config));
    co_await saving;
}

QCoro::Task<FlowOutcome> SyncFlows::upload(SyncUploadOptions options) {
    const QString prefix = QCoreApplication::translate("SyncFlows", "上传失败: ");
    // An absent password means sealing with the master key. One that is present but empty is
    // refused before a key is derived or the server contacted.
    if (options.customPassword && options.customPassword->isEmpty()) {
        co_return FlowOutcome::failed(prefix + QCoreApplication::translate("SyncFlows", "密码不能为空"));
    }
    if (!_auth->masterKey()) {
        co_return FlowOutcome::failed(QCoreApplication::translate("SyncFlows", lockedText));
    }
    // The result is gathered in these two variables and turned into an outcome after the try
    // block. A conflict is kept apart from failure so that it shows its own text without the
    // prefix.
    std::optional<QString> failure;
    bool conflict = false;
    const bool forThisRun = options.server.has_value();
    try {
        QCoro::Task<SyncConfig> choosing = _configOf(options.server);
        const SyncConfig config = co_await choosing;
        // The vault can lock while the configuration is awaited, so the check above is not enough.
        // From here on the upload works with its own copy of the key.
        std::optional<SecureBytes> masterKey = _auth->masterKeyCopy();
        if (!masterKey) {
            throw QmError::state(QCoreApplication::translate("SyncFlows", lockedText));
        }
        UploadKey sealing = co_await uploadKey(options, *masterKey, *_auth);
        if (!sealing.salt) {
            throw QmError::state(QCoreApplication::translate("SyncFlows", lockedText));
        }
        BackupService backup(*_registry.read(storageServiceProvider), *_auth,
                             *_registry.read(foldersProvider));
        // The sealing key and the master key are separate arguments: with a custom password they
        // differ, otherwise they hold the same bytes.
        QCoro::Task<BackupService::Json> building =
            backup.createEncryptedBackup(std::move(sealing.key), sealing.salt, std::move(*masterKey));
        const BackupService::Json document = co_await building;
        // A large vault's document text takes a while to write out.
        QCoro::Task<QString> writing =
            runOnWorker<QString>([&document] { return QString::fromStdString(document.dump()); });
        // The worker reads document by reference. That works because document lives in this
        // coroutine's frame, which waits here until the text is finished.
        const QString text = co_await writing;
        SyncService sync(*_credentials);
        // Each run makes a new SyncService, so what earlier runs learned about the server's
        // document has to come from the preferences.
        sync.setEtagMemory(_preferences.get());
        sync.init(config);
        if (forThisRun) {
            QCoro::Task<> naming = nameDeviceForThisRun(sync, *_credentials);
            co_await naming;
        }
        bool accepted = false;
        try {
            QCoro::Task<bool> sending = sync.uploadData(text, options.overwrite);
            accepted = co_await sending;
        } catch (const SyncConflict&) {
            // Caught here so that the outer handler does not turn it into an ordinary failure; the
            // time stamp below is then skipped.
            conflict = true;
        }
        if (!conflict) {
            if (!accepted) {
                throw QmError(QCoreApplication::translate("SyncFlows", "上传失败"));
            }
            if (!forThisRun) {
                QCoro::Task<> stamping = _stampLastSync(config);
                co_await stamping;
            }
        }
    } catch (const std::exception& error) {
        failure = prefix + errorDisplayText(error);
    }
    if (conflict) {
        FlowOutcome outcome = FlowOutcome::failed(SyncConflict::text());
        // Lets the caller tell this case from other failures without comparing texts, for example
        // to offer an upload with overwrite set.
        outcome.conflict = true;
        co_return outcome;
    }
    if (failure) {
        co_return FlowOutcome::failed(*failure);
    }
    FlowOutcome outcome;
    outcome.notice =
        FlowNotice{FlowNotice::Tone::success, QCoreApplication::translate("SyncFlows", "数据上传成功")};
    co_return outcome;
}

QCoro::Task<FlowOutcome> SyncFlows::download(PasswordPrompt prompt, std::optional<SyncConfig> server) {
    std::optional<ImportResult> result;
    std::optional<QString> failure;
    // Declared before the try block because both the handler and the incomplete import at the end
    // ask it for the safety backup note.
    BackupFlows backup(_registry);
    const bool forThisRun = server.has_value();
    try {
        QCoro::Task<SyncConfig> choosing = _configOf(std::move(server));
        const SyncConfig config = co_await choosing;
        SyncService sync(*_credentials);
        sync.setEtagMemory(_preferences.get());
        sync.init(config);
        // A failed exchange reads as its own reason after "下载失败: ", in one sentence.
        QCoro::Task<std::optional<SyncData>> fetching = sync.downloadData();
        const std::optional<SyncData> data = co_await fetching;
        if (!data) {
            throw QmError(QCoreApplication::translate("SyncFlows", "服务器返回空数据，可能没有上传过数据"));
        }
        QCoro::Task<BackupFlows::Json> parsing = BackupFlows::parseDocument(
            data->documentJson.toUtf8(), QCoreApplication::translate("SyncFlows", "服务器数据"));
        BackupFlows::Json document = co_await parsing;
        // Checked after the fetch and the parsing, since the vault can lock during either; what
        // counts is holding the key when the merge starts.
        if (!_auth->masterKey()) {
            throw QmError::state(QCoreApplication::translate("SyncFlows", lockedText));
        }
        QCoro::Task<std::optional<ImportResult>> merging =
            backup.mergeDocument(std::move(document), std::move(prompt));
        result = co_await merging;
        // After an incomplete import the document is not remembered and the time is not moved.
        // Otherwise a later upload could replace items on the server that never reached this
        // vault.
        if (result && result->success) {
            // Everything came in: uploads may now replace this document.
            sync.rememberDownloaded(*data);
            if (!forThisRun) {
                QCoro::Task<> stamping = _stampLastSync(config);
                co_await stamping;
            }
        }
    } catch (const std::exception& error) {
        failure = backup.withSafetyBackupNote(QCoreApplication::translate("SyncFlows", "下载失败: ") +
                                              errorDisplayText(error));
    }
    if (failure) {
        co_return FlowOutcome::failed(*failure);
    }
    // No error and no result: the merge ended without importing because the password prompt was
    // given up.
    if (!result) {
        co_return FlowOutcome::cancelled();
    }
    FlowOutcome outcome =
        FlowOutcome::importedWith(*result, QCoreApplication::translate("SyncFlows", "下载完成，"));
    // An incomplete import raises nothing, so the handler above has not added the note. This
    // relies on importedWith() having set a notice.
    if (!result->success) {
        outcome.notice->text = backup.withSafetyBackupNote(outcome.notice->text);
    }
    co_return outcome;
}

// Works on the configuration passed in, not the stored one, and neither stamps the time nor hands
// over the ETag memory. A plain false becomes the failed outcome, while an exception from the
// service reaches the caller.
QCoro::Task<FlowOutcome> SyncFlows::testConnection(SyncConfig config) {
    SyncService sync(*_credentials);
    sync.init(std::move(config));
    const bool ok = co_await sync.testConnection();
    if (!ok) {
        co_return FlowOutcome::failed(QCoreApplication::translate("SyncFlows", "连接失败"));
    }
    FlowOutcome outcome;
    outcome.notice =
        FlowNotice{FlowNotice::Tone::success, QCoreApplication::translate("SyncFlows", "连接成功！")};
    co_return outcome;
}

}  // namespace qm
