/*
 * Runs one journey through the whole app with key presses only, from the lock screen to a password
 * on the clipboard. The helpers look up the focused widget themselves, so the focus checks before
 * typing prove that the app moved it to the right field. Each step needs the one before, which is
 * why those checks are ASSERTs. They wait where the focus moves after a page, a dialog or a save.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "support/ShellFixture.h"
#include "support/pages/AuthPages.h"
#include "support/pages/HomePages.h"
#include "tests/ui/passwords/PasswordsTestSupport.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/home/HomeScreen.h"
#include "ui/passwords/PasswordForm.h"
#include "ui/passwords/PasswordsScreen.h"

namespace qm::test {
namespace {

using KeyboardJourneyTest = ShellFixture;
using testing::AuthPage;
using testing::HomePage;
using testing::MasterPasswordPage;

QWidget* focused() {
    return QApplication::focusWidget();
}

// The target is looked up once, so the whole text goes to one field even if the focus moves
// meanwhile.
void type(const QString& text) {
    QTest::keyClicks(focused(), text);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focused(), key, modifiers);
}

// A new user's first minute without a pointer: unlock, add an item, copy its
// password. Every key goes to whatever has the focus at that moment.
TEST_F(KeyboardJourneyTest, UnlockAddAnItemAndCopyItsPasswordWithTheKeyboardAlone) {
    QTemporaryDir vault;
    // Storage gets its own folder, which is removed with this test, and must be ready before the
    // app starts.
    testing::awaitTask(registry->read(storageServiceProvider)->init(vault.filePath(QStringLiteral("data"))));
    auto clipboard = std::make_shared<RecordingClipboard>();
    // Overridden before the start, so the copy lands where the test can read it and not on the
    // system clipboard.
    registry->overrideWithValue(clipboardProvider, std::shared_ptr<Clipboard>(clipboard));
    setUpPassword(QStringLiteral("right password"));
    waitForSettings();
    startApp();
    auto* lockScreen = page<AuthScreen>();
    ASSERT_NE(lockScreen, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return focused() == AuthPage{lockScreen}.passwordField()->edit(); }, 2000));
    type(QStringLiteral("right password"));
    press(Qt::Key_Return);

    HomeScreen* home = page<HomeScreen>();
    ASSERT_NE(home, nullptr);
    auto* passwords = qobject_cast<PasswordsScreen*>(HomePage{home}.sectionPage());
    ASSERT_NE(passwords, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == passwords->searchField(); }, 2000));
    press(Qt::Key_N, Qt::ControlModifier);
    PasswordForm* form = passwords->form();
    ASSERT_NE(form, nullptr);
    // No wait here: the form has to take the focus while Ctrl+N is handled.
    ASSERT_EQ(focused(), form->titleField()->edit());
    type(QStringLiteral("Forum"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), form->addressField()->edit());
    type(QStringLiteral("https://forum.example"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), form->usernameField()->edit());
    type(QStringLiteral("reader"));
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), form->secretField()->edit());
    type(QStringLiteral("pa55-word"));
    press(Qt::Key_Return);

    // Saved, the panel closed and the new card has the keyboard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused() == passwords->cardView(); }, 5000));
    EXPECT_FALSE(passwords->pageState().isPanelOpen());
    const QModelIndex current = passwords->cardView()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(passwords->model()->entryAt(current.row()).title, QStringLiteral("Forum"));

    // Ctrl+C copies the card's password once the master password is proved again.
    registry->read(passwordVerificationServiceProvider)->clearVerification();
    // Without the cleared verification the password typed at unlock could still count, and no
    // prompt would appear.
    press(Qt::Key_C, Qt::ControlModifier);
    auto* prompt = testing::waitForDialog<MasterPasswordDialog>();
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("复制密码"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return focused() == MasterPasswordPage{prompt}.field()->edit(); }, 2000));
    // Nothing may be copied before the proof, not even while the prompt is open.
    EXPECT_TRUE(clipboard->writes.empty());
    type(QStringLiteral("right password"));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboard->writes.empty(); }, 5000));
    EXPECT_EQ(clipboard->writes.back().text, QStringLiteral("pa55-word"));
    // The copy must go through as a secret, not as plain text.
    EXPECT_TRUE(clipboard->writes.back().secret);
}

}  // namespace
}  // namespace qm::test
