#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "support/ShellFixture.h"
#include "ui/foundation/AppTheme.h"
#include "ui/home/HomeScreen.h"
#include "ui/home/NavigationMenu.h"
#include "ui/passwords/PasswordsScreen.h"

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

// Right after unlocking the keyboard is in the page (its first control, the
// search field), and the page's shortcuts answer while the side bar has it.
TEST_F(HomeScreenTest, KeyboardStartsInThePageAndPageShortcutsWorkFromTheSideBar) {
    HomeScreen* home = openHome();
    ASSERT_NE(home, nullptr);
    auto* passwords = qobject_cast<PasswordsScreen*>(home->currentPage());
    ASSERT_NE(passwords, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == passwords->searchField(); }, 2000));

    NavigationMenu* item = home->menuItems().first();
    item->setFocus(Qt::TabFocusReason);
    QTest::keyClick(item, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(passwords->pageState().isPanelOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return passwords->isAncestorOf(QApplication::focusWidget()); }, 2000));
}

}  // namespace
}  // namespace qm::test
