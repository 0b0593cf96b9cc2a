#pragma once

#include <QHash>
#include <QHostAddress>
#include <chrono>

namespace qm::server {

// Slows down guessing: after a few refused credentials from one address,
// that address must wait before its next attempt, twice as long after each
// further refusal. Other addresses are not affected. Single-threaded.
class FailureThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int freeAttempts = 5;
    static constexpr std::chrono::seconds maxDelay{300};
    // An address that stays quiet this long starts afresh.
    static constexpr std::chrono::minutes forgetAfter{15};
    // Addresses remembered at most; the stalest are forgotten first.
    static constexpr int maxAddresses = 10000;

    // Whole seconds the address must still wait, 0 when it may try now.
    int retryAfter(const QHostAddress& address, Clock::time_point now);
    void recordFailure(const QHostAddress& address, Clock::time_point now);
    void recordSuccess(const QHostAddress& address);

private:
    struct Record {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };
    static QString _key(const QHostAddress& address);
    void _prune(Clock::time_point now);

    QHash<QString, Record> _records;
};

}  // namespace qm::server
