/*
 * Runs fingerprint unlock from the D-Bus reader up to the screens, with fprintd played by a mock
 * whose recorded calls show what the reader was asked to do. A test adds a reader to the mock,
 * connects the authenticators with useReader, puts its settings into the store and then starts the
 * app or builds the screen under test. Finger results are sent as mock signals while a prompt is
 * open. The table tests rebuild the fixture for each row, so no row sees the calls, notices or
 * settings of an earlier one.
 */
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>

#include "platform/FprintdBiometricAuthenticator.h"
#include "support/AwaitTask.h"
#include "support/DialogDriver.h"
#include "support/FprintdMock.h"
#include "support/ShellFixture.h"
#include "support/pages/AuthPages.h"
#include "ui/auth/AuthScreen.h"
#include "ui/auth/FingerprintPrompt.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/auth/PasswordVerification.h"
#include "ui/home/HomeScreen.h"
#include "ui/settings/SettingsScreen.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/ToggleSwitch.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using testing::AuthPage;
using testing::FingerprintPromptPage;
using testing::FprintdMock;
using testing::MasterPasswordPage;
using testing::waitForDialog;

const QString password = QStringLiteral("right password");

// The window's biometrics as the program builds them (fprintd with its
// dialog), against fprintd played by python-dbusmock on a private bus.
class FingerprintShellTest : public ShellFixture {
public:
    void SetUp() override {
        ShellFixture::SetUp();
        mock = std::make_unique<FprintdMock>();
        // A mock that could not start ends the setup here with its own reason, instead of letting
        // later waits run out.
        ASSERT_TRUE(mock->failure().isEmpty()) << mock->failure().toStdString();
    }

    // Goes from user to used: the base fixture first, then the prompt that holds the reader, then
    // the reader that holds a connection to the mock, and the mock last. A test that never called
    // useReader resets null pointers, which does nothing.
    void TearDown() override {
        ShellFixture::TearDown();
        prompt.reset();
        reader.reset();
        mock.reset();
    }

    // Builds the chain in which the prompt wraps the reader and the reader talks over the mock's
    // connection. Tests call it after adding their reader and before the app starts. The 30 s
    // default is longer than the waits in the tests, so a prompt ends through the test's action
    // unless a row passes a shorter time.
    void useReader(std::chrono::milliseconds timeout = 30s) {
        reader = std::make_shared<FprintdBiometricAuthenticator>(mock->connect(), timeout);
        prompt = std::make_shared<FingerprintPromptAuthenticator>(reader);
        useBiometrics(prompt);
    }

    // A vault whose biometric unlock is on, with the copy of the password kept.
    void prepareBiometricUnlock() {
        // Both entries are written straight into the store, so this has to come before
        // waitForSettings and startApp, or the app would start with biometric unlock off.
        setUpPassword(password);
        store->values().insert(QStringLiteral("biometric_enabled"), QStringLiteral("true"));
        store->values().insert(QStringLiteral("biometric_unlock_password"), password);
    }

    // Waits until the reader was let go of (the prompt is over).
    [[nodiscard]] bool released() {
        // Both halves are needed: the mock must have recorded the Release call, and the
        // authenticator must have finished on its own side. The result is false after 10 s.
        return QTest::qWaitFor(
            [&] { return mock->deviceCalls().contains(QStringLiteral("Release")) && !reader->isVerifying(); },
            10000);
    }

    std::unique_ptr<FprintdMock> mock;
    std::shared_ptr<FprintdBiometricAuthenticator> reader;
    std::shared_ptr<FingerprintPromptAuthenticator> prompt;
};

