/*
 * Drives the setup and unlock screens through the whole app and checks both what is shown and what
 * reaches the store. Tests prepare the stored password, settings and scripted fingerprint answers
 * first, then call startApp, because the first screen depends on that state. Input goes through
 * the page helpers as key presses and clicks, and results are read from field errors, notices, the
 * current page, the master key and the stored values.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "support/ShellFixture.h"
#include "support/pages/AuthPages.h"
#include "ui/auth/AuthScreen.h"
#include "ui/auth/SetupPasswordScreen.h"
#include "ui/home/HomeScreen.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {

using AuthScreenTest = ShellFixture;
using testing::AuthPage;
using testing::obscureToggleOf;
using testing::SetupPasswordPage;

// Clears the field first, so the same field can be filled again and again without the texts
// running together. Empty text counts as ASCII and types nothing, which leaves the field empty.
void typeInto(LabeledField* field, const QString& text) {
    field->edit()->clear();
    bool ascii = true;
    for (QChar ch : text) {
        ascii = ascii && ch.unicode() < 128;
    }
    if (ascii) {
        QTest::keyClicks(field->edit(), text);
    } else {
        field->edit()->insert(text);  // QTest only types ASCII keys
    }
}

TEST_F(AuthScreenTest, FirstStartGoesToSetupWithoutBiometricPrompt) {
    // The sensor is ready and would accept the finger, so an empty list of reasons proves that no
    // prompt was made, not that one failed.
    biometrics->canCheck = biometrics->deviceSupported = true;
    biometrics->outcomes = {ScriptedBiometricAuthenticator::Outcome::success};
    startApp();
    auto* setup = page<SetupPasswordScreen>();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(biometrics->reasons.isEmpty());
    EXPECT_TRUE(SetupPasswordPage{setup}.passwordField()->edit()->echoMode() == QLineEdit::Password);
    EXPECT_TRUE(
        SetupPasswordPage{setup}.passwordField()->edit()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    // What is typed first goes into the first field.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::focusWidget() == SetupPasswordPage{setup}.passwordField()->edit(); },
        2000));
}

// What is typed into the two fields and the error expected under each; an empty error means that
// the field must show none.
struct SetupCase {
    const char* password;
    const char* confirmation;
    const char* passwordError;
    const char* confirmationError;
};

TEST_F(AuthScreenTest, SetupChecksEveryFieldAndWritesNothingOnRefusal) {
    startApp();
    auto* setup = page<SetupPasswordScreen>();
    ASSERT_NE(setup, nullptr);
    const SetupCase cases[] = {
        {"", "", "请输入密码", "请确认密码"},
        {"1234567", "1234567", "密码至少需要 8 个字符", ""},
        {"12345678", "", "", "请确认密码"},
        {"12345678", "12345679", "", "两次输入的密码不一致"},
        {"密码密码密码密", "密码密码密码密", "密码至少需要 8 个字符", ""},  // 7 UTF-16 units
    };
    // The cases share one screen, so each also checks that old errors go away: the second leaves a
    // length error under the password, and the third, with eight characters, expects none there.
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.password);
        typeInto(SetupPasswordPage{setup}.passwordField(), QString::fromUtf8(c.password));
        typeInto(SetupPasswordPage{setup}.confirmField(), QString::fromUtf8(c.confirmation));
        QTest::mouseClick(SetupPasswordPage{setup}.createButton(), Qt::LeftButton);
        EXPECT_EQ(SetupPasswordPage{setup}.passwordField()->errorText(), QString::fromUtf8(c.passwordError));
        EXPECT_EQ(SetupPasswordPage{setup}.confirmField()->errorText(),
                  QString::fromUtf8(c.confirmationError));
        EXPECT_FALSE(setup->isLoading());
    }
    // Checked once after all the cases: had any of them been accepted, the salt would be stored by
    // now.
    EXPECT_FALSE(store->values().contains(QStringLiteral("master_salt")));
    EXPECT_EQ(nav().currentPage()->findChild<HomeScreen*>(), nullptr);
}

TEST_F(AuthScreenTest, EightCharactersSetUpTheVaultAndOpenHome) {
    startApp();
    auto* setup = page<SetupPasswordScreen>();
    ASSERT_NE(setup, nullptr);
    EXPECT_FALSE(setup->isBiometricOptionShown());  // biometrics unavailable
    typeInto(SetupPasswordPage{setup}.passwordField(), QStringLiteral("12345678"));
    typeInto(SetupPasswordPage{setup}.confirmField(), QStringLiteral("12345678"));
    QTest::mouseClick(SetupPasswordPage{setup}.createButton(), Qt::LeftButton);
    auto* home = page<HomeScreen>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(nav().currentRouteName(), QStringLiteral("/home"));
    EXPECT_EQ(store->values().value(QStringLiteral("master_salt")).size(), 32);
    EXPECT_TRUE(auth->masterKey().has_value());
    EXPECT_FALSE(store->values().contains(QStringLiteral("biometric_unlock_password")));
}

TEST_F(AuthScreenTest, SetupWithBiometricTickedKeepsPasswordButLeavesSettings) {
    biometrics->canCheck = biometrics->deviceSupported = true;
    startApp();
    auto* setup = page<SetupPasswordScreen>();
    ASSERT_NE(setup, nullptr);
    // The option may turn up only after the screen does, so the test waits for it before clicking
    // the box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return setup->isBiometricOptionShown(); }, 3000));
    SetupPasswordPage{setup}.biometricCheckBox()->click();
    typeInto(SetupPasswordPage{setup}.passwordField(), QStringLiteral("correct horse"));
    typeInto(SetupPasswordPage{setup}.confirmField(), QStringLiteral("correct horse"));
    // Return in the confirmation field submits the form, so this path never touches the create
    // button.
    QTest::keyClick(SetupPasswordPage{setup}.confirmField()->edit(), Qt::Key_Return);
    ASSERT_NE(page<HomeScreen>(), nullptr);
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_unlock_password")),
              QStringLiteral("correct horse"));
    // Ticking the box stores the password copy but does not write the setting itself.
    EXPECT_FALSE(store->values().contains(QStringLiteral("biometric_enabled")));
}

TEST_F(AuthScreenTest, UnlockRefusesEmptyAndWrongPasswordThenAcceptsTheRightOne) {
    setUpPassword(QStringLiteral("right password"));
    startApp();
    auto* screen = page<AuthScreen>();
    ASSERT_NE(screen, nullptr);

    QTest::mouseClick(AuthPage{screen}.unlockButton(), Qt::LeftButton);
    EXPECT_EQ(AuthPage{screen}.passwordField()->errorText(), QStringLiteral("请输入密码"));

    typeInto(AuthPage{screen}.passwordField(), QStringLiteral("wrong password"));
    QTest::keyClick(AuthPage{screen}.passwordField()->edit(), Qt::Key_Return);
    // Read straight after the key press, before the wait below lets the event loop run, so the
    // check is still under way.
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return noticeShown(QStringLiteral("密码错误"), NoticeKind::failure, 4000); }));
    EXPECT_FALSE(screen->isLoading());
    // The refused text stays for the user to correct; typeInto clears it before the right password
    // goes in.
    EXPECT_EQ(AuthPage{screen}.passwordField()->text(), QStringLiteral("wrong password"));
    EXPECT_FALSE(auth->masterKey().has_value());

    typeInto(AuthPage{screen}.passwordField(), QStringLiteral("right password"));
    QTest::mouseClick(AuthPage{screen}.unlockButton(), Qt::LeftButton);
    ASSERT_NE(page<HomeScreen>(), nullptr);
    EXPECT_TRUE(auth->masterKey().has_value());
    // Unlocking also counts as a fresh verification, so a window of 30 seconds does not ask for
    // the password again.
    EXPECT_FALSE(
        registry->read(passwordVerificationServiceProvider)->needsVerification(std::chrono::seconds(30)));
}

TEST_F(AuthScreenTest, EyeButtonShowsAndHidesTheTypedPassword) {
    setUpPassword(QStringLiteral("right password"));
    startApp();
    auto* screen = page<AuthScreen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(AuthPage{screen}.passwordField()->isObscured());
    obscureToggleOf(AuthPage{screen}.passwordField())->trigger();
    EXPECT_FALSE(AuthPage{screen}.passwordField()->isObscured());
    obscureToggleOf(AuthPage{screen}.passwordField())->trigger();
    EXPECT_TRUE(AuthPage{screen}.passwordField()->isObscured());
}

// One start of the app: what is stored beforehand, then what must follow. The kind and duration
// matter only where a notice is expected and are ignored when it is null.
struct BiometricCase {
    const char* name;
    const char* storedPassword;  // nullptr: none stored
    bool biometricEnabled;
    bool reachesHome;
    const char* notice;  // nullptr: no notice
    NoticeKind kind;
    int durationMs;
    bool prompted;
};

// A finger is asked for only when biometric unlock is on and a copy of the
// password is kept: otherwise a match could not unlock anything.
TEST_F(AuthScreenTest, BiometricUnlockPaths) {
    // The finger matches in every case, so the outcome depends on what is stored. In the second,
    // the prompt appears and succeeds, but "old password" does not open a vault made with "right
    // password", so the user stays on the unlock screen with a failure notice.
    const BiometricCase cases[] = {
        {"stored password unlocks", "right password", true, true, nullptr, NoticeKind::info, 0, true},
        {"stale stored password", "old password", true, false, "自动解锁失败，请手动输入密码",
         NoticeKind::failure, 4000, true},
        {"nothing stored, biometric on: orange hint, no prompt", nullptr, true, false,
         "请输入主密码以启用指纹解锁", NoticeKind::hint, 3000, false},
        {"nothing stored, biometric off: silence", nullptr, false, false, nullptr, NoticeKind::info, 0,
         false},
        {"stored, biometric off: no prompt", "right password", false, false, nullptr, NoticeKind::info, 0,
         false},
    };
    for (const BiometricCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty store and a new app, or a password copy kept by one would leak
        // into the next.
        TearDown();
        SetUp();
        setUpPassword(QStringLiteral("right password"));
        if (c.storedPassword != nullptr) {
            store->values().insert(QStringLiteral("biometric_unlock_password"),
                                   QString::fromUtf8(c.storedPassword));
        }
        if (c.biometricEnabled) {
            store->values().insert(QStringLiteral("biometric_enabled"), QStringLiteral("true"));
        }
        biometrics->canCheck = biometrics->deviceSupported = true;
        biometrics->outcomes = {ScriptedBiometricAuthenticator::Outcome::success};
        // The settings must have taken in the values inserted above before the app starts and
        // decides whether to prompt.
        waitForSettings();
        startApp();
        if (c.reachesHome) {
            ASSERT_NE(page<HomeScreen>(), nullptr);
        } else if (c.notice != nullptr) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return noticeShown(QString::fromUtf8(c.notice), c.kind, c.durationMs); }));
            EXPECT_NE(page<AuthScreen>(), nullptr);
        } else {
            // Silence has no event to wait for, so the test allows 300 ms for a notice to turn up
            // before checking that none did.
            QTest::qWait(300);
            EXPECT_TRUE(NoticeOverlay::history().isEmpty());
            EXPECT_NE(page<AuthScreen>(), nullptr);
        }
        // Comparing the whole list also catches a second prompt: it must hold this one text, or
        // nothing.
        EXPECT_EQ(biometrics->reasons,
                  c.prompted ? QStringList{QStringLiteral("Please authenticate to access Quillmere")}
                             : QStringList{});
    }
}

// Biometric unlock is on but no password copy exists yet, so the first unlock has to be typed.
// That unlock stores the copy, which is the state the first case above starts from.
TEST_F(AuthScreenTest, ManualUnlockWithBiometricOnKeepsPasswordForNextStart) {
    setUpPassword(QStringLiteral("right password"));
    store->values().insert(QStringLiteral("biometric_enabled"), QStringLiteral("true"));
    waitForSettings();
    startApp();
    auto* screen = page<AuthScreen>();
    ASSERT_NE(screen, nullptr);
    typeInto(AuthPage{screen}.passwordField(), QStringLiteral("right password"));
    QTest::mouseClick(AuthPage{screen}.unlockButton(), Qt::LeftButton);
    ASSERT_NE(page<HomeScreen>(), nullptr);
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_unlock_password")),
              QStringLiteral("right password"));
}

TEST_F(AuthScreenTest, ReturningWithinTheLockTimeoutGoesStraightHome) {
    setUpPassword(QStringLiteral("right password"));
    // Verifying before the app starts leaves the service already unlocked, so the start leads to
    // the home screen with nothing typed. waitFor runs the event loop until the coroutine is done.
    ASSERT_TRUE(QCoro::waitFor(auth->verifyMasterPassword(QStringLiteral("right password"))));
    waitForSettings();
    startApp();
    EXPECT_NE(page<HomeScreen>(), nullptr);
}

}  // namespace
}  // namespace qm::test
