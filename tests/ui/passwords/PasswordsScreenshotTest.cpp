#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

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

void saveShot(QWidget* window, const QString& name, QMenu* menu = nullptr) {
    QTest::qWait(400);  // the panel's animation and queued layouts
    QPixmap shot = window->grab();
    if (menu != nullptr) {
        // A popup is a window of its own: paint it where it opened.
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
    }
    shot.save(QDir(qEnvironmentVariable("QM_SCREENSHOT_DIR")).filePath(name));
}

TEST_F(PasswordsScreenshotTest, PasswordsPage) {
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOT_DIR")) {
        GTEST_SKIP() << "QM_SCREENSHOT_DIR not set";
    }
    AppTheme::apply(AppTheme::current());
    open();
    saveShot(window.get(), QStringLiteral("passwords-empty.png"));
    window.reset();
    registry.reset();
    SetUp();

    const QStringList groups = {QStringLiteral("社交媒体"), QStringLiteral("金融账户"),
                                QStringLiteral("工作"), QStringLiteral("服务器"), QStringLiteral("家庭")};
    for (int g = 0; g < groups.size(); ++g) {
        storeGroup(QStringLiteral("g%1").arg(g), groups[g]);
    }
    const QStringList titles = {
        QStringLiteral("GitHub"),
        QStringLiteral("微博"),
        QStringLiteral("招商银行信用卡"),
        QStringLiteral("公司邮箱"),
        QStringLiteral("生产数据库"),
        QStringLiteral("家里的 WiFi"),
        QStringLiteral("阿里云 ECS"),
        QStringLiteral("跳板机 SSH"),
        QStringLiteral("OpenAI API"),
        QStringLiteral("内部 CA 证书"),
        QStringLiteral("Steam"),
        QStringLiteral("微信"),
        QStringLiteral("支付宝"),
        QStringLiteral("Jira"),
        QStringLiteral("Confluence"),
        QStringLiteral("路由器管理"),
        QStringLiteral("NAS"),
        QStringLiteral("Gmail"),
        QStringLiteral("Apple ID"),
        QStringLiteral("工商银行"),
        QStringLiteral("测试数据库"),
        QStringLiteral("GitLab Runner"),
        QStringLiteral("Slack"),
        QStringLiteral("一个名字特别特别长的账号条目标题"),
        QStringLiteral("Docker Hub"),
        QStringLiteral("Netflix"),
        QStringLiteral("京东"),
        QStringLiteral("学校邮箱"),
        QStringLiteral("VPN"),
        QStringLiteral("其他"),
    };
    for (int i = 0; i < titles.size(); ++i) {
        PasswordEntry e = entry(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')), titles[i],
                                QStringLiteral("user%1@example.com").arg(i), QStringLiteral("g%1").arg(i % 5),
                                static_cast<PasswordEntryType>(i % 11));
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
    for (const QSize size : {QSize(800, 600), QSize(1400, 900)}) {
        window->resize(size);
        saveShot(window.get(),
                 QStringLiteral("passwords-add-panel-%1x%2.png").arg(size.width()).arg(size.height()));
    }
    window->resize(defaultSize);
    screen->pageState().closePanel();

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
