/*
 * Times a running loop and, when asked, suspends it until a zero-delay timer fires.
 */
#include "core/async/EventLoopSlice.h"

#include <QCoroTimer>
#include <QTimer>

namespace qm {

EventLoopSlice::EventLoopSlice(std::chrono::milliseconds length)
    : _lengthNs(std::chrono::nanoseconds(length).count()) {
    _clock.start();
}

QCoro::Task<> EventLoopSlice::nextTurn() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
    // Restarted after the pause, so time spent on other events is not counted.
    _clock.restart();
}

}  // namespace qm
