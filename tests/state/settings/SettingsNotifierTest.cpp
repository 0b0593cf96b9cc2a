/*
 * Tests how SettingsNotifier keeps the published settings and the credential store in step. It
 * starts in the loading state, loadSettings replaces that with data or an error, and each update
 * writes to the store first and publishes only if the write succeeded. The in-memory store is
 * shared with the notifier, so the tests can seed values, make single keys fail and inspect what
 * was written.
 */
#include "state/settings/SettingsNotifier.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "common/QmError.h"
#include "doubles/InMemoryCredentialStore.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

// The notifier is initialized from store, so store must stay declared before it.
struct Fixture {
    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
    SettingsNotifier notifier{store, QStringLiteral("/docs")};
};

TEST(SettingsNotifierTest, StartsLoadingAndLoadsFromTheStore) {
    Fixture f;
    // The store holds text, and this timeout is a number of whole seconds: "300" loads as 300s.
    f.store->values().insert(QStringLiteral("auto_lock_timeout"), QStringLiteral("300"));
    EXPECT_TRUE(f.notifier.state().isLoading());
    awaitTask(f.notifier.loadSettings());
    ASSERT_TRUE(f.notifier.settingsOrNull());
    EXPECT_EQ(f.notifier.settingsOrNull()->autoLockTimeout, 300s);
}

TEST(SettingsNotifierTest, LoadFailureBecomesTheErrorState) {
    Fixture f;
    // One unreadable key fails the whole load, so no partly filled settings are published.
    f.store->failReadOf(QStringLiteral("sync_enabled"), QStringLiteral("keyring locked"));
    awaitTask(f.notifier.loadSettings());
    ASSERT_TRUE(f.notifier.state().hasError());
    EXPECT_EQ(f.notifier.state().failure().message, QStringLiteral("Exception: keyring locked"));
}

TEST(SettingsNotifierTest, UpdatesWriteBeforePublishing) {
    Fixture f;
    awaitTask(f.notifier.loadSettings());
    QStringList storedWhenPublished;
    QObject context;
    f.notifier.listen(&context, [&](const LoadState<AppSettings>&) {
        // Captures what the store holds at the moment of publishing. If the state were published
        // before the write, this would record an empty string.
        storedWhenPublished << f.store->values().value(QStringLiteral("auto_lock_timeout"));
    });
    awaitTask(f.notifier.updateAutoLockTimeout(90700ms));
    // The store keeps whole seconds, so 90700 ms is written as "90", while the published state
    // keeps the full value. The single element also proves that there was exactly one
    // notification.
    EXPECT_EQ(storedWhenPublished, QStringList{QStringLiteral("90")});
    EXPECT_EQ(f.notifier.settingsOrNull()->autoLockTimeout, 90700ms);

    SyncConfig config{.enabled = true, .endpointUrl = QStringLiteral("https://s/v")};
    awaitTask(f.notifier.updateSyncConfig(config));
    awaitTask(f.notifier.updateThemeColor(0xFF4CAF50));
    awaitTask(f.notifier.updateAutoUpdateEnabled(true));
    // The color is stored as a decimal number: 0xFF4CAF50 is 4283215696.
    EXPECT_EQ(f.store->values().value(QStringLiteral("theme_color")), QStringLiteral("4283215696"));
    EXPECT_EQ(f.store->values().value(QStringLiteral("auto_update_enabled")), QStringLiteral("true"));
    EXPECT_EQ(SyncConfig::fromJson(nlohmann::ordered_json::parse(
                  f.store->values().value(QStringLiteral("sync_config")).toStdString())),
              config);
    const AppSettings* settings = f.notifier.settingsOrNull();
    EXPECT_EQ(settings->syncConfig, config);
    EXPECT_EQ(settings->themeColor, 0xFF4CAF50u);
    EXPECT_TRUE(settings->autoUpdateEnabled);
    EXPECT_EQ(settings->autoLockTimeout, 90700ms) << "earlier updates survive";
}

TEST(SettingsNotifierTest, FailedWriteRaisesAndKeepsTheState) {
    Fixture f;
    awaitTask(f.notifier.loadSettings());
    f.store->failWriteOf(QStringLiteral("biometric_enabled"), QStringLiteral("denied"));
    int changes = 0;
    QObject context;
    f.notifier.listen(&context, [&](const LoadState<AppSettings>&) { ++changes; });
    // The failed write surfaces when the task is awaited, before anything is published, so
    // listeners hear nothing and the old value stays.
    EXPECT_THROW(awaitTask(f.notifier.updateBiometricEnabled(true)), QmError);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(f.notifier.settingsOrNull()->biometricEnabled);
}

// While loading there are no settings to change, so the update only reaches the store and the
// state stays loading. The later load then picks the value up.
TEST(SettingsNotifierTest, UpdateWhileLoadingStoresButKeepsLoading) {
    Fixture f;
    awaitTask(f.notifier.updateSyncEnabled(true));
    EXPECT_TRUE(f.notifier.state().isLoading());
    EXPECT_EQ(f.store->values().value(QStringLiteral("sync_enabled")), QStringLiteral("true"));
    awaitTask(f.notifier.loadSettings());
    EXPECT_TRUE(f.notifier.settingsOrNull()->syncEnabled);
}

TEST(SettingsNotifierTest, ProviderCreatesOneNotifierAndStartsLoading) {
    Registry registry;
    auto store = std::make_shared<InMemoryCredentialStore>();
    store->values().insert(QStringLiteral("biometric_enabled"), QStringLiteral("true"));
    // The type is given explicitly because the provider is for the CredentialStore interface,
    // while the pointer is to the in-memory implementation.
    registry.overrideWithValue<CredentialStore>(credentialStoreProvider, store);
    auto notifier = registry.read(settingsProvider);
    EXPECT_EQ(notifier, registry.read(settingsProvider));
    ASSERT_TRUE(notifier->settingsOrNull());  // the in-memory store answers at once
    EXPECT_TRUE(notifier->settingsOrNull()->biometricEnabled);
}

}  // namespace
}  // namespace qm
