/*
 * Runs three small platform classes against a real temporary folder, the system's standard folders
 * and a stub with no hardware. Preferences are written by one instance and read back by a second
 * on the same path, so the values have to outlive the object that set them. Failures are expected
 * as QmError exceptions, not as return values.
 */
#include "platform/SettingsPreferences.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/QmError.h"
#include "platform/StandardFolders.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "support/AwaitTask.h"

namespace qm {
namespace {

TEST(SettingsPreferencesTest, KeepsTextsAcrossInstances) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        SettingsPreferences prefs(path);
        EXPECT_EQ(prefs.getString(QStringLiteral("last_update_check")), std::nullopt);
        prefs.setString(QStringLiteral("last_update_check"), QStringLiteral("2024-05-01T10:00:00.000"));
        // Stored empty text must stay distinct from an absent key: below it has to compare equal
        // to QString(), which std::nullopt would not.
        prefs.setString(QStringLiteral("last_check_version"), QString());
        prefs.setString(QStringLiteral("gone"), QStringLiteral("x"));
        prefs.remove(QStringLiteral("gone"));
    }
    // The first instance was destroyed at the closing brace, so nothing here can come from its
    // members.
    SettingsPreferences reopened(path);
    EXPECT_EQ(reopened.getString(QStringLiteral("last_update_check")),
              QStringLiteral("2024-05-01T10:00:00.000"));
    EXPECT_EQ(reopened.getString(QStringLiteral("last_check_version")), QString());
    EXPECT_EQ(reopened.getString(QStringLiteral("gone")), std::nullopt);
}

TEST(SettingsPreferencesTest, AnUnwritableStoreRaises) {
    QTemporaryDir dir;
    // A directory where the file should be: the store cannot be written.
    const QString path = dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(path));
    // Construction sits outside EXPECT_THROW, so it has to succeed on the blocked path; the error
    // is due at the first write.
    SettingsPreferences prefs(path);
    EXPECT_THROW(prefs.setString(QStringLiteral("k"), QStringLiteral("v")), QmError);
}

TEST(StandardFoldersTest, NamesAbsoluteFolders) {
    const StandardFolders folders;
    for (const QString& folder : {folders.documents(), folders.downloads(), folders.temporary()}) {
        EXPECT_FALSE(folder.isEmpty());
        EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
    }
}

TEST(UnavailableBiometricAuthenticatorTest, AnswersNoAndRefusesToPrompt) {
    UnavailableBiometricAuthenticator biometrics;
    EXPECT_FALSE(qm::testing::awaitTask(biometrics.canCheckBiometrics()));
    EXPECT_FALSE(qm::testing::awaitTask(biometrics.isDeviceSupported()));
    EXPECT_THROW(qm::testing::awaitTask(biometrics.authenticate(QStringLiteral("reason"), {})), QmError);
}

}  // namespace
}  // namespace qm
