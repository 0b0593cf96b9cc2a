/*
 * Checks when the shell asks for the master password again and when it locks itself.
 * UnlockedShellTest puts an auto-lock service with a hand-moved clock into the registry before the
 * app starts, so tests advance the clock and call checkAndLock instead of waiting. Tests on the
 * plain ShellFixture keep the real service and live through real time. Verification requests are
 * started first and awaited last, because the test has to operate the dialog in between.
 */
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

#include "support/ShellFixture.h"
#include "support/pages/AuthPages.h"
#include "support/pages/HomePages.h"
#include "ui/auth/AuthScreen.h"
#include "ui/auth/AutoLockWrapper.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/auth/PasswordVerification.h"
#include "ui/home/HomeScreen.h"
#include "ui/home/NavigationMenu.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {
using testing::AuthPage;
using testing::HomePage;
using testing::MasterPasswordPage;

// A clock the test moves by hand.
struct FakeClock {
    // Starts at the real time and then stands still until advance is called, so two readings
    // without a step between them are equal.
    Timestamp now = Timestamp::now();
    void advance(std::chrono::milliseconds by) { now.dateTime = now.dateTime.addMSecs(by.count()); }
};

class UnlockedShellTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        clock = std::make_shared<FakeClock>();
        std::shared_ptr<FakeClock> c = clock;
        // The lambda holds its own shared pointer, so the clock lives as long as the service that
        // reads it. The override must be in place before unlock() starts the app, or the app would
        // pick up the default service.
        lockService = std::make_shared<AutoLockService>([c] { return c->now; });
        registry->overrideWithValue(autoLockServiceProvider, lockService);
    }

    // Unlocks through the real screen and waits for the home page.
    HomeScreen* unlock() { return openHome(QStringLiteral("right password")); }

    // Polls for up to 3 s, since a request may open its dialog a little later. The result is null
    // if none came, so callers assert on it before use.
    MasterPasswordDialog* openDialog() {
        MasterPasswordDialog* dialog = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (QDialog* d : DialogSeam::visibleDialogs()) {
                    dialog = qobject_cast<MasterPasswordDialog*>(d);
                }
                return dialog != nullptr;
            },
            3000);
        return dialog;
    }

    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<AutoLockService> lockService;
};

