/*
 * Decides when the update service is asked for news and keeps the time of the last answer in the
 * preferences. initialize() first awaits _checkIfNeeded(), then starts the timer; both the start
 * and the timer go through checkUpdate(), which stores the time that the next start compares
 * against. Standard exceptions are logged and swallowed along the way, so a failed first check
 * still lets the periodic one begin.
 */
#include "core/update/AutoUpdateManager.h"

#include <QPointer>

#include "common/QmError.h"
#include "common/TimeText.h"
#include "core/logging/LogService.h"
#include "core/update/UpdateService.h"
#include "platform/Preferences.h"

namespace qm {

namespace {

const QString source = QStringLiteral("AutoUpdateManager");

LogService& log() {
    return LogService::instance();
}

}  // namespace

AutoUpdateManager::AutoUpdateManager(std::shared_ptr<UpdateService> service,
                                     std::shared_ptr<Preferences> preferences)
    : _service(std::move(service)), _preferences(std::move(preferences)) {}

QCoro::Task<> AutoUpdateManager::initialize() {
    // The check can outlast this object. The guard turns null when the manager is destroyed, and
    // the timer must not be touched then.
    QPointer<AutoUpdateManager> guard(this);
    log().i(QStringLiteral("初始化桌面端自动更新"), source);
    co_await _checkIfNeeded();
    if (guard) {
        _startPeriodicCheck();
    }
}

QCoro::Task<> AutoUpdateManager::_checkIfNeeded() {
    try {
        const std::optional<QString> last = _preferences->getString(lastCheckKey);
        if (!last) {
            log().i(QStringLiteral("首次运行，检查更新"), source);
            co_await checkUpdate();
            co_return;
        }
        const auto lastCheck = parseTimeText(*last);
        if (!lastCheck) {
            // Caught a few lines below and logged: an unreadable stored time means no check at
            // this start, while the timer still starts.
            throw QmError(QStringLiteral("Invalid date format\n") + *last, QmError::Kind::format,
                          QM_TRACE_HERE);
        }
        const qint64 elapsed = Timestamp::now().microsSinceEpoch() - lastCheck->microsSinceEpoch();
        const qint64 day = std::chrono::duration_cast<std::chrono::microseconds>(checkPeriod).count();
        // Both sides are microseconds, so a day is 86,400,000,000. An age of exactly one day still
        // skips; one microsecond more triggers a check.
        if (elapsed <= day) {
            log().i(QStringLiteral("距离上次检查不足24小时，跳过自动检查"), source);
            co_return;
        }
        log().i(QStringLiteral("距离上次检查已超过24小时，重新检查"), source);
        co_await checkUpdate();
    } catch (const std::exception& error) {
        log().e(QStringLiteral("检查上次更新时间失败"), source, error);
    }
}

void AutoUpdateManager::_startPeriodicCheck() {
    // Replacing the pointer destroys an earlier timer together with its connection, so ticks
    // cannot double. The first tick comes a full period after start().
    _timer = std::make_unique<QTimer>();
    _timer->setInterval(checkPeriod);
    connect(_timer.get(), &QTimer::timeout, this, [this] {
        log().i(QStringLiteral("定期检查更新"), source);
        checkUpdate(true);  // runs on by itself; it catches its own failures
    });
    _timer->start();
}

QCoro::Task<std::optional<UpdateCheckResult>> AutoUpdateManager::checkUpdate(bool showNotification) {
    // Kept in the frame: the manager may go while the check runs.
    const std::shared_ptr<UpdateService> service = _service;
    const std::shared_ptr<Preferences> preferences = _preferences;
    try {
        log().i(QStringLiteral("开始检查更新"), source);
        UpdateCheckResult result = co_await service->checkUpdate();
        // Reached only when the service answered. A failed check leaves the old time in place, so
        // it does not count as done at the next start.
        preferences->setString(lastCheckKey, toTimeText(Timestamp::now()));
        preferences->setString(lastVersionKey, result.currentVersion.toString());
        if (result.hasUpdate && result.updateInfo) {
            log().i(QStringLiteral("发现新版本: ") + result.updateInfo->versionText, source);
            if (result.updateInfo->isForced() || showNotification) {
                log().i(QStringLiteral("显示更新通知: ") + result.updateInfo->versionText, source);
            }
        } else {
            log().i(QStringLiteral("当前已是最新版本"), source);
        }
        co_return result;
    } catch (const std::exception& error) {
        log().e(QStringLiteral("自动检查更新失败"), source, error);
    }
    co_return std::nullopt;
}

void AutoUpdateManager::dispose() {
    _timer.reset();
}

}  // namespace qm
