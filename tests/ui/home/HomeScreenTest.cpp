#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/Clipboard.h"
#include "state/registry/PlatformProviders.h"
#include "support/ShellFixture.h"
#include "support/pages/HomePages.h"
#include "ui/foundation/AppTheme.h"
#include "ui/home/HomeScreen.h"
#include "ui/home/NavigationMenu.h"
#include "ui/passwords/PasswordsScreen.h"
#include "ui/widgets/ClipboardCountdown.h"

namespace qm::test {
namespace {

using HomeScreenTest = ShellFixture;
using testing::HomePage;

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
    EXPECT_EQ(textColour(HomePage{home}.productName()), before.colors.primary.name());

    const ThemeData after = AppTheme::light(QColor(0xFFB0306A));
    ASSERT_NE(after.colors.primary, before.colors.primary);
    AppTheme::apply(after);
    QCoreApplication::processEvents();
    EXPECT_EQ(textColour(HomePage{home}.productName()), after.colors.primary.name());
    AppTheme::apply(before);
}

// Right after unlocking the keyboard is in the page (its first control, the
// search field), and the page's shortcuts answer while the side bar has it.
TEST_F(HomeScreenTest, KeyboardStartsInThePageAndPageShortcutsWorkFromTheSideBar) {
    HomeScreen* home = openHome();
    ASSERT_NE(home, nullptr);
    auto* passwords = qobject_cast<PasswordsScreen*>(HomePage{home}.sectionPage());
    ASSERT_NE(passwords, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == passwords->searchField(); }, 2000));

    NavigationMenu* item = HomePage{home}.menuItems().first();
    item->setFocus(Qt::TabFocusReason);
    QTest::keyClick(item, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(passwords->pageState().isPanelOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return passwords->isAncestorOf(QApplication::focusWidget()); }, 2000));
}

// A clipboard whose secret countdown the test sets.
class CountdownClipboard : public Clipboard {
public:
    void setText(const QString&) override {}
    void setSecretText(const QString&) override {}
    std::optional<QString> text() const override { return std::nullopt; }
    std::optional<QByteArray> imageBytes() const override { return std::nullopt; }
    std::optional<std::chrono::milliseconds> secretTimeLeft() const override { return left; }

    std::optional<std::chrono::milliseconds> left;
};

// After a copy a status line counts down to the clear, whole seconds rounded
// up, and goes once nothing waits; a screen reader reads the same line.
TEST_F(HomeScreenTest, StatusLineCountsDownToTheClipboardClear) {
    using namespace std::chrono_literals;
    auto clipboard = std::make_shared<CountdownClipboard>();
    registry->overrideWithValue(clipboardProvider, std::shared_ptr<Clipboard>(clipboard));
    HomeScreen* home = openHome();
    ASSERT_NE(home, nullptr);
    ClipboardCountdown* line = HomePage{home}.clipboardCountdown();
    EXPECT_FALSE(line->isVisibleTo(home));

    struct Case {
        std::optional<std::chrono::milliseconds> left;
        std::optional<int> shownSeconds;
    };
    const std::vector<Case> cases = {
        {30s, 30}, {29001ms, 30}, {1200ms, 2}, {1ms, 1}, {std::nullopt, std::nullopt}, {5s, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left ? c.left->count() : -1);
        clipboard->left = c.left;
        line->refresh();
        ASSERT_EQ(line->isVisibleTo(home), c.shownSeconds.has_value());
        if (c.shownSeconds) {
            EXPECT_EQ(line->text(), QStringLiteral("剪贴板将在 %1 秒后清除").arg(*c.shownSeconds));
            EXPECT_EQ(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name), line->text());
        }
    }
    // The tick keeps it current without a call from the page.
    clipboard->left = 7s;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return line->text() == QStringLiteral("剪贴板将在 7 秒后清除"); }, 3000));
}

}  // namespace
}  // namespace qm::test