TEST_F(UnlockedShellTest, VerificationRightAfterUnlockAsksNothingThenDialogRefusesEmptyWrongAndCancel) {
    HomeScreen* home = unlock();
    ASSERT_NE(home, nullptr);
    // Within the 30 s window of the unlock: no prompt.
    EXPECT_TRUE(QCoro::waitFor(requestPasswordVerification(home, *registry, QStringLiteral("编辑密码"))));
    // The request was granted on the strength of the unlock itself, without a dialog.
    EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());

    // Forgets that verification, so that the next request has to ask.
    registry->read(passwordVerificationServiceProvider)->clearVerification();
    auto cancelled = requestPasswordVerification(home, *registry, QStringLiteral("复制密码"));
    MasterPasswordDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("复制密码"));
    EXPECT_EQ(MasterPasswordPage{dialog}.field()->edit()->placeholderText(),
              QStringLiteral("请输入主密码以继续"));
    // An empty field is refused with an error at the field itself, and the dialog stays open. A
    // wrong password is reported separately, through errorMessage().
    QTest::mouseClick(MasterPasswordPage{dialog}.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->fieldError(), QStringLiteral("请输入主密码"));

    QTest::keyClicks(MasterPasswordPage{dialog}.field()->edit(), QStringLiteral("wrong password"));
    QTest::mouseClick(MasterPasswordPage{dialog}.confirmButton(), Qt::LeftButton);
    // Checked straight after the click: the password check is still running and the dialog has to
    // show that.
    EXPECT_TRUE(dialog->isLoading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->errorMessage().isEmpty(); }, 5000));
    EXPECT_EQ(dialog->errorMessage(), QStringLiteral("密码错误，无法解密数据"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->password(), QStringLiteral("wrong password"));
    // The next attempt is typed over the wrong one.
    EXPECT_EQ(QApplication::focusWidget(), MasterPasswordPage{dialog}.field()->edit());
    EXPECT_EQ(MasterPasswordPage{dialog}.field()->edit()->selectedText(), QStringLiteral("wrong password"));

    QTest::mouseClick(MasterPasswordPage{dialog}.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(QCoro::waitFor(std::move(cancelled)));

    // No reset is needed this time. The wrong and the cancelled attempt did not count as a
    // verification, so the dialog must come up again.
    auto accepted = requestPasswordVerification(home, *registry, QStringLiteral("复制密码"));
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(MasterPasswordPage{dialog}.field()->edit(), QStringLiteral("right password"));
    QTest::keyClick(MasterPasswordPage{dialog}.field()->edit(), Qt::Key_Return);
    EXPECT_TRUE(QCoro::waitFor(std::move(accepted)));
    // The accepted password starts a new 30 s window, just as the unlock did.
    EXPECT_FALSE(
        registry->read(passwordVerificationServiceProvider)->needsVerification(std::chrono::seconds(30)));
}

TEST_F(UnlockedShellTest, ChangePasswordRequestAlwaysShowsTheDialog) {
    HomeScreen* home = unlock();
    ASSERT_NE(home, nullptr);
    // Set before the request, which is awaited in one go and needs someone to close its dialog.
    // The unlock was moments ago and nothing was cleared, so this request has to ignore the 30 s
    // window.
    DialogSeam::onNextDialog([](QDialog* d) { MasterPasswordPage{d}.cancelButton()->click(); });
    EXPECT_FALSE(QCoro::waitFor(requestMasterPasswordVerification(home, *registry)));
    // Zero proves that the refusal came from the cancelled dialog and not from a request that
    // never showed one.
    EXPECT_EQ(DialogSeam::pendingHooks(), 0);
}

TEST_F(UnlockedShellTest, OnlyPressesHeldMovesAndKeyPressesCountAsActivityInEveryWindow) {
    HomeScreen* home = unlock();
    ASSERT_NE(home, nullptr);
    // The rows below mean something only while auto-lock is on.
    ASSERT_TRUE(lockService->isEnabled());
    const auto lastActivity = [&] { return lockService->lastActivityTime()->microsSinceEpoch(); };
    QTest::qWait(10);  // the keyboard listener registers after the first frame

    // A dialog is a window of its own: typing a long token into it is activity too.
    QDialog dialog(home->window());
    auto* field = new QLineEdit(&dialog);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    struct Input {
        const char* name;
        std::function<void(QWidget*)> send;
        // True if the input must move the time of the last activity.
        bool counts;
    };
    const QPoint at(5, 5);
    const Input inputs[] = {
        {"hover", [&](QWidget* target) { QTest::mouseMove(target, at); }, false},
        {"wheel",
         [&](QWidget* target) {
             // A single wheel step without a button, sent directly to the widget.
             QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(target, &wheel);
         },
         false},
        {"key release", [&](QWidget* target) { QTest::keyRelease(target, Qt::Key_A); }, false},
        {"click", [&](QWidget* target) { QTest::mouseClick(target, Qt::LeftButton, {}, at); }, true},
        {"drag",
         [&](QWidget* target) {
             // A move event has no button that caused it, hence NoButton, but LeftButton is in the
             // held state. That is what sets a drag apart from the hover row.
             QMouseEvent move(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
             QApplication::sendEvent(target, &move);
         },
         true},
        {"key press", [&](QWidget* target) { QTest::keyPress(target, Qt::Key_A); }, true},
        {"key repeat",
         [&](QWidget* target) {
             // The last argument marks the event as an auto-repeat, as sent while a key is held
             // down. It must count like the first press.
             QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), true);
             QApplication::sendEvent(target, &repeat);
         },
         true},
    };
    // The same inputs go to a page of the main window and to a field in a separate dialog, so
    // listening on the main window alone would fail the second half.
    const std::pair<const char*, QWidget*> targets[] = {{"page", HomePage{home}.sectionPage()},
                                                        {"dialog", field}};
    for (const auto& [where, target] : targets) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(where) + ": " + input.name);
            const qint64 before = lastActivity();
            // The clock stands still otherwise, and an activity recorded at an unchanged time
            // could not be told from none.
            clock->advance(std::chrono::seconds(5));
            input.send(target);
            EXPECT_EQ(lastActivity() != before, input.counts);
        }
    }
}

