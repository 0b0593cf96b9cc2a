#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "core/update/UpdateInfo.h"

namespace qm {

class Preferences;
class UpdateService;

// Checks for updates in the background: at start when the last check is more
// than a day old, then once a day while it stays initialised.
class AutoUpdateManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds checkPeriod{86400};
    static inline const QString lastCheckKey = QStringLiteral("last_update_check");
    static inline const QString lastVersionKey = QStringLiteral("last_check_version");

    AutoUpdateManager(std::shared_ptr<UpdateService> service, std::shared_ptr<Preferences> preferences);

    // Checks now when due, then starts the daily timer (again: restarts it).
    QCoro::Task<> initialize();
    // Runs one check and records when it ran. None when that failed.
    QCoro::Task<std::optional<UpdateCheckResult>> checkUpdate(bool showNotification = false);
    void dispose();

    bool isTimerRunning() const { return _timer != nullptr && _timer->isActive(); }

private:
    QCoro::Task<> _checkIfNeeded();
    void _startPeriodicCheck();

    std::shared_ptr<UpdateService> _service;
    std::shared_ptr<Preferences> _preferences;
    std::unique_ptr<QTimer> _timer;
};

}  // namespace qm