// The must-have of fingerprint unlock: a match opens the vault, everything
// else leaves the unlock screen waiting for the typed password.
TEST_F(FingerprintShellTest, UnlockScreenOpensOnAMatchOnlyAndTheFieldStaysUsable) {
    struct Case {
        const char* name;
        std::chrono::milliseconds timeout;
        // Takes the fixture as an argument because each row replaces the mock, so it must be
        // looked up when the action runs. It is null for the time-out row, where the 300 ms simply
        // pass.
        std::function<void(FingerprintShellTest&, FingerprintPromptDialog*)> act;
        bool opens;
    };
    const Case cases[] = {
        {"match", 30s,
         [](FingerprintShellTest& t, FingerprintPromptDialog*) {
             // The second argument is the done flag of fprintd's VerifyStatus signal: with true,
             // no further result follows for this verification.
             t.mock->emitStatus(QStringLiteral("verify-match"), true);
         },
         true},
        {"no match", 30s,
         [](FingerprintShellTest& t, FingerprintPromptDialog*) {
             t.mock->emitStatus(QStringLiteral("verify-no-match"), true);
         },
         false},
        {"reader unplugged", 30s,
         [](FingerprintShellTest& t, FingerprintPromptDialog*) {
             t.mock->emitStatus(QStringLiteral("verify-disconnected"), true);
         },
         false},
        {"no finger within the time-out", 300ms, nullptr, false},
        {"Escape", 30s,
         [](FingerprintShellTest&, FingerprintPromptDialog* dialog) {
             QTest::keyClick(dialog, Qt::Key_Escape);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each row first takes that state down. The
        // last row is taken down by the framework.
        TearDown();
        SetUp();
        mock->addReader({QStringLiteral("right-index-finger")});
        useReader(c.timeout);
        prepareBiometricUnlock();
        waitForSettings();
        // The prompt opens by itself once the app is up, so the reader, the stored password and
        // the settings all have to be in place by now.
        startApp();

        auto* dialog = waitForDialog<FingerprintPromptDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->message(), QStringLiteral("请验证指纹以解锁 Quillmere"));
        EXPECT_EQ(FingerprintPromptPage{dialog}.cancelButton()->text(), QStringLiteral("取消"));
        EXPECT_TRUE(dialog->isModal() || dialog->windowModality() == Qt::WindowModal);
        // The prompt may be deleted as soon as it ends, so the wait below accepts a null pointer
        // as well as a hidden dialog.
        QPointer<FingerprintPromptDialog> shown(dialog);
        if (c.act) {
            c.act(*this, dialog);
        }
        ASSERT_TRUE(released());
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isNull() || !shown->isVisible(); }, 5000));
        const QStringList calls = mock->deviceCalls();
        // Calls made before the claim are cut off. From there on the list must match exactly,
        // whatever the outcome: one claim, one start, one stop and one release. A missing stop or
        // release would leave the device held after a time-out or Escape.
        EXPECT_EQ(calls.mid(calls.indexOf(QStringLiteral("Claim \"\""))),
                  (QStringList{QStringLiteral("Claim \"\""), QStringLiteral("VerifyStart \"any\""),
                               QStringLiteral("VerifyStop"), QStringLiteral("Release")}));
        if (c.opens) {
            EXPECT_NE(page<HomeScreen>(), nullptr);
            continue;
        }
        auto* screen = page<AuthScreen>();
        ASSERT_NE(screen, nullptr);
        // A failed finger leaves the same screen in place and stays silent: no notice is shown.
        EXPECT_EQ(qobject_cast<AuthScreen*>(nav().currentPage()), screen);
        EXPECT_TRUE(NoticeOverlay::history().isEmpty());
        // Typing the password afterwards proves that the failed prompt did not block the field or
        // the unlock.
        QTest::keyClicks(AuthPage{screen}.passwordField()->edit(), password);
        QTest::keyClick(AuthPage{screen}.passwordField()->edit(), Qt::Key_Return);
        EXPECT_NE(page<HomeScreen>(), nullptr);
    }
}

// The reader is claimed only where a finger can unlock: biometric unlock on,
// a password copy kept and a finger enrolled.
TEST_F(FingerprintShellTest, NoPromptWithoutTheSettingTheCopyOrAnEnrolledFinger) {
    struct Case {
        const char* name;
        QStringList fingers;
        bool enabled;
        bool copyKept;
        // Null means that the row expects no notice at all.
        const char* hint;
    };
    const Case cases[] = {
        {"biometric unlock off", {QStringLiteral("left-thumb")}, false, true, nullptr},
        {"no copy kept", {QStringLiteral("left-thumb")}, true, false, "请输入主密码以启用指纹解锁"},
        {"no finger enrolled", {}, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // An empty list still adds a reader, just one without enrolled fingers.
        mock->addReader(c.fingers);
        useReader();
        setUpPassword(password);
        // An entry that is left out plays the part of a setting that was never turned on, or of a
        // copy that was never kept.
        if (c.enabled) {
            store->values().insert(QStringLiteral("biometric_enabled"), QStringLiteral("true"));
        }
        if (c.copyKept) {
            store->values().insert(QStringLiteral("biometric_unlock_password"), password);
        }
        waitForSettings();
        startApp();
        ASSERT_NE(page<AuthScreen>(), nullptr);
        if (c.hint != nullptr) {
            EXPECT_TRUE(testing::waitForNotice(QString::fromUtf8(c.hint), NoticeKind::hint, 5000));
        } else {
            // Nothing signals that a notice will not come, so a fixed wait gives one the chance to
            // show up.
            QTest::qWait(300);
            EXPECT_TRUE(NoticeOverlay::history().isEmpty());
        }
        // Other calls to the device are allowed, such as asking for enrolled fingers; claiming it
        // is not.
        EXPECT_FALSE(mock->deviceCalls().contains(QStringLiteral("Claim \"\"")));
        EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());
    }
}

