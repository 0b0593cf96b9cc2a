#include "server/FailureThrottle.h"

#include <gtest/gtest.h>

namespace qm::server {
namespace {

using namespace std::chrono_literals;

TEST(FailureThrottleTest, WaitsGrowAfterTheFreeAttemptsPerAddress) {
    FailureThrottle throttle;
    const QHostAddress guesser(QStringLiteral("192.0.2.7"));
    const QHostAddress other(QStringLiteral("192.0.2.8"));
    auto now = FailureThrottle::Clock::time_point{} + 1h;
    for (int i = 0; i < FailureThrottle::freeAttempts; ++i) {
        EXPECT_EQ(throttle.retryAfter(guesser, now), 0);
        throttle.recordFailure(guesser, now);
    }
    EXPECT_EQ(throttle.retryAfter(guesser, now), 0);
    // Each further refusal doubles the wait: 1, 2, 4, 8 s.
    for (const int expected : {1, 2, 4, 8}) {
        throttle.recordFailure(guesser, now);
        EXPECT_EQ(throttle.retryAfter(guesser, now), expected);
        now += std::chrono::seconds(expected);
        EXPECT_EQ(throttle.retryAfter(guesser, now), 0);
    }
    EXPECT_EQ(throttle.retryAfter(other, now), 0);
    // IPv4 seen through an IPv6 socket is the same address.
    throttle.recordFailure(QHostAddress(QStringLiteral("::ffff:192.0.2.7")), now);
    EXPECT_EQ(throttle.retryAfter(guesser, now), 16);

    for (int i = 0; i < 30; ++i) {
        throttle.recordFailure(guesser, now);
    }
    EXPECT_EQ(throttle.retryAfter(guesser, now), int(FailureThrottle::maxDelay.count()));

    throttle.recordSuccess(guesser);
    EXPECT_EQ(throttle.retryAfter(guesser, now), 0);
}

TEST(FailureThrottleTest, ForgetsAnAddressThatStaysQuiet) {
    FailureThrottle throttle;
    const QHostAddress guesser(QStringLiteral("192.0.2.7"));
    auto now = FailureThrottle::Clock::time_point{} + 1h;
    for (int i = 0; i <= FailureThrottle::freeAttempts; ++i) {
        throttle.recordFailure(guesser, now);
    }
    now += FailureThrottle::forgetAfter + 1s;
    throttle.recordFailure(guesser, now);
    EXPECT_EQ(throttle.retryAfter(guesser, now), 0);  // counting starts afresh
}

}  // namespace
}  // namespace qm::server