TEST_F(UnlockedShellTest, FiringTimerReArmsForTheMissingTimeAndLocksAfterAQuietPeriod) {
    HomeScreen* home = unlock();
    ASSERT_NE(home, nullptr);
    // The figures below follow from this period: activity at second 50 leaves 10 s of quiet at
    // second 60, so 50 s are missing. At second 110 the full 60 s have passed.
    EXPECT_EQ(lockService->pendingTimerIntervalMs(), 60000);  // default period
    clock->advance(std::chrono::seconds(50));
    QTest::mouseClick(HomePage{home}.sectionPage(), Qt::LeftButton, {}, QPoint(30, 30));
    clock->advance(std::chrono::seconds(10));
    // Called by hand, because the real timer does not follow the fake clock.
    lockService->checkAndLock();  // the timer firing at second 60
    EXPECT_EQ(nav().currentRouteName(), QStringLiteral("/home"));
    // The early firing must not start a whole new period, which would put the lock at second 120
    // instead of 110.
    EXPECT_EQ(lockService->pendingTimerIntervalMs(), 50000);
    clock->advance(std::chrono::seconds(50));
    lockService->checkAndLock();  // second 110
    EXPECT_EQ(nav().currentRouteName(), QStringLiteral("/auth"));
    // Showing the unlock screen is not enough; the key must be gone from memory too.
    EXPECT_FALSE(auth->masterKey().has_value());
}

// However the vault locks, the unlock field has the keyboard: what is typed
// next unlocks it again.
TEST_F(UnlockedShellTest, EveryLockLeavesTheKeyboardInTheUnlockField) {
    HomeScreen* home = unlock();
    ASSERT_NE(home, nullptr);
    struct Case {
        const char* name;
        std::function<void(HomeScreen*)> lock;
    };
    const Case cases[] = {
        {"idle timer",
         [&](HomeScreen*) {
             // Two minutes are well past the default period of 60 s.
             clock->advance(std::chrono::minutes(2));
             lockService->checkAndLock();
         }},
        {"lock button", [](HomeScreen* h) { QTest::mouseClick(HomePage{h}.lockButton(), Qt::LeftButton); }},
        {"Ctrl+L", [](HomeScreen* h) { QTest::keyClick(h->window(), Qt::Key_L, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.lock(home);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return nav().currentRouteName() == QStringLiteral("/auth"); }, 3000));
        EXPECT_FALSE(auth->masterKey().has_value());
        auto* screen = page<AuthScreen>();
        ASSERT_NE(screen, nullptr);
        // Focus may arrive shortly after the route has changed, so it is waited for.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() == AuthPage{screen}.passwordField()->edit(); }, 2000));
        // The keys go to whatever has the focus, not to the field by name, so the unlock succeeds
        // only if the keyboard really is there.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("right password"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Each lock and unlock ends on a home page that has to be looked up anew, and the next row
        // locks through this pointer.
        home = page<HomeScreen>();
        ASSERT_NE(home, nullptr);
    }
}

