/*
 * Checks how the throttle turns failed logins into growing delays, by address and across
 * addresses, and how it bounds the refusals that wait at once. Time goes into recordFailure as an
 * argument, so the tests move it by arithmetic and do not sleep. Each call hands back a Refusal
 * that holds a waiting place for as long as it lives, while the failure count stays with the
 * throttle. Which refusals a test keeps and which it drops therefore matters.
 */
#include "server/FailureThrottle.h"

#include <gtest/gtest.h>

#include <vector>

namespace qm::server {
namespace {

using namespace std::chrono_literals;
using Clock = FailureThrottle::Clock;

TEST(FailureThrottleTest, DelaysDoubleFromAQuarterSecondToEightSecondsPerAddress) {
    FailureThrottle throttle;
    const QHostAddress guesser(QStringLiteral("192.0.2.7"));
    const auto now = Clock::time_point{} + 1h;
    const std::vector<std::chrono::milliseconds> expected{250ms, 500ms, 1s, 2s, 4s, 8s, 8s, 8s};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        // The refusal dies at the end of each pass and gives its place back, yet the count goes on
        // rising: it belongs to the address, not to the living refusals.
        const FailureThrottle::Refusal refusal = throttle.recordFailure(guesser, now);
        EXPECT_EQ(refusal.delay, expected[i]);
        EXPECT_EQ(refusal.failures, int(i) + 1);
        EXPECT_FALSE(refusal.overCap);
    }
    // Another address starts at the bottom; IPv4 seen through an IPv6 socket is the same address.
    EXPECT_EQ(throttle.recordFailure(QHostAddress(QStringLiteral("192.0.2.8")), now).delay, 250ms);
    EXPECT_EQ(throttle.recordFailure(QHostAddress(QStringLiteral("::ffff:192.0.2.7")), now).failures, 9);
}

TEST(FailureThrottleTest, StartsAfreshAfterFifteenQuietMinutes) {
    FailureThrottle throttle;
    const QHostAddress guesser(QStringLiteral("192.0.2.7"));
    auto now = Clock::time_point{} + 1h;
    for (int i = 0; i < 5; ++i) {
        throttle.recordFailure(guesser, now);
    }
    now += FailureThrottle::forgetAfter - 1s;  // not quiet long enough
    // The sixth failure in a row: 250 ms doubled five times is 8 s, so the first five still count.
    EXPECT_EQ(throttle.recordFailure(guesser, now).delay, 8s);
    // The quiet time runs from the latest failure, the one just recorded, not from the first.
    now += FailureThrottle::forgetAfter + 1s;
    const FailureThrottle::Refusal fresh = throttle.recordFailure(guesser, now);
    EXPECT_EQ(fresh.delay, 250ms);
    EXPECT_EQ(fresh.failures, 1);
}

TEST(FailureThrottleTest, ChangingAddressesDoesNotEscapeTheSlowDown) {
    FailureThrottle throttle;
    const auto now = Clock::time_point{} + 1h;
    std::chrono::milliseconds last{0};
    // Each address fails once and would wait 250 ms on its own count, so 8 s can only come from a
    // count they share. Six failures past the free ones suffice: 250 ms, 500 ms, 1 s, 2 s, 4 s, 8
    // s.
    for (int i = 0; i < FailureThrottle::sharedFreeFailures + 6; ++i) {
        const QHostAddress address(QStringLiteral("198.51.100.%1").arg(i + 1));
        last = throttle.recordFailure(address, now).delay;
    }
    // Every guess came from a new address, yet the last one waits the longest.
    EXPECT_EQ(last, 8s);
}

TEST(FailureThrottleTest, CapsHowManyRefusalsWaitAtOnce) {
    FailureThrottle throttle;
    const auto now = Clock::time_point{} + 1h;
    std::vector<FailureThrottle::Refusal> waiting;
    for (int i = 0; i < FailureThrottle::maxWaiting; ++i) {
        waiting.push_back(throttle.recordFailure(QHostAddress(QStringLiteral("192.0.2.7")), now));
        ASSERT_FALSE(waiting.back().overCap);
    }
    EXPECT_EQ(throttle.waiting(), FailureThrottle::maxWaiting);
    // This refusal is a temporary and is gone after the statement, so it does not show in the next
    // waiting() count.
    EXPECT_TRUE(throttle.recordFailure(QHostAddress(QStringLiteral("192.0.2.9")), now).overCap);
    // A refusal answered (or dropped) frees its place.
    waiting.pop_back();
    EXPECT_EQ(throttle.waiting(), FailureThrottle::maxWaiting - 1);
    EXPECT_FALSE(throttle.recordFailure(QHostAddress(QStringLiteral("192.0.2.9")), now).overCap);
}

}  // namespace
}  // namespace qm::server
