/*
 * Runs the update page's flow as three coroutines that hand data on through the shared state: a
 * check stores updateInfo, the download reads it and stores downloadPath, and the installation
 * reads both. State changes go through _update, which merges the given fields into the current
 * state and passes the result to setState. The notifier can be destroyed during a co_await, so
 * each coroutine holds a QPointer to it and looks at that before touching a member again.
 */
#include "state/update/UpdateNotifier.h"

#include <QPointer>

#include "common/QmError.h"

namespace qm {

namespace {
const QString source = QStringLiteral("UpdateNotifier");
}  // namespace

// An empty optional in the changes means keep, not clear: {.status = downloading} leaves
// updateInfo in place, and installUpdate still finds it later.
UpdateState UpdateState::copyWith(Changes changes) const {
    UpdateState next = *this;
    next.status = changes.status.value_or(status);
    if (changes.updateInfo) {
        next.updateInfo = std::move(changes.updateInfo);
    }
    if (changes.currentVersion) {
        next.currentVersion = std::move(changes.currentVersion);
    }
    if (changes.downloadProgress) {
        next.downloadProgress = std::move(changes.downloadProgress);
    }
    if (changes.downloadPath) {
        next.downloadPath = std::move(changes.downloadPath);
    }
    if (changes.errorMessage) {
        next.errorMessage = std::move(changes.errorMessage);
    }
    return next;
}

UpdateNotifier::UpdateNotifier(std::shared_ptr<UpdateService> service,
                               std::shared_ptr<UpdateDownloader> downloader,
                               InstallerFactory installerFactory, LogService& log)
    : _service(std::move(service)),
      _downloader(std::move(downloader)),
      _installerFactory(std::move(installerFactory)),
      _log(log) {}

// The statuses installed, error and cancelled are left out, so a new check or download can start
// after any of them.
bool UpdateNotifier::_holdsDownload() const {
    const UpdateStatus status = state().status;
    return status == UpdateStatus::downloading || status == UpdateStatus::downloaded ||
           status == UpdateStatus::installing;
}

QCoro::Task<> UpdateNotifier::checkUpdate() {
    // A running or finished download stays the page's next step: a new check
    // would offer a second download and hide "安装更新".
    if (_holdsDownload()) {
        co_return;
    }
    QPointer<UpdateNotifier> guard(this);
    // This copy keeps the service alive over the co_await even when the notifier, and with it
    // _service, is gone.
    const std::shared_ptr<UpdateService> service = _service;
    _update({.status = UpdateStatus::checking});
    std::optional<UpdateCheckResult> result;
    std::optional<QString> failure;
    try {
        result = co_await service->checkUpdate();
    } catch (const std::exception& error) {
        // Only an unreadable installed version gets here; the page shows it like any failed check.
        failure = errorDisplayText(error);
    }
    if (!guard) {
        co_return;
    }
    // Tested first because result is empty after an exception, and the branches below dereference
    // it.
    if (failure) {
        _update({.status = UpdateStatus::error, .errorMessage = failure});
    } else if (service->updateServer().isEmpty()) {
        // Nothing was asked, so nothing is known about newer versions.
        _update({.status = UpdateStatus::error,
                 .currentVersion = result->currentVersion,
                 .errorMessage = tr("未配置更新服务器")});
    } else if (result->hasUpdate && result->updateInfo) {
        _update({.status = UpdateStatus::available,
                 .updateInfo = result->updateInfo,
                 .currentVersion = result->currentVersion});
    } else if (!result->errorMessage) {
        _update({.status = UpdateStatus::upToDate, .currentVersion = result->currentVersion});
    } else {
        _update({.status = UpdateStatus::error, .errorMessage = result->errorMessage});
    }
}

QCoro::Task<> UpdateNotifier::downloadUpdate() {
    if (!state().updateInfo || _holdsDownload()) {
        co_return;
    }
    QPointer<UpdateNotifier> guard(this);
    const std::shared_ptr<UpdateDownloader> downloader = _downloader;
    const UpdateInfo info = *state().updateInfo;
    // Set before the first suspension, so a second call made while this one waits returns at
    // _holdsDownload.
    _update({.status = UpdateStatus::downloading});
    // Named, not a temporary inside the co_await: GCC 12 mishandles those.
    std::function<void(const DownloadProgress&)> onProgress = [guard](const DownloadProgress& progress) {
        // Only the progress changes here: a report arriving after a cancel does not turn the
        // status back to downloading.
        if (guard) {
            guard->_update({.downloadProgress = progress});
        }
    };
    DownloadResult result = co_await downloader->downloadUpdate(info, onProgress);
    if (!guard) {
        co_return;
    }
    // A finished file counts even after a cancel; a failure is shown only when the download was
    // not cancelled.
    if (result.success && result.filePath) {
        _update({.status = UpdateStatus::downloaded, .downloadPath = result.filePath});
    } else if (state().status != UpdateStatus::cancelled) {
        _update({.status = UpdateStatus::error, .errorMessage = result.error.value_or(tr("未知错误"))});
    }
}

void UpdateNotifier::cancelDownload() {
    // Marked first: the downloader may finish the aborted download before
    // returning, and that failure must not show as an error.
    _update({.status = UpdateStatus::cancelled});
    _downloader->cancelDownload();
}

QCoro::Task<> UpdateNotifier::installUpdate() {
    // The path outlives a failed installation, so installing can be tried again without another
    // download.
    if (!state().downloadPath) {
        co_return;
    }
    QPointer<UpdateNotifier> guard(this);
    const QString path = *state().downloadPath;
    // The installer checks the file against the update it was downloaded for.
    const UpdateInfo info = state().updateInfo.value_or(UpdateInfo{});
    _update({.status = UpdateStatus::installing});
    bool installed = false;
    std::optional<QString> failure;
    std::unique_ptr<UpdateInstaller> installer;
    try {
        // Inside the try, so a factory that throws ends in the error state too.
        installer = _installerFactory();
        installed = co_await installer->installUpdate(path, info);
    } catch (const std::exception& error) {
        failure = errorDisplayText(error);
        // _log is a member, so it is out of reach once the notifier is gone.
        if (guard) {
            _log.e(QStringLiteral("安装更新异常"), source, error);
        }
    }
    if (!guard) {
        co_return;
    }
    if (failure) {
        _update({.status = UpdateStatus::error, .errorMessage = failure});
    } else if (installed) {
        _update({.status = UpdateStatus::installed});
        _log.i(QStringLiteral("更新安装成功"), source);
    } else {
        _update({.status = UpdateStatus::error, .errorMessage = tr("安装失败，请手动安装下载的更新文件")});
        _log.e(QStringLiteral("更新安装失败"), source);
    }
}

}  // namespace qm
