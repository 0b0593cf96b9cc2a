/*
 * Walks one app instance from first start to the home screen and saves a picture at each stop. The
 * order matters: the password created midway is the one typed later to unlock, and each picture
 * shows the state left by the step before it.
 */
#include <QDir>

#include "support/ShellFixture.h"
#include "ui/app/AppWindow.h"
#include "ui/auth/AuthScreen.h"
#include "ui/auth/SetupPasswordScreen.h"
#include "ui/home/HomeScreen.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {

// Writes PNGs of the main screens when QM_SCREENSHOT_DIR names a folder;
// skipped otherwise. For looking at the layout, not for asserting on pixels.
using ScreenshotTest = ShellFixture;

void save(QWidget* window, const QString& name) {
    // qWait keeps the event loop running, so animations and pending repaints go on during the
    // pause.
    QTest::qWait(250);  // let animations settle
    window->grab().save(QDir(qEnvironmentVariable("QM_SCREENSHOT_DIR")).filePath(name));
}

TEST_F(ScreenshotTest, MainScreens) {
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOT_DIR")) {
        GTEST_SKIP() << "QM_SCREENSHOT_DIR not set";
    }
    startApp();
    app->window()->resize(1200, 800);
    auto* setup = page<SetupPasswordScreen>();
    ASSERT_NE(setup, nullptr);
    save(app->window(), QStringLiteral("setup.png"));

    // Seven characters are one short of the minimum and the confirmation stays empty, so both
    // fields have something to complain about.
    QTest::keyClicks(setup->passwordField()->edit(), QStringLiteral("1234567"));
    QTest::mouseClick(setup->createButton(), Qt::LeftButton);
    save(app->window(), QStringLiteral("setup-errors.png"));

    // The vault is created through the service, not the form, then locked, so that the unlock
    // screen has a password to check.
    QCoro::waitFor(auth->setupMasterPassword(QStringLiteral("right password")));
    auth->lock();
    nav().removeAllAndShowNamed(QStringLiteral("/auth"));
    auto* unlock = page<AuthScreen>();
    ASSERT_NE(unlock, nullptr);
    save(app->window(), QStringLiteral("unlock.png"));

    QTest::keyClicks(unlock->passwordField()->edit(), QStringLiteral("right password"));
    QTest::keyClick(unlock->passwordField()->edit(), Qt::Key_Return);
    auto* home = page<HomeScreen>();
    ASSERT_NE(home, nullptr);
    save(app->window(), QStringLiteral("home-collapsed.png"));
    home->toggleCollapsed();
    save(app->window(), QStringLiteral("home-expanded.png"));
}

}  // namespace
}  // namespace qm::test
