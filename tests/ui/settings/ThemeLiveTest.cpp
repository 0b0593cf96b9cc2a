/*
 * Proves a theme change by looking at painted pixels: it grabs a widget or icon, takes its most
 * frequent opaque colour and compares that with the current theme's palette. The test records the
 * switch before the choice, picks pink in the theme dialog, then repeats the comparison on the
 * same widgets and on ones opened later. The old primary colour must differ from the new one,
 * otherwise the later comparisons would prove nothing.
 */
#include <QPushButton>

#include "support/DialogDriver.h"
#include "support/ShellFixture.h"
#include "support/pages/AuthPages.h"
#include "support/pages/HomePages.h"
#include "support/pages/SettingsPages.h"
#include "ui/auth/AuthScreen.h"
#include "ui/foundation/AppTheme.h"
#include "ui/home/HomeScreen.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/settings/SettingsScreen.h"
#include "ui/settings/VersionInfoCard.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/ToggleSwitch.h"

namespace qm::test {
namespace {

using testing::AuthPage;
using testing::HomePage;
using testing::SettingsPage;
using testing::ThemeColorPage;
using testing::waitForDialog;

// The most frequent opaque colour of an image (the colour it is painted in).
QColor dominantColor(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Translucent pixels are left out, so the clear background of an icon and its softened
            // edges do not compete with the solid colour.
            if (qAlpha(pixel) == 255) {
                ++counts[pixel];
            }
        }
    }
    QRgb best = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    // An image without an opaque pixel leaves best at 0, which comes out as black.
    return QColor::fromRgb(best);
}

// Allows 3 steps per channel for rounding when colours are painted: a red of 33 matches 36 but not
// 37.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

using ThemeLiveTest = ShellFixture;

// Choosing a colour recolours what is on screen, what was built before the
// change but not shown, and what opens afterwards, without a restart.
TEST_F(ThemeLiveTest, AColourChoiceRecoloursShownAndLaterElements) {
    setUpPassword(QStringLiteral("right password"));
    waitForSettings();
    // The switch has to be on, because the checks below look for the primary colour on a checked
    // track.
    QCoro::waitFor(registry->read(settingsProvider)->updateBiometricEnabled(true));
    startApp();
    auto* unlock = page<AuthScreen>();
    ASSERT_NE(unlock, nullptr);
    QTest::keyClicks(AuthPage{unlock}.passwordField()->edit(), QStringLiteral("right password"));
    QTest::keyClick(AuthPage{unlock}.passwordField()->edit(), Qt::Key_Return);
    auto* home = page<HomeScreen>();
    ASSERT_NE(home, nullptr);
    home->selectSection(4);
    auto* settings = qobject_cast<SettingsScreen*>(HomePage{home}.sectionPage());
    ASSERT_NE(settings, nullptr);
    ToggleSwitch* toggle = settings->row(QStringLiteral("生物识别解锁"))->toggle();
    ASSERT_TRUE(toggle->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return SettingsPage{settings}.updateButton()->isVisible(); }, 2000));
    // A copy, since it must keep the old value after the theme has changed.
    const QColor oldPrimary = AppTheme::current().colors.primary;
    EXPECT_TRUE(near(dominantColor(toggle->grab().toImage()), oldPrimary));

    QTest::mouseClick(settings->row(QStringLiteral("主题颜色")), Qt::LeftButton);
    auto* dialog = waitForDialog<ThemeColorDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(ThemeColorPage{dialog}.swatches()[3], Qt::LeftButton);  // pink
    ASSERT_TRUE(
        QTest::qWaitFor([] { return AppTheme::current().seed == QColor::fromRgba(0xFFE91E63); }, 5000));
    // The seed can change before the widgets have repainted; this pause lets them catch up.
    QTest::qWait(50);
    // Bound only after the change, so it refers to the new palette.
    const ThemeColors& now = AppTheme::current().colors;
    // Guards the checks that follow: with two nearly equal primaries, a switch that was never
    // recoloured would pass.
    ASSERT_FALSE(near(now.primary, oldPrimary));

    // On screen: the switch track and the tinted icon of the version card's button.
    EXPECT_TRUE(near(dominantColor(toggle->grab().toImage()), now.primary));
    const QImage icon = SettingsPage{settings}.updateButton()->icon().pixmap(20).toImage();
    EXPECT_TRUE(near(dominantColor(icon), now.onPrimaryContainer));

    // Opened later: a dialog and a section page built after the change.
    QTest::mouseClick(settings->row(QStringLiteral("主题颜色")), Qt::LeftButton);
    dialog = waitForDialog<ThemeColorDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(ThemeColorPage{dialog}.swatches()[3]->isChecked());
    dialog->reject();
    // Leaving the section and returning yields the page to test, so both the page and its switch
    // are looked up again.
    home->selectSection(2);
    home->selectSection(4);
    settings = qobject_cast<SettingsScreen*>(HomePage{home}.sectionPage());
    ASSERT_NE(settings, nullptr);
    toggle = settings->row(QStringLiteral("生物识别解锁"))->toggle();
    QTest::qWait(20);
    EXPECT_TRUE(near(dominantColor(toggle->grab().toImage()), now.primary));
}

}  // namespace
}  // namespace qm::test
