#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/net/HttpClient.h"
#include "core/sync/SyncConfig.h"
#include "platform/CredentialStore.h"
#include "platform/Preferences.h"

namespace qm {

// Result of a download: the backup document as compact JSON text, and the
// server's ETag of it (empty when the server sends none).
struct SyncData {
    QString documentJson;
    QByteArray etag;
};

// Moves one encrypted backup document between this installation and the
// user's sync server: POST uploads it inside an envelope, GET fetches it
// back, both on exactly the configured URL. Made for one operation; the
// object must outlive the tasks it starts.
class SyncService {
public:
    // Version-4 UUID in its 36-character lower-case form.
    using UuidGenerator = std::function<QString()>;

    // A transfer that sends or receives nothing for this long is abandoned,
    // so a server that accepts the connection and never answers cannot keep
    // the sync page busy for ever.
    static constexpr std::chrono::milliseconds defaultTransferTimeout{60000};
    // Larger responses are abandoned instead of being held in memory: a
    // backup of a large vault is a few megabytes.
    static constexpr qint64 defaultMaxResponseBytes = 256LL * 1024 * 1024;

    explicit SyncService(CredentialStore& credentials, UuidGenerator uuid = {});
    ~SyncService();
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    void init(SyncConfig config);
    // Where the ETag of the document last seen on each endpoint is kept
    // (preferences, keyed by the endpoint address). Without it no upload
    // names what it replaces.
    void setEtagMemory(Preferences* preferences) { _etags = preferences; }
    // The device id sent with uploads instead of the stored one (nothing is
    // read from or written to the credential store for it).
    void setDeviceId(QString deviceId) { _deviceId = std::move(deviceId); }
    // The held configuration; its lastSyncedAt moves on after a success.
    const std::optional<SyncConfig>& config() const { return _config; }

    // True when the server answered 200 or 201, false for another 2xx
    // status. Raises "Sync is not enabled", SyncConflict when the server
    // refused with 412 because its document changed since this installation
    // last saw it (or it holds one this installation never saw), or
    // a general error with the failure's own words for anything else (a
    // redirect included: an upload is never re-sent). With an ETag memory
    // and without `overwrite` the upload names the remembered ETag
    // (If-Match), or asks that nothing be stored yet (If-None-Match: *) when
    // none is remembered; its answer's ETag is remembered.
    QCoro::Task<bool> uploadData(QString text, bool overwrite = false);
    // Nothing when the server answered another 2xx status or an empty 200.
    // Raises "Sync is not enabled", or a general error with the failure's own
    // words (including a body that is not a backup document).
    QCoro::Task<std::optional<SyncData>> downloadData();
    // Whether a download completes without error.
    QCoro::Task<bool> testConnection();
    // Remembers a downloaded document's ETag; called once its content has
    // been taken into the vault, so an upload never replaces what was not.
    void rememberDownloaded(const SyncData& data);

    // The preferences key of an endpoint's remembered ETag.
    static QString etagKey(const QString& endpointUrl);

    void setTransferTimeout(std::chrono::milliseconds timeout) { _transferTimeout = timeout; }
    void setMaxResponseBytes(qint64 bytes) { _maxResponseBytes = bytes; }

private:
    friend class SyncServiceTest;  // checks the headers and the device id directly

    // Content type plus the chosen authentication; custom headers replace
    // headers of the same name (compared without regard to case, as HTTP does).
    SyncHeaders _buildHeaders() const;
    // The stored device id, created and stored first when there is none.
    QCoro::Task<QString> _getDeviceId();
    void _updateLastSyncTime();
    void _requireEnabled() const;
    void _rememberEtag(const QByteArray& etag);
    // One exchange with the endpoint through the shared HTTP stack; raises
    // with the texts people read for statuses outside 200..299, oversized
    // bodies and redirects that are not followed. A 412 comes back as a
    // response when allowPreconditionFailed is set.
    QCoro::Task<HttpResponse> _send(HttpMethod method, QByteArray body,
                                    std::optional<QPair<QByteArray, QByteArray>> precondition,
                                    bool allowPreconditionFailed);

    CredentialStore& _credentials;
    UuidGenerator _uuid;
    QNetworkAccessManager _network;
    std::optional<SyncConfig> _config;
    std::optional<QString> _deviceId;
    Preferences* _etags = nullptr;
    std::chrono::milliseconds _transferTimeout = defaultTransferTimeout;
    qint64 _maxResponseBytes = defaultMaxResponseBytes;
};

}  // namespace qm
