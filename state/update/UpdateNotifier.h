#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/logging/LogService.h"
#include "core/update/UpdateDownloader.h"
#include "core/update/UpdateInfo.h"
#include "core/update/UpdateInstaller.h"
#include "core/update/UpdateService.h"
#include "state/foundation/StateHolder.h"
#include "state/registry/Registry.h"

namespace qm {

enum class UpdateStatus {
    checking,
    upToDate,
    available,
    downloading,
    downloaded,
    installing,
    installed,
    error,
    cancelled
};

// What the update page shows. Fields are only ever replaced, never cleared:
// an old error text or download path stays until a newer one takes its place.
struct UpdateState {
    UpdateStatus status = UpdateStatus::upToDate;
    std::optional<UpdateInfo> updateInfo{};
    std::optional<AppVersion> currentVersion{};
    std::optional<DownloadProgress> downloadProgress{};
    std::optional<QString> downloadPath{};
    std::optional<QString> errorMessage{};

    struct Changes {
        std::optional<UpdateStatus> status{};
        std::optional<UpdateInfo> updateInfo{};
        std::optional<AppVersion> currentVersion{};
        std::optional<DownloadProgress> downloadProgress{};
        std::optional<QString> downloadPath{};
        std::optional<QString> errorMessage{};
    };
    UpdateState copyWith(Changes changes) const;
};

// Drives one check, download and installation at a time for the update page.
// The state outlives the page; a download keeps running (and still reports)
// when a new check starts.
class UpdateNotifier : public StateHolder<UpdateState> {
    Q_OBJECT
public:
    using InstallerFactory = std::function<std::unique_ptr<UpdateInstaller>()>;

    UpdateNotifier(std::shared_ptr<UpdateService> service, std::shared_ptr<UpdateDownloader> downloader,
                   InstallerFactory installerFactory, LogService& log = LogService::instance());

    // Without an update server it ends in the error "未配置更新服务器"; while a
    // download runs or waits to be installed it does nothing.
    QCoro::Task<> checkUpdate();
    // Does nothing without an update to fetch or while one is held.
    QCoro::Task<> downloadUpdate();
    void cancelDownload();
    // Does nothing before a download completed.
    QCoro::Task<> installUpdate();

private:
    bool _holdsDownload() const;
    void _update(UpdateState::Changes changes) { setState(state().copyWith(std::move(changes))); }

    std::shared_ptr<UpdateService> _service;
    std::shared_ptr<UpdateDownloader> _downloader;
    InstallerFactory _installerFactory;
    LogService& _log;
};

// One notifier for the process, with the configured update server and the
// desktop's file opener.
inline const Provider<UpdateNotifier> updateNotifierProvider(
    QStringLiteral("updateNotifierProvider"), [](Registry&) {
        return std::make_shared<UpdateNotifier>(std::make_shared<UpdateService>(),
                                                std::make_shared<UpdateDownloader>(),
                                                [] { return std::make_unique<UpdateInstaller>(); });
    });

}  // namespace qm
