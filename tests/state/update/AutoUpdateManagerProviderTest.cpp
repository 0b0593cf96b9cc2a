/*
 * Checks that the provided update manager starts and stops its timer as the settings change. Only
 * changes made after the manager exists count, so the moment of the first running() call, which
 * creates it, decides what each test proves. Settings, preferences and credentials are held in
 * memory.
 */
#include "state/update/AutoUpdateManagerProvider.h"

#include <gtest/gtest.h>

#include <QTest>

#include "common/TimeText.h"
#include "doubles/InMemoryCredentialStore.h"
#include "state/settings/SettingsNotifier.h"
#include "support/AwaitTask.h"
#include "support/InMemoryPreferences.h"

namespace qm {
namespace {

using testing::awaitTask;

struct Fixture {
    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<testing::InMemoryPreferences> preferences =
        std::make_shared<testing::InMemoryPreferences>();
    std::shared_ptr<SettingsNotifier> settings =
        std::make_shared<SettingsNotifier>(store, QStringLiteral("/docs"));
    Registry registry;

    Fixture() {
        // Checked just now: initialising only arms the daily timer, no request goes out.
        preferences->values.insert(AutoUpdateManager::lastCheckKey, toTimeText(Timestamp::now()));
        // Both overrides must be in place before the provider is first read.
        registry.overrideWithValue(preferencesProvider, std::shared_ptr<Preferences>(preferences));
        registry.overrideWithValue(settingsProvider, settings);
        // Stored directly, so the switch takes effect only once loadSettings has read it.
        store->values().insert(QStringLiteral("auto_update_enabled"), QStringLiteral("true"));
    }

    bool running() { return registry.read(autoUpdateManagerProvider)->isTimerRunning(); }
};

TEST(AutoUpdateManagerProviderTest, FollowsTheAutomaticUpdateSwitchOfLaterSettings) {
    Fixture f;
    // Creates the manager before the settings are loaded, so the load itself reaches it as a
    // change.
    EXPECT_FALSE(f.running());
    awaitTask(f.settings->loadSettings());
    // Starting may finish later in the event loop and is waited for; stopping is expected at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.running(); }));

    awaitTask(f.settings->updateAutoUpdateEnabled(false));
    EXPECT_FALSE(f.running());
    awaitTask(f.settings->updateAutoUpdateEnabled(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.running(); }));
}

TEST(AutoUpdateManagerProviderTest, SettingsLoadedBeforeItWasCreatedDoNotStartIt) {
    Fixture f;
    awaitTask(f.settings->loadSettings());
    EXPECT_FALSE(f.running());
    awaitTask(f.settings->updateThemeColor(0xFF112233));  // any later change counts
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.running(); }));
}

}  // namespace
}  // namespace qm
