#pragma once

#include <QCoroTask>
#include <QElapsedTimer>
#include <chrono>

namespace qm {

// Lets a long loop on the interface thread (thousands of records read,
// opened or sealed) give the event loop a turn whenever it has run for a
// slice of time, so the window keeps painting and its spinners turning.
// A loop shorter than one slice never suspends.
//
//     EventLoopSlice slice;
//     for (...) {
//         if (slice.used()) {
//             QCoro::Task<> pausing = slice.nextTurn();
//             co_await pausing;
//         }
//         ...
//     }
//
// Whatever the loop holds may change during the pause: re-check it after.
class EventLoopSlice {
public:
    static constexpr std::chrono::milliseconds defaultLength{8};

    explicit EventLoopSlice(std::chrono::milliseconds length = defaultLength);

    // Whether the loop has run for the whole slice since it started or last paused.
    bool used() const { return _clock.nsecsElapsed() >= _lengthNs; }
    // Resumes on the event loop's next turn (a zero-delay timer) and starts a new slice.
    QCoro::Task<> nextTurn();

private:
    QElapsedTimer _clock;
    qint64 _lengthNs;
};

}  // namespace qm