// Uses the plain fixture, so the lock comes from the real timer. The short period has to be stored
// before the settings are loaded.
TEST_F(ShellFixture, LockAfterThePeriodClosesTheOpenDialogAndLandsOnAuth) {
    store->values().insert(QStringLiteral("auto_lock_timeout"), QStringLiteral("1"));
    setUpPassword(QStringLiteral("right password"));
    waitForSettings();
    startApp();
    auto* screen = page<AuthScreen>();
    ASSERT_NE(screen, nullptr);
    QTest::keyClicks(AuthPage{screen}.passwordField()->edit(), QStringLiteral("right password"));
    QTest::keyClick(AuthPage{screen}.passwordField()->edit(), Qt::Key_Return);
    HomeScreen* home = page<HomeScreen>();
    ASSERT_NE(home, nullptr);
    // Without this the recent unlock would grant the request, and no dialog would be open when the
    // lock comes.
    registry->read(passwordVerificationServiceProvider)->clearVerification();
    auto request = requestPasswordVerification(home, *registry, QStringLiteral("编辑密码"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !DialogSeam::visibleDialogs().isEmpty(); }, 3000));
    // Without any input the lock comes, over an open dialog too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav().currentRouteName() == QStringLiteral("/auth"); }, 4000));
    EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());
    // The lock has to end the pending request as refused. A request left open would keep this wait
    // from returning.
    EXPECT_FALSE(QCoro::waitFor(std::move(request)));
    EXPECT_FALSE(auth->masterKey().has_value());
    EXPECT_NE(page<AuthScreen>(), nullptr);
}

TEST_F(ShellFixture, HomeStartsCollapsedOnPasswordsAndTogglesWithoutLosingTheSection) {
    setUpPassword(QStringLiteral("right password"));
    // Verifying on the service before the start makes the app open on the home page, without going
    // through the unlock screen.
    ASSERT_TRUE(QCoro::waitFor(auth->verifyMasterPassword(QStringLiteral("right password"))));
    waitForSettings();
    startApp();
    HomeScreen* home = page<HomeScreen>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isCollapsed());
    EXPECT_EQ(HomePage{home}.sideBar()->width(), HomeScreen::collapsedWidth);
    // isHidden looks at the widget's own flag, so the result does not depend on whether the window
    // around it is visible.
    EXPECT_TRUE(HomePage{home}.productName()->isHidden());
    EXPECT_EQ(home->selectedIndex(), 0);
    // The order of the labels fixes the indexes used below: 0 is the password section and 2 the
    // operation log.
    const QStringList labels = {QStringLiteral("密码"), QStringLiteral("验证器"), QStringLiteral("操作日志"),
                                QStringLiteral("同步"), QStringLiteral("设置")};
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(HomePage{home}.menuItems()[i]->label(), labels[i]);
    }
    QTest::mouseClick(HomePage{home}.menuItems()[2], Qt::LeftButton);
    EXPECT_EQ(home->selectedIndex(), 2);
    EXPECT_TRUE(HomePage{home}.menuItems()[2]->isSelected());
    EXPECT_FALSE(HomePage{home}.menuItems()[0]->isSelected());
    auto* title = HomePage{home}.sectionPage()->findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    // Just the end is compared, so the title may have something in front of the section name.
    EXPECT_TRUE(title->text().endsWith(QStringLiteral("操作日志"))) << title->text().toStdString();

    QTest::mouseClick(HomePage{home}.collapseToggle(), Qt::LeftButton);
    EXPECT_FALSE(home->isCollapsed());
    EXPECT_FALSE(HomePage{home}.productName()->isHidden());
    // The state flips with the click, while the width is given up to 2 s to reach its final value.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return HomePage{home}.sideBar()->width() == HomeScreen::expandedWidth; }, 2000));
    QTest::mouseClick(HomePage{home}.collapseToggle(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return HomePage{home}.sideBar()->width() == HomeScreen::collapsedWidth; }, 2000));
    // The section chosen before the two toggles must still be selected after them.
    EXPECT_EQ(home->selectedIndex(), 2);
}

}  // namespace
}  // namespace qm::test
