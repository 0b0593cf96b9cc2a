/*
 * Tests how settings are read from the texts in the credential store and how they are turned back
 * into text. Each load starts from a fresh in-memory store, so cases cannot affect each other. A
 * missing or unusable text gives the default for that one setting, whereas a store that fails to
 * read makes the whole load raise. The last test covers copying settings with some fields
 * replaced.
 */
#include "core/settings/SettingsStorage.h"

#include <gtest/gtest.h>

#include "common/QmError.h"
#include "doubles/InMemoryCredentialStore.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

const QString documents = QStringLiteral("/home/u/Documents");

// The storage object is local, which works because awaitTask() runs the load to its end before
// returning.
AppSettings loadFrom(InMemoryCredentialStore& store) {
    SettingsStorage storage(store, documents);
    return awaitTask(storage.load());
}

TEST(SettingsStorageTest, EmptyStoreGivesTheDefaults) {
    InMemoryCredentialStore store;
    const AppSettings settings = loadFrom(store);
    EXPECT_FALSE(settings.biometricEnabled);
    EXPECT_FALSE(settings.biometricFullUnlock);
    EXPECT_EQ(settings.autoLockTimeout, 60s);
    EXPECT_EQ(settings.passwordVerificationTimeout, 30s);
    EXPECT_FALSE(settings.syncEnabled);
    EXPECT_FALSE(settings.syncConfig);
    EXPECT_EQ(settings.dataDirectory, QStringLiteral("/home/u/Documents/quill_mere_data"));
    EXPECT_EQ(settings.themeColor, 0xFF2196F3u);
    EXPECT_FALSE(settings.autoUpdateEnabled);
    // Loading must stay free of side effects, so a default never turns into a stored choice.
    EXPECT_TRUE(store.values().isEmpty()) << "defaults are not written back";
}

TEST(SettingsStorageTest, StoredTextsAndTheirFallbacks) {
    struct Case {
        const char* key;
        const char* text;
        std::function<bool(const AppSettings&)> check;
    };
    // Durations are stored in whole seconds, so "300" is five minutes. Booleans count as true for
    // the exact text "true" only: "TRUE" and "yes" both read as false. An empty data directory
    // counts as unset. A sync configuration that cannot be used is dropped as a whole, not filled
    // in partly.
    const Case cases[] = {
        {"auto_lock_timeout", "abc", [](const AppSettings& s) { return s.autoLockTimeout == 60s; }},
        {"auto_lock_timeout", "300", [](const AppSettings& s) { return s.autoLockTimeout == 5min; }},
        {"password_verification_timeout", "",
         [](const AppSettings& s) { return s.passwordVerificationTimeout == 30s; }},
        {"password_verification_timeout", "120",
         [](const AppSettings& s) { return s.passwordVerificationTimeout == 2min; }},
        {"theme_color", "4283215696", [](const AppSettings& s) { return s.themeColor == 0xFF4CAF50u; }},
        {"theme_color", "blue", [](const AppSettings& s) { return s.themeColor == 0xFF2196F3u; }},
        {"biometric_enabled", "TRUE", [](const AppSettings& s) { return !s.biometricEnabled; }},
        {"biometric_enabled", "true", [](const AppSettings& s) { return s.biometricEnabled; }},
        {"biometric_full_unlock", "true", [](const AppSettings& s) { return s.biometricFullUnlock; }},
        {"sync_enabled", "yes", [](const AppSettings& s) { return !s.syncEnabled; }},
        {"auto_update_enabled", "true", [](const AppSettings& s) { return s.autoUpdateEnabled; }},
        {"data_directory", "",
         [](const AppSettings& s) { return s.dataDirectory.endsWith("Documents/quill_mere_data"); }},
        {"data_directory", "/vault", [](const AppSettings& s) { return s.dataDirectory == "/vault"; }},
        {"sync_config", "{not json", [](const AppSettings& s) { return !s.syncConfig; }},
        {"sync_config", "[1,2]", [](const AppSettings& s) { return !s.syncConfig; }},
        {"sync_config", R"({"enabled":true,"endpointUrl":"u","lastSyncedAt":"x"})",
         [](const AppSettings& s) { return !s.syncConfig; }},
        {"sync_config", R"({"enabled":true,"endpointUrl":"https://s/v","authType":"basic"})",
         [](const AppSettings& s) { return s.syncConfig && s.syncConfig->authType == SyncAuthType::basic; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        InMemoryCredentialStore store;
        // Gives every case a second, valid setting, to show that one bad text does not spoil the
        // others. The insert after it replaces this value when the case is about sync_enabled
        // itself, which is why that key is left out of the last check.
        store.values().insert(QStringLiteral("sync_enabled"), QStringLiteral("true"));
        store.values().insert(QString::fromUtf8(c.key), QString::fromUtf8(c.text));
        const AppSettings settings = loadFrom(store);
        EXPECT_TRUE(c.check(settings));
        if (QString::fromUtf8(c.key) != QLatin1String("sync_enabled")) {
            EXPECT_TRUE(settings.syncEnabled) << "other settings load normally";
        }
    }
}

TEST(SettingsStorageTest, CredentialStoreFailureRaises) {
    InMemoryCredentialStore store;
    // A locked keyring must not look like an empty store, or the user's settings would silently
    // appear as defaults.
    store.failReadOf(QStringLiteral("theme_color"), QStringLiteral("keyring locked"));
    SettingsStorage storage(store, documents);
    EXPECT_THROW(awaitTask(storage.load()), QmError);
}

TEST(SettingsStorageTest, StoredTextForms) {
    // Cut to whole seconds, not rounded: 90.7 seconds become "90".
    EXPECT_EQ(SettingsStorage::durationText(90700ms), QStringLiteral("90"));
    // The colour is written as an unsigned decimal number; with full alpha it exceeds the range of
    // a signed 32-bit integer.
    EXPECT_EQ(SettingsStorage::themeColorText(0xFF4CAF50), QStringLiteral("4283215696"));
    EXPECT_EQ(SettingsStorage::boolText(false), QStringLiteral("false"));
}

TEST(AppSettingsTest, CopyWithReplacesOnlyGivenFields) {
    AppSettings settings;
    settings.syncConfig = SyncConfig{.enabled = true, .endpointUrl = QStringLiteral("u")};
    const AppSettings changed = settings.copyWith({.autoLockTimeout = 90s, .themeColor = 0xFF607D8B});
    EXPECT_EQ(changed.autoLockTimeout, 90s);
    EXPECT_EQ(changed.themeColor, 0xFF607D8Bu);
    // Fields not named in the call must be carried over, including optional ones such as this.
    EXPECT_EQ(changed.syncConfig, settings.syncConfig);
    EXPECT_EQ(changed.passwordVerificationTimeout, settings.passwordVerificationTimeout);

    QList<quint32> colors = AppSettings::availableThemeColors();
    // Clears the caller's list only; the next call must still return all eight colours.
    colors.clear();
    EXPECT_EQ(AppSettings::availableThemeColors().size(), 8);
    EXPECT_EQ(AppSettings::availableThemeColors().last(), 0xFF607D8Bu);
}

}  // namespace
}  // namespace qm
