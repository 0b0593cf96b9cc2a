/*
 * Drives the passwords page through a series of states in one long test and saves a PNG of each
 * into the folder named by QM_SCREENSHOT_DIR. The page is shown empty first; then the fixture is
 * set up again, 5 groups and 30 entries are stored, and the page is reopened on them. The later
 * shots share that one window, so a selection, menu or panel is cleared away before the next state
 * is built. Every shot goes through saveShot(), which also runs a text check on the window.
 */
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "support/ShownTexts.h"
#include "tests/ui/passwords/PasswordsTestSupport.h"
#include "ui/foundation/AppTheme.h"
#include "ui/passwords/PasswordCardView.h"
#include "ui/passwords/PasswordForm.h"
#include "ui/passwords/PasswordListModel.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {

// Writes PNGs of the passwords page when QM_SCREENSHOT_DIR names a folder;
// skipped otherwise. For looking at the layout, not for asserting on pixels.
using PasswordsScreenshotTest = PasswordsPageFixture;

// Callers need no wait of their own for layouts, because the fixed delay comes before the grab.
// QWidget::grab() renders the window and its children but no other top-level window, which is why
// an open menu is passed in separately.
void saveShot(QWidget* window, const QString& name, QMenu* menu = nullptr) {
    QTest::qWait(400);  // the panel's animation and queued layouts
    QPixmap shot = window->grab();
    if (menu != nullptr) {
        // A popup is a window of its own: paint it where it opened.
        QPainter painter(&shot);
        // The menu's position is in screen coordinates, while the picture starts at the window's
        // top left corner. With the window at (100, 50) and the menu at (300, 200), the menu is
        // painted at (200, 150).
        painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
    }
    shot.save(QDir(qEnvironmentVariable("QM_SCREENSHOT_DIR")).filePath(name));
    testing::expectReadableEnglish(window, name);
    if (menu != nullptr) {
        testing::expectReadableEnglish(menu, name);
    }
}

TEST_F(PasswordsScreenshotTest, PasswordsPage) {
    // A variable that is set but empty counts as missing too.
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOT_DIR")) {
        GTEST_SKIP() << "QM_SCREENSHOT_DIR not set";
    }
    AppTheme::apply(AppTheme::current());
    open();
    saveShot(window.get(), QStringLiteral("passwords-empty.png"));
    // The page was built on *registry, so the window has to go first. SetUp() is then called by
    // hand for a new registry and storage on the same temporary folder, and the next open() starts
    // from new notifiers instead of lists already loaded as empty.
    window.reset();
    registry.reset();
    SetUp();

    const QStringList groups = {testing::sample("社交媒体", "Social"), testing::sample("金融账户", "Finance"),
                                testing::sample("工作", "Work"), testing::sample("服务器", "Servers"),
                                testing::sample("家庭", "Home")};
    for (int g = 0; g < groups.size(); ++g) {
        storeGroup(QStringLiteral("g%1").arg(g), groups[g]);
    }
    const QStringList titles = {
        QStringLiteral("GitHub"),
        testing::sample("微博", "Weibo"),
        testing::sample("招商银行信用卡", "Chase credit card"),
        testing::sample("公司邮箱", "Work email"),
        testing::sample("生产数据库", "Production database"),
        testing::sample("家里的 WiFi", "Home Wi-Fi"),
        testing::sample("阿里云 ECS", "AWS EC2"),
        testing::sample("跳板机 SSH", "Bastion SSH"),
        QStringLiteral("OpenAI API"),
        testing::sample("内部 CA 证书", "Internal CA certificate"),
        QStringLiteral("Steam"),
        testing::sample("微信", "WhatsApp"),
        testing::sample("支付宝", "PayPal"),
        QStringLiteral("Jira"),
        QStringLiteral("Confluence"),
        testing::sample("路由器管理", "Router admin"),
        QStringLiteral("NAS"),
        QStringLiteral("Gmail"),
        QStringLiteral("Apple ID"),
        testing::sample("工商银行", "Bank of America"),
        testing::sample("测试数据库", "Test database"),
        QStringLiteral("GitLab Runner"),
        QStringLiteral("Slack"),
        testing::sample("一个名字特别特别长的账号条目标题", "An account item with a really very long title"),
        QStringLiteral("Docker Hub"),
        QStringLiteral("Netflix"),
        testing::sample("京东", "Amazon"),
        testing::sample("学校邮箱", "School email"),
        QStringLiteral("VPN"),
        testing::sample("其他", "Miscellaneous"),
    };
    for (int i = 0; i < titles.size(); ++i) {
        // Index 12 gives id "e12", group "g2" (12 % 5) and type value 1 (12 % 11); index 7 gives
        // "e07", padded to two digits.
        PasswordEntry e = entry(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')), titles[i],
                                QStringLiteral("user%1@example.com").arg(i), QStringLiteral("g%1").arg(i % 5),
                                static_cast<PasswordEntryType>(i % 11));
        // Entry 0 keeps its creation time and entry 29 moves back 29 minutes. updatedAt was copied
        // inside entry() and does not move.
        e.createdAt.dateTime = e.createdAt.dateTime.addSecs(-i * 60);
        if (i % 11 == static_cast<int>(PasswordEntryType::certificate)) {
            e.encryptedPassword = EncryptionService::encrypt(
                QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIBszCCAVmgAwIBAgIUQ2VydGlmaWNhdGU=\n"
                               "-----END CERTIFICATE-----"),
                *auth->masterKey());
        }
        save(e);
    }
    open();
    saveShot(window.get(), QStringLiteral("passwords-list.png"));

    QTest::mouseClick(screen->selectModeButton(), Qt::LeftButton);
    for (int row : {0, 2, 5}) {
        clickCard(row);
    }
    saveShot(window.get(), QStringLiteral("passwords-selection.png"));
    screen->pageState().clearSelection();

    // The event carries the point twice, in viewport and in screen coordinates, and goes to the
    // viewport because that is where a scroll area receives its mouse input.
    QContextMenuEvent event(QContextMenuEvent::Mouse, cardCentre(1),
                            screen->cardView()->viewport()->mapToGlobal(cardCentre(1)));
    QApplication::sendEvent(screen->cardView()->viewport(), &event);
    QMenu* menu = waitForMenu();
    saveShot(window.get(), QStringLiteral("passwords-context-menu.png"), menu);
    menu->close();

    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    saveShot(window.get(), QStringLiteral("passwords-add-panel.png"));
    // The smallest common window and a wide one.
    const QSize defaultSize = window->size();
    // The add panel stays open while the window changes size; the files end in 800x600 and
    // 1400x900.
    for (const QSize size : {QSize(800, 600), QSize(1400, 900)}) {
        window->resize(size);
        saveShot(window.get(),
                 QStringLiteral("passwords-add-panel-%1x%2.png").arg(size.width()).arg(size.height()));
    }
    window->resize(defaultSize);
    screen->pageState().closePanel();

    // Without a break, the last certificate row in the model wins.
    PasswordEntry certificate;
    for (int row = 0; row < screen->model()->rowCount(); ++row) {
        if (screen->model()->entryAt(row).type == PasswordEntryType::certificate) {
            certificate = screen->model()->entryAt(row);
        }
    }
    QCoro::waitFor(screen->openForEdit(certificate));
    saveShot(window.get(), QStringLiteral("passwords-edit-certificate.png"));
    screen->pageState().closePanel();

    screen->searchField()->setText(QStringLiteral("没有这个"));  // QTest types ASCII only
    QTest::qWait(50);
    saveShot(window.get(), QStringLiteral("passwords-search-no-match.png"));
}

}  // namespace
}  // namespace qm::test
