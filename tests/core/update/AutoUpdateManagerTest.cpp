/*
 * Runs AutoUpdateManager against a local HTTP server and an in-memory preference store. initialize
 * reads the time of the last check, decides by the 24-hour rule whether to ask the server, and
 * starts the timer either way; checkUpdate asks at once. The tests judge the outcome by the
 * requests the server saw, the values left in the store and the captured log lines.
 */
#include "core/update/AutoUpdateManager.h"

#include <gtest/gtest.h>

#include "common/TimeText.h"
#include "core/update/UpdateService.h"
#include "support/AwaitTask.h"
#include "support/InMemoryPreferences.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "support/UpdateTestSupport.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

const QString source = QStringLiteral("AutoUpdateManager");

// Members are destroyed in reverse order, so the manager goes before the server it talks to. The
// store is shared with the manager, which lets a test plant values and read back what was written.
struct Fixture {
    testing::TestHttpServer server;
    std::shared_ptr<testing::InMemoryPreferences> preferences =
        std::make_shared<testing::InMemoryPreferences>();
    std::unique_ptr<AutoUpdateManager> manager;

    // The installed version is fixed at 1.2.0, so the default offer of 2.0.0 counts as an update.
    explicit Fixture(const QString& serverVersion = "2.0.0") {
        server.serve("/check", QByteArray::fromStdString(testing::updateJson(serverVersion).dump()));
        manager = std::make_unique<AutoUpdateManager>(
            std::make_shared<UpdateService>(server.url(),
                                            std::make_shared<testing::FixedPackageInfo>("1.2.0")),
            preferences);
    }

    // Call this before initialize. Without it the store holds no time, which the manager treats as
    // a first run.
    void lastCheckedAgo(std::chrono::seconds age) {
        Timestamp then = Timestamp::now();
        then.dateTime = then.dateTime.addSecs(-age.count());
        preferences->values.insert(AutoUpdateManager::lastCheckKey, toTimeText(then));
    }
};

TEST(AutoUpdateManagerTest, TheTwentyFourHourRule) {
    struct Case {
        const char* name;
        std::optional<std::chrono::seconds> age;
        bool checks;
        const char* line;
    };
    // The ages leave a margin around the limit of 86400 seconds, 86340 and 86401, because some
    // time passes before the manager reads the clock.
    const Case cases[] = {
        {"first run", std::nullopt, true, "INFO 首次运行，检查更新"},
        {"23h59m", 23h + 59min, false, "INFO 距离上次检查不足24小时，跳过自动检查"},
        {"24h1s", 24h + 1s, true, "INFO 距离上次检查已超过24小时，重新检查"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.age) {
            f.lastCheckedAgo(*c.age);
        }
        // Created before initialize, so that the lines logged there are captured.
        testing::LogCapture logs;
        awaitTask(f.manager->initialize());
        EXPECT_EQ(f.server.requests().size(), c.checks ? 1 : 0);
        EXPECT_TRUE(logs.contains(source, c.line));
        EXPECT_TRUE(f.manager->isTimerRunning());
        if (c.checks) {
            // The version stored is the installed one, not the 2.0.0 on offer.
            EXPECT_EQ(f.preferences->values.value(AutoUpdateManager::lastVersionKey), "1.2.0");
            EXPECT_TRUE(logs.contains(source, "INFO 发现新版本: 2.0.0"));
        }
    }
}

TEST(AutoUpdateManagerTest, UnparsableLastCheckIsLoggedAndSkipped) {
    Fixture f;
    // A time that cannot be read is not taken for a first run: no request goes out, but the timer
    // still starts.
    f.preferences->values.insert(AutoUpdateManager::lastCheckKey, "yesterday-ish");
    testing::LogCapture logs;
    awaitTask(f.manager->initialize());
    EXPECT_TRUE(f.server.requests().isEmpty());
    EXPECT_TRUE(logs.contains(source, "ERROR 检查上次更新时间失败"));
    EXPECT_TRUE(f.manager->isTimerRunning());
    f.manager->dispose();
    EXPECT_FALSE(f.manager->isTimerRunning());
}

TEST(AutoUpdateManagerTest, CheckRecordsTimeAndVersionAndNotifiesOnRequest) {
    Fixture f;
    testing::LogCapture logs;
    const Timestamp before = Timestamp::now();
    const auto result = awaitTask(f.manager->checkUpdate(true));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->hasUpdate);
    const auto stored = parseTimeText(f.preferences->values.value(AutoUpdateManager::lastCheckKey));
    ASSERT_TRUE(stored);
    // Compared in microseconds, so the stored text must keep that precision; a rounded-down time
    // could fall before the first reading.
    EXPECT_GE(stored->microsSinceEpoch(), before.microsSinceEpoch());
    EXPECT_TRUE(logs.contains(source, "INFO 显示更新通知: 2.0.0"));
}

TEST(AutoUpdateManagerTest, CheckWithAnErrorStillRecordsButABrokenStoreGivesNone) {
    Fixture f;
    // A server error still yields a result, carrying a message, and the time is recorded. The
    // failed attempt therefore counts for the 24-hour rule.
    f.server.serve("/check", "down", {}, 503);
    auto result = awaitTask(f.manager->checkUpdate());
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->errorMessage);
    EXPECT_TRUE(f.preferences->values.contains(AutoUpdateManager::lastCheckKey));

    // With the store refusing writes, checkUpdate logs the error and returns an empty result
    // instead of throwing.
    f.preferences->failWrites = true;
    testing::LogCapture logs;
    EXPECT_FALSE(awaitTask(f.manager->checkUpdate()));
    EXPECT_TRUE(logs.contains(source, "ERROR 自动检查更新失败"));
}

}  // namespace
}  // namespace qm
