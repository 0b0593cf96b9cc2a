/*
 * Checks the switch for biometric unlock and the answer to whether biometrics can be used at all.
 * The fixture gives the auth service and the settings one credential store, so a test can compare
 * the stored password copy, the stored settings and the settings in memory after one call. Turning
 * the switch off has to keep these three in step, also when the keyring refuses. The availability
 * test stands apart and builds its own services for each case.
 */
#include "state/auth/BiometricUnlockSettings.h"

#include <gtest/gtest.h>

#include "common/QmError.h"
#include "core/security/AuthService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "state/settings/SettingsNotifier.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

using testing::awaitTask;

// The store entry that holds the copy of the master password used for biometric unlock.
const QString copyKey = QStringLiteral("biometric_unlock_password");

class BiometricUnlockSettingsTest : public ::testing::Test {
protected:
    // Leaves each test with the password copy stored and both switches on, so that turning off has
    // something to undo.
    void SetUp() override {
        awaitTask(auth->setupMasterPasswordWithBiometric(QStringLiteral("master password"), true));
        awaitTask(settings->loadSettings());
        awaitTask(settings->updateBiometricEnabled(true));
        awaitTask(settings->updateBiometricFullUnlock(true));
    }

    // Must stay above auth and settings, whose initialisers take this pointer.
    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<ScriptedBiometricAuthenticator> biometrics =
        std::make_shared<ScriptedBiometricAuthenticator>();
    std::shared_ptr<AuthService> auth = std::make_shared<AuthService>(store, biometrics);
    std::shared_ptr<SettingsNotifier> settings =
        std::make_shared<SettingsNotifier>(store, QStringLiteral("/docs"));
};

TEST_F(BiometricUnlockSettingsTest, OffRemovesTheStoredPasswordAndFullUnlock) {
    awaitTask(biometricUnlockSettings::setEnabled(settings, auth, false));
    EXPECT_FALSE(store->values().contains(copyKey));
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_full_unlock")), QStringLiteral("false"));
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_enabled")), QStringLiteral("false"));
    EXPECT_FALSE(settings->settingsOrNull()->biometricFullUnlock);

    // Turning the main switch on again does not bring back the earlier full unlock choice.
    awaitTask(biometricUnlockSettings::setEnabled(settings, auth, true));
    EXPECT_TRUE(settings->settingsOrNull()->biometricEnabled);
    EXPECT_FALSE(settings->settingsOrNull()->biometricFullUnlock) << "full unlock is asked for anew";
}

TEST_F(BiometricUnlockSettingsTest, ACopyThatCannotBeRemovedLeavesEverySettingOn) {
    // With the copy still in the store, settings that read as off would hide a password that is
    // still there. The call therefore throws and both switches stay on, in memory as well as in
    // the store for the main one.
    store->failRemoveOf(copyKey, QStringLiteral("keyring locked"));
    EXPECT_THROW(awaitTask(biometricUnlockSettings::setEnabled(settings, auth, false)), QmError);
    EXPECT_TRUE(store->values().contains(copyKey));
    EXPECT_TRUE(settings->settingsOrNull()->biometricEnabled);
    EXPECT_TRUE(settings->settingsOrNull()->biometricFullUnlock);
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_enabled")), QStringLiteral("true"));
}

// A platform whose capability question fails (a service that does not answer).
class FailingBiometrics : public ScriptedBiometricAuthenticator {
public:
    // The co_return is never reached, but it makes this function a coroutine. Without it the error
    // would leave the call itself instead of surfacing when the task is awaited.
    QCoro::Task<bool> canCheckBiometrics() override {
        throw QmError(QStringLiteral("bus gone"));
        co_return false;
    }
};

TEST(BiometricAvailability, SaysWhyTheSwitchesCannotBeUsedAndNeverRaises) {
    struct Case {
        const char* name;
        std::shared_ptr<ScriptedBiometricAuthenticator> biometrics;
        bool available;
        QString reason;
    };
    // The ready double has both flags set, while the one without a finger sets only
    // deviceSupported: a supported device alone is not enough.
    auto ready = std::make_shared<ScriptedBiometricAuthenticator>();
    ready->canCheck = ready->deviceSupported = true;
    auto readerWithoutFinger = std::make_shared<ScriptedBiometricAuthenticator>();
    readerWithoutFinger->deviceSupported = true;
    // An error from the platform becomes part of the reason, with its message after the Chinese
    // prefix, and does not escape from availability.
    const Case cases[] = {
        {"reader with a finger", ready, true, QString()},
        {"no enrolled finger", readerWithoutFinger, false, QStringLiteral("此设备无法使用生物识别")},
        {"question fails", std::make_shared<FailingBiometrics>(), false,
         QStringLiteral("无法检测生物识别: Exception: bus gone")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto auth = std::make_shared<AuthService>(std::make_shared<InMemoryCredentialStore>(), c.biometrics);
        const biometricUnlockSettings::Availability answer =
            awaitTask(biometricUnlockSettings::availability(auth));
        EXPECT_EQ(answer.available, c.available);
        EXPECT_EQ(answer.reason, c.reason);
    }
}

}  // namespace
}  // namespace qm
