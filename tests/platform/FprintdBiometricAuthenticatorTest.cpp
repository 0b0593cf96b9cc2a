/*
 * Runs the fprintd authenticator against a mock fprintd and checks both its answers and the calls
 * the reader received. Each case starts its own mock, sets up readers, fingers or failures,
 * connects an authenticator to it and drives a prompt through awaitTask. The logged calls are then
 * compared in order, which shows whether a claimed reader was stopped and released again. Events
 * that must come during a prompt are posted from the verifyStarted signal.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "common/QmError.h"
#include "platform/FprintdBiometricAuthenticator.h"
#include "support/AwaitTask.h"
#include "support/FprintdMock.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::FprintdMock;

// Calls as the mock logs them, the name first and then the quoted arguments. The tests compare
// whole strings, so a changed argument fails them as well.
const QString claimed = QStringLiteral("Claim \"\"");
const QString started = QStringLiteral("VerifyStart \"any\"");
const QString stopped = QStringLiteral("VerifyStop");
const QString released = QStringLiteral("Release");
const QString listed = QStringLiteral("ListEnrolledFingers \"\"");

// The reader's calls, without the availability questions a prompt asks first.
QStringList promptCalls(const FprintdMock& mock) {
    QStringList calls = mock.deviceCalls();
    calls.removeAll(listed);
    return calls;
}

// Each case gets its own fprintd (python-dbusmock on a private bus).
#define ASSERT_MOCK_RUNS(mock) ASSERT_TRUE((mock).failure().isEmpty()) << (mock).failure().toStdString()

// The two capability answers differ in one case only: a reader without enrolled fingers is
// supported but cannot be used for a check.
TEST(FprintdBiometricAuthenticator, AvailableOnlyWithAReaderAndAnEnrolledFinger) {
    struct Case {
        const char* name;
        bool serviceRuns;
        bool reader;
        QStringList fingers;
        bool canCheck;
        bool supported;
        QString reason;
    };
    const Case cases[] = {
        {"finger enrolled", true, true, {QStringLiteral("right-index-finger")}, true, true, QString()},
        {"reader without fingers",
         true,
         true,
         {},
         false,
         true,
         QStringLiteral("尚未录入指纹，请先在系统设置中录入")},
        {"no reader", true, false, {}, false, false, QStringLiteral("未检测到指纹识别器")},
        {"fprintd not running", false, false, {}, false, false, QStringLiteral("指纹服务 fprintd 未运行")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FprintdMock fresh;
        ASSERT_MOCK_RUNS(fresh);
        if (c.reader) {
            fresh.addReader(c.fingers);
        }
        if (!c.serviceRuns) {
            fresh.stopService();
        }
        FprintdBiometricAuthenticator biometrics(fresh.connect());
        EXPECT_EQ(awaitTask(biometrics.canCheckBiometrics()), c.canCheck);
        EXPECT_EQ(awaitTask(biometrics.isDeviceSupported()), c.supported);
        EXPECT_EQ(awaitTask(biometrics.unavailableReason()), c.reason);
        // The stopped service is left out here, so this covers the two cases where fprintd runs
        // but has no finger or no reader to offer.
        if (!c.canCheck && c.serviceRuns) {
            // No reader to claim: the prompt raises before touching it.
            EXPECT_THROW(awaitTask(biometrics.authenticate(QStringLiteral("r"), {})), QmError);
            const QStringList calls = promptCalls(fresh);
            EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(',')).toStdString();
        }
    }
}

// Every ending of a prompt stops the verification and releases the reader.
TEST(FprintdBiometricAuthenticator, VerifyOutcomesReleaseTheReader) {
    struct Case {
        const char* name;
        QList<FprintdMock::Status> statuses;
        bool matched;
        // Statuses flagged false leave the prompt open and must each raise retryRequested. In the
        // last case two of them come before the match, so the count is 2.
        int retries;
    };
    const Case cases[] = {
        {"match", {{QStringLiteral("verify-match"), true}}, true, 0},
        {"no match", {{QStringLiteral("verify-no-match"), true}}, false, 0},
        {"reader unplugged", {{QStringLiteral("verify-disconnected"), true}}, false, 0},
        {"unknown error", {{QStringLiteral("verify-unknown-error"), true}}, false, 0},
        {"scan repeated, then match",
         {{QStringLiteral("verify-retry-scan"), false},
          {QStringLiteral("verify-finger-not-centered"), false},
          {QStringLiteral("verify-match"), true}},
         true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FprintdMock fresh;
        ASSERT_MOCK_RUNS(fresh);
        fresh.addReader({QStringLiteral("left-thumb")});
        // The result arrives before VerifyStart's answer, as fprintd may send it.
        fresh.scriptVerify(c.statuses);
        FprintdBiometricAuthenticator biometrics(fresh.connect());
        // Attached before the prompt starts, since a spy counts only the signals emitted after it
        // was connected.
        QSignalSpy retries(&biometrics, &FprintdBiometricAuthenticator::retryRequested);
        EXPECT_EQ(awaitTask(biometrics.authenticate(QStringLiteral("r"), {})), c.matched);
        EXPECT_EQ(retries.count(), c.retries);
        QStringList calls = promptCalls(fresh);
        // The same four calls are expected for each ending, even for a reader reported as
        // disconnected.
        EXPECT_EQ(calls, (QStringList{claimed, started, stopped, released}));
        EXPECT_FALSE(biometrics.isVerifying());
    }
}

TEST(FprintdBiometricAuthenticator, AFingerPutOnTheReaderLaterMatches) {
    FprintdMock mock;
    ASSERT_MOCK_RUNS(mock);
    mock.addReader({QStringLiteral("right-index-finger")});
    FprintdBiometricAuthenticator biometrics(mock.connect());
    QSignalSpy waiting(&biometrics, &FprintdBiometricAuthenticator::verifyStarted);
    QObject::connect(&biometrics, &FprintdBiometricAuthenticator::verifyStarted, &biometrics, [&] {
        // The zero timer fires only once control is back in the event loop, so the status is sent
        // after the slots of verifyStarted have returned and not from inside the signal.
        QTimer::singleShot(0, &biometrics, [&] { mock.emitStatus(QStringLiteral("verify-match"), true); });
    });
    EXPECT_TRUE(awaitTask(biometrics.authenticate(QStringLiteral("请验证以继续操作"), {})));
    ASSERT_EQ(waiting.count(), 1);
    // The signal's first argument is the reason given to authenticate().
    EXPECT_EQ(waiting.first().first().toString(), QStringLiteral("请验证以继续操作"));
    EXPECT_EQ(promptCalls(mock), (QStringList{claimed, started, stopped, released}));
}

// No finger within the time-out, a cancelled prompt and fprintd leaving the
// bus all answer no and still free the reader where it is still there.
TEST(FprintdBiometricAuthenticator, TimeOutCancelAndAVanishedServiceAnswerNo) {
    struct Case {
        const char* name;
        // The first case lets its 200 ms run out. The other two get 30 s, so that their own event
        // ends the prompt long before the time-out could.
        std::chrono::milliseconds timeout;
        std::function<void(FprintdMock&, FprintdBiometricAuthenticator&)> whileWaiting;
        QStringList calls;
    };
    const Case cases[] = {
        {"time-out", 200ms, nullptr, {claimed, started, stopped, released}},
        {"cancelled", 30s, [](FprintdMock&, FprintdBiometricAuthenticator& b) { b.cancel(); },
         QStringList{claimed, started, stopped, released}},
        {"fprintd gone", 30s, [](FprintdMock& m, FprintdBiometricAuthenticator&) { m.stopService(); },
         QStringList{claimed, started}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FprintdMock fresh;
        ASSERT_MOCK_RUNS(fresh);
        fresh.addReader({QStringLiteral("left-thumb")});
        FprintdBiometricAuthenticator biometrics(fresh.connect(), c.timeout);
        QSignalSpy finished(&biometrics, &FprintdBiometricAuthenticator::verifyFinished);
        if (c.whileWaiting) {
            QObject::connect(&biometrics, &FprintdBiometricAuthenticator::verifyStarted, &biometrics, [&] {
                // Both lambdas hold references to this iteration's objects. The prompt is awaited
                // further down in the same iteration, and biometrics, the timer's context, is
                // destroyed before the mock, so a late timer cannot reach a mock that is gone.
                QTimer::singleShot(0, &biometrics, [&] { c.whileWaiting(fresh, biometrics); });
            });
        }
        EXPECT_FALSE(awaitTask(biometrics.authenticate(QStringLiteral("r"), {})));
        EXPECT_EQ(finished.count(), 1);
        QStringList calls = promptCalls(fresh);
        EXPECT_EQ(calls, c.calls);
    }
}

// A refused Claim leaves nothing to give back, so it is the only call. A refused VerifyStart comes
// after a successful claim: Release must follow, but there is no running verification to stop.
TEST(FprintdBiometricAuthenticator, AReaderThatCannotBeUsedRaisesAndIsReleasedWhenClaimed) {
    struct Case {
        const char* method;
        const char* error;
        QStringList calls;
    };
    const Case cases[] = {
        {"Claim", "net.reactivated.Fprint.Error.AlreadyInUse", {claimed}},
        {"VerifyStart", "net.reactivated.Fprint.Error.Internal", {claimed, started, released}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        FprintdMock fresh;
        ASSERT_MOCK_RUNS(fresh);
        fresh.addReader({QStringLiteral("left-thumb")});
        fresh.failMethod(QString::fromLatin1(c.method), QString::fromLatin1(c.error));
        FprintdBiometricAuthenticator biometrics(fresh.connect());
        try {
            awaitTask(biometrics.authenticate(QStringLiteral("r"), {}));
            // ADD_FAILURE records the failure without leaving the test, so the call list below is
            // still checked.
            ADD_FAILURE() << "no error raised";
        } catch (const QmError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromLatin1(c.error))) << error.what();
        }
        QStringList calls = promptCalls(fresh);
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(biometrics.isVerifying());
    }
}

}  // namespace
}  // namespace qm
