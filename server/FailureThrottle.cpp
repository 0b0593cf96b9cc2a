#include "server/FailureThrottle.h"

#include <algorithm>

namespace qm::server {

QString FailureThrottle::_key(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : address.toString();
}

int FailureThrottle::retryAfter(const QHostAddress& address, Clock::time_point now) {
    const auto it = _records.constFind(_key(address));
    if (it == _records.constEnd() || it->blockedUntil <= now) {
        return 0;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(it->blockedUntil - now);
    return int((wait.count() + 999) / 1000);
}

void FailureThrottle::recordFailure(const QHostAddress& address, Clock::time_point now) {
    const QString key = _key(address);
    auto it = _records.find(key);
    if (it != _records.end() && now - it->last > forgetAfter) {
        _records.erase(it);
        it = _records.end();
    }
    if (it == _records.end()) {
        if (_records.size() >= maxAddresses) {
            _prune(now);
        }
        it = _records.insert(key, Record{});
    }
    it->failures += 1;
    it->last = now;
    const int over = it->failures - freeAttempts;
    if (over > 0) {
        const auto delay =
            std::min<std::chrono::seconds>(std::chrono::seconds(1LL << std::min(over - 1, 20)), maxDelay);
        it->blockedUntil = now + delay;
    }
}

void FailureThrottle::recordSuccess(const QHostAddress& address) {
    _records.remove(_key(address));
}

void FailureThrottle::_prune(Clock::time_point now) {
    for (auto it = _records.begin(); it != _records.end();) {
        it = now - it->last > forgetAfter ? _records.erase(it) : std::next(it);
    }
    while (_records.size() >= maxAddresses) {
        auto stalest = std::min_element(_records.begin(), _records.end(),
                                        [](const Record& a, const Record& b) { return a.last < b.last; });
        _records.erase(stalest);
    }
}

}  // namespace qm::server
