/*
 * Shoots the password setup screen, the same screen after a rejected entry, and the unlock screen.
 * The password is then set through the shell, because the unlock screen needs one to exist.
 */
#include <QTest>

#include "Screenshots.h"
#include "support/pages/AuthPages.h"
#include "ui/auth/AuthScreen.h"
#include "ui/auth/SetupPasswordScreen.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm {
using testing::SetupPasswordPage;

QM_SCREENSHOTS(Auth) {
    shots.startWindow();
    auto* setup = shots.require(shots.shell.page<SetupPasswordScreen>(), "setup screen");
    shots.save(QStringLiteral("setup"));

    // Seven characters are typed and submitted to bring up the errors for the second picture.
    QTest::keyClicks(SetupPasswordPage{setup}.passwordField()->edit(), QStringLiteral("1234567"));
    QTest::mouseClick(SetupPasswordPage{setup}.createButton(), Qt::LeftButton);
    shots.save(QStringLiteral("setup-errors"));

    shots.shell.setUpPassword(QStringLiteral("right password"));
    shots.shell.nav().removeAllAndShowNamed(QStringLiteral("/auth"));
    shots.require(shots.shell.page<AuthScreen>(), "unlock screen");
    shots.save(QStringLiteral("unlock"));
}

}  // namespace qm
