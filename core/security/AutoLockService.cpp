#include "core/security/AutoLockService.h"

#include <limits>

namespace qm {

namespace {
std::weak_ptr<AutoLockService>& globalSlot() {
    static std::weak_ptr<AutoLockService> slot;
    return slot;
}
}  // namespace

void setGlobalAutoLockService(std::shared_ptr<AutoLockService> service) {
    globalSlot() = service;
}
void clearGlobalAutoLockService() {
    globalSlot().reset();
}
std::shared_ptr<AutoLockService> globalAutoLockService() {
    return globalSlot().lock();
}

AutoLockService::AutoLockService(Clock clock, QObject* parent)
    : QObject(parent), _clock(clock ? std::move(clock) : Clock(&Timestamp::now)) {}

AutoLockService::~AutoLockService() {
    dispose();
}

void AutoLockService::_dropTimer() {
    if (_lockTimer) {
        _lockTimer->stop();
        // May run inside the timer's own timeout (re-arming, or a lock that
        // tears down the home page): delete later, not now.
        _lockTimer.release()->deleteLater();
    }
}

void AutoLockService::enableAutoLock(std::chrono::microseconds period, std::function<void()> onLock) {
    try {
        _dropTimer();
        _enabled = true;
        _onLock = std::move(onLock);
        _period = period;
        _lastActivityTime = _clock();
        _startLockTimer(period);
    } catch (...) {
        _enabled = false;
        _dropTimer();
        throw;
    }
}

void AutoLockService::_startLockTimer(std::chrono::microseconds duration) {
    _dropTimer();
    try {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        // Round up so the check never runs before the period has passed.
        const qint64 ms = std::max<qint64>(0, (duration.count() + 999) / 1000);
        timer->setInterval(static_cast<int>(std::min<qint64>(ms, std::numeric_limits<int>::max())));
        connect(timer.get(), &QTimer::timeout, this, &AutoLockService::checkAndLock);
        timer->start();
        _lockTimer = std::move(timer);
    } catch (...) {
        _lockTimer.reset();
    }
}

void AutoLockService::lockNow() {
    if (!_enabled || !_onLock) {
        return;
    }
    // The lock may disable this service and with it the stored function.
    const std::function<void()> onLock = _onLock;
    onLock();
}

void AutoLockService::checkAndLock() {
    if (!_enabled || !_lastActivityTime || !_period) {
        return;
    }
    try {
        const std::chrono::microseconds elapsed(_clock().microsSinceEpoch() -
                                                _lastActivityTime->microsSinceEpoch());
        if (elapsed < *_period) {
            _startLockTimer(*_period - elapsed);
            return;
        }
        // The pending timer (if this was it) has fired; the service now idles
        // until it is enabled again.
        if (_lockTimer && !_lockTimer->isActive()) {
            _dropTimer();
        }
        if (_onLock) {
            const std::function<void()> onLock = _onLock;
            onLock();
        }
    } catch (...) {
        disableAutoLock();
    }
}

void AutoLockService::reportActivity() {
    _lastActivityTime = _clock();
}

void AutoLockService::disableAutoLock() {
    _enabled = false;
    _dropTimer();
    _lastActivityTime.reset();
    _onLock = nullptr;
}

void AutoLockService::dispose() {
    try {
        disableAutoLock();
    } catch (...) {
    }
}

}  // namespace qm
