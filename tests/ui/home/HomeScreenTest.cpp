#include <gtest/gtest.h>

#include <QLabel>

#include "support/ShellFixture.h"
#include "ui/app/AppTheme.h"
#include "ui/home/HomeScreen.h"

namespace qm::test {
namespace {

using HomeScreenTest = ShellFixture;

// As the style sheet states it: 8 bits a channel.
QString textColour(QWidget* widget) {
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole()).name();
}

// A theme change restyles the side bar at once, not only screens built after it.
TEST_F(HomeScreenTest, ProductNameFollowsTheThemeLive) {
    HomeScreen* home = openHome();
    ASSERT_NE(home, nullptr);
    home->toggleCollapsed();  // the name shows in the expanded side bar
    const ThemeData before = AppTheme::current();
    EXPECT_EQ(textColour(home->productName()), before.colors.primary.name());

    const ThemeData after = AppTheme::light(QColor(0xFFB0306A));
    ASSERT_NE(after.colors.primary, before.colors.primary);
    AppTheme::apply(after);
    QCoreApplication::processEvents();
    EXPECT_EQ(textColour(home->productName()), after.colors.primary.name());
    AppTheme::apply(before);
}

}  // namespace
}  // namespace qm::test