// The switches are offered only where a reader with an enrolled finger is;
// elsewhere they say why, and one that is on can still be turned off.
TEST_F(FingerprintShellTest, SettingsSwitchesFollowTheReader) {
    struct Case {
        const char* name;
        bool reader;
        QStringList fingers;
        bool enabledBefore;
        // Differs from reader in the last row: with the setting on and no reader, the switch stays
        // usable so that it can be turned off.
        bool switchUsable;
        QString subtitle;
    };
    const Case cases[] = {
        {"finger enrolled", true, {QStringLiteral("right-thumb")}, false, true, QStringLiteral("已禁用")},
        {"no finger enrolled", true, {}, false, false, QStringLiteral("尚未录入指纹，请先在系统设置中录入")},
        {"no reader", false, {}, false, false, QStringLiteral("未检测到指纹识别器")},
        {"no reader, switch still on", false, {}, true, true, QStringLiteral("未检测到指纹识别器")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.reader) {
            mock->addReader(c.fingers);
        }
        useReader();
        QCoro::waitFor(auth->setupMasterPassword(password));
        if (c.enabledBefore) {
            store->values().insert(QStringLiteral("biometric_enabled"), QStringLiteral("true"));
        }
        waitForSettings();
        SettingsScreen screen(*registry, false);
        screen.resize(900, 1000);
        screen.show();
        // The answer about the reader arrives after the screen is shown, and the optional is empty
        // until then. Checking the switch earlier would test an interim state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.biometricAvailability().has_value(); }, 10000));
        SettingsRow* biometric = screen.row(QStringLiteral("生物识别解锁"));
        ASSERT_NE(biometric, nullptr);
        EXPECT_EQ(biometric->toggle()->isEnabled(), c.switchUsable);
        EXPECT_EQ(biometric->subtitle(), c.subtitle);
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(biometric->toggle());
        // The accessible state must agree with the widget, or a screen reader would offer a switch
        // that does nothing.
        EXPECT_EQ(bool(a11y->state().disabled), !c.switchUsable);
        if (!c.switchUsable) {
            QTest::mouseClick(biometric->toggle(), Qt::LeftButton);
            QTest::qWait(100);
            // Rows with an unusable switch start without this entry, so its mere presence would
            // show that the click got through.
            EXPECT_FALSE(store->values().contains(QStringLiteral("biometric_enabled")));
            continue;
        }
        QTest::mouseClick(biometric->toggle(), Qt::LeftButton);
        // One click flips the setting: the enrolled-finger row goes from no entry to "true", and
        // the row without a reader goes from "true" to "false".
        const QString stored = c.enabledBefore ? QStringLiteral("false") : QStringLiteral("true");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return store->values().value(QStringLiteral("biometric_enabled")) == stored; }, 5000));
        // Turned off where there is no reader: it can no longer be turned on.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return biometric->toggle()->isChecked() == !c.enabledBefore; }, 5000));
        EXPECT_EQ(biometric->toggle()->isEnabled(), c.reader);
        if (c.reader) {
            // Biometric unlock has just been turned on in this row, and the full unlock switch
            // must now be there and usable.
            EXPECT_TRUE(screen.isRowShown(QStringLiteral("指纹完全解锁")));
            EXPECT_TRUE(screen.row(QStringLiteral("指纹完全解锁"))->toggle()->isEnabled());
        }
    }
}

// A sensitive action with full unlock on: a matching finger lets it go
// ahead without the password dialog; a mismatch falls through to it.
TEST_F(FingerprintShellTest, ReverificationTakesAFingerAndFallsBackToThePassword) {
    struct Case {
        const char* result;
        bool passwordDialog;
    };
    const Case cases[] = {{"verify-match", false}, {"verify-no-match", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        TearDown();
        SetUp();
        mock->addReader({QStringLiteral("right-index-finger")});
        useReader();
        HomeScreen* home = openHome(password);
        ASSERT_NE(home, nullptr);
        testing::awaitTask(registry->read(settingsProvider)->updateBiometricFullUnlock(true));
        // Unlocking counts as a recent verification, and without this reset the request below
        // would succeed without asking for anything.
        registry->read(passwordVerificationServiceProvider)->clearVerification();

        // Started but not yet awaited: the request stays open while the test plays the finger and,
        // if needed, the password dialog. Waiting here would block before the signal could be
        // sent.
        QCoro::Task<bool> request = requestPasswordVerification(home, *registry, QStringLiteral("复制密码"));
        auto* dialog = waitForDialog<FingerprintPromptDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->message(), QStringLiteral("请验证以继续操作"));
        mock->emitStatus(QString::fromUtf8(c.result), true);
        if (c.passwordDialog) {
            auto* passwordDialog = waitForDialog<MasterPasswordDialog>();
            ASSERT_NE(passwordDialog, nullptr);
            EXPECT_EQ(passwordDialog->windowTitle(), QStringLiteral("复制密码"));
            // Cancelling ends the request as refused, so the mismatch row expects false below and
            // the match row expects true.
            QTest::mouseClick(MasterPasswordPage{passwordDialog}.cancelButton(), Qt::LeftButton);
        }
        EXPECT_EQ(QCoro::waitFor(std::move(request)), !c.passwordDialog);
        EXPECT_TRUE(released());
    }
}

}  // namespace
}  // namespace qm::test
