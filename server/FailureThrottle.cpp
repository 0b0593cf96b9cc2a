/*
 * Turns each refused credential into a delay by keeping one failure streak per address and one for
 * all addresses together, and taking the longer of the two delays. Every refusal is counted first,
 * and only then is a waiting place claimed, so refusals over the cap still lengthen later delays.
 */
#include "server/FailureThrottle.h"

#include <algorithm>

namespace qm::server {

FailureThrottle::FailureThrottle() : _waiting(std::make_shared<int>(0)) {}

QString FailureThrottle::_key(const QHostAddress& address) {
    // An IPv4-mapped IPv6 address gets the same key as its plain IPv4 form, so both share one
    // streak.
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : address.toString();
}

std::chrono::milliseconds FailureThrottle::delayAfter(int failures) {
    if (failures < 1) {
        return std::chrono::milliseconds(0);
    }
    // The sixth failure gives 250 << 5 = 8000 ms, already the maximum; bounding the shift keeps
    // long streaks from overflowing.
    const int doublings = std::min(failures - 1, 16);
    return std::min(std::chrono::milliseconds(firstDelay.count() << doublings), maxDelay);
}

FailureThrottle::Refusal FailureThrottle::recordFailure(const QHostAddress& address, Clock::time_point now) {
    const auto count = [now](Record& record) {
        if (record.failures > 0 && now - record.last > forgetAfter) {
            record.failures = 0;
        }
        record.failures = std::min(record.failures + 1, 1 << 20);
        record.last = now;
        return record.failures;
    };
    const QString key = _key(address);
    // Room is made before _records[key] inserts a new address, so the map never exceeds
    // maxAddresses.
    if (!_records.contains(key) && _records.size() >= maxAddresses) {
        _prune(now);
    }
    Refusal refusal;
    refusal.failures = count(_records[key]);
    // The 21st shared failure counts as a first one (250 ms); up to the 20th the result is zero or
    // less, which adds no delay.
    const int shared = count(_all) - sharedFreeFailures;
    refusal.delay = std::max(delayAfter(refusal.failures), delayAfter(shared));
    if (*_waiting >= maxWaiting) {
        refusal.overCap = true;
        return refusal;
    }
    // The pointer is null, yet its deleter still runs when the last copy goes, giving the place
    // back exactly once.
    ++*_waiting;
    // The counter outlives the throttle if a waiting connection does.
    refusal.waiting = std::shared_ptr<void>(nullptr, [counter = _waiting](void*) { --*counter; });
    return refusal;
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
