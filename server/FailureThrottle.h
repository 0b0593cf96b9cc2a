#pragma once

#include <QHash>
#include <QHostAddress>
#include <chrono>
#include <memory>

namespace qm::server {

// Slows guessing down without ever locking anyone out: a refused credential
// is answered only after a delay that doubles with each refusal from the same
// address (250 ms up to 8 s), and refusals from all addresses together are
// counted as well, so changing the source address does not escape it. The
// right credential is never delayed or refused, so a guesser behind the same
// proxy as the household cannot lock the household out. Single-threaded.
class FailureThrottle {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds firstDelay{250};
    static constexpr std::chrono::milliseconds maxDelay{8000};
    // An address (or the whole server) that sees no refusal this long starts afresh.
    static constexpr std::chrono::minutes forgetAfter{15};
    // Refusals from all addresses together beyond this many are slowed down
    // as if they came from one address.
    static constexpr int sharedFreeFailures = 20;
    // Addresses remembered at most; the stalest are forgotten first.
    static constexpr int maxAddresses = 10000;
    // Refusals waiting for their delay at most; further ones are answered at
    // once with 429 (they carry a wrong credential, so nobody is locked out).
    static constexpr int maxWaiting = 64;

    struct Refusal {
        std::chrono::milliseconds delay{0};
        int failures = 0;  // from this address, this one included
        // Too many refusals are waiting already: answer this one at once with 429.
        bool overCap = false;
        // Held while the refusal waits; its release frees a waiting place.
        std::shared_ptr<void> waiting;
    };

    FailureThrottle();

    // Records a refused credential and says how long to wait before the 401.
    Refusal recordFailure(const QHostAddress& address, Clock::time_point now);
    // The delay after the n-th refusal in a row (n >= 1).
    static std::chrono::milliseconds delayAfter(int failures);
    int waiting() const { return *_waiting; }

private:
    struct Record {
        int failures = 0;
        Clock::time_point last;
    };
    static QString _key(const QHostAddress& address);
    void _prune(Clock::time_point now);

    QHash<QString, Record> _records;
    Record _all;
    std::shared_ptr<int> _waiting;
};

}  // namespace qm::server
