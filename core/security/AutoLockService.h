#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "common/TimeText.h"

namespace qm {

// Idle timer of the open vault. Input only moves the time of the last
// activity; the one pending timer re-arms itself for the time still missing,
// so no timer is touched per input event.
class AutoLockService : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Timestamp()>;

    explicit AutoLockService(Clock clock = {}, QObject* parent = nullptr);
    ~AutoLockService() override;

    // (Re)starts the idle period with activity = now. On error the service is
    // left disabled and the error passed on.
    void enableAutoLock(std::chrono::microseconds period, std::function<void()> onLock);
    void disableAutoLock();
    void reportActivity();
    void dispose();

    // What the timer runs: locks once the period has passed since the last
    // activity, else arms the timer for the rest of it.
    void checkAndLock();
    // Locks at once through the lock it was given, whatever the idle time
    // (the key went stale); nothing while disabled.
    void lockNow();

    bool isEnabled() const { return _enabled; }
    const std::optional<Timestamp>& lastActivityTime() const { return _lastActivityTime; }
    bool hasPendingTimer() const { return _lockTimer != nullptr && _lockTimer->isActive(); }
    // Milliseconds the pending timer was armed for (-1 when none).
    int pendingTimerIntervalMs() const { return hasPendingTimer() ? _lockTimer->interval() : -1; }

private:
    void _startLockTimer(std::chrono::microseconds duration);
    void _dropTimer();

    Clock _clock;
    std::unique_ptr<QTimer> _lockTimer;
    std::optional<Timestamp> _lastActivityTime;
    bool _enabled = false;
    std::function<void()> _onLock;
    std::optional<std::chrono::microseconds> _period;
};

// The process-wide slot through which the keyboard listener reaches the service.
void setGlobalAutoLockService(std::shared_ptr<AutoLockService> service);
void clearGlobalAutoLockService();
std::shared_ptr<AutoLockService> globalAutoLockService();

}  // namespace qm
