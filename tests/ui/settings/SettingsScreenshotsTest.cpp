/*
 * Drives the application window through its settings, log and update pages in one continuous run
 * and writes a picture of each stop. Two local HTTP servers play the update service: one answers
 * the version check, the other delivers the installer slowly enough to be caught halfway. The
 * order carries the run: the update notifier goes into the registry before the app starts, the
 * password is typed to unlock, and a dialog is rejected once its picture is taken, so that the
 * next wait finds the next dialog. Each picture also hands its widget to a check of the texts, so
 * the run can fail on wording too.
 */
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/config/ConfigService.h"
#include "support/DialogDriver.h"
#include "support/Pages.h"
#include "support/ShellFixture.h"
#include "support/ShownTexts.h"
#include "support/TestHttpServer.h"
#include "support/UpdateTestSupport.h"
#include "support/pages/AuthPages.h"
#include "support/pages/HomePages.h"
#include "support/pages/SettingsPages.h"
#include "support/pages/UpdatePages.h"
#include "ui/auth/AuthScreen.h"
#include "ui/auth/ChangePasswordDialog.h"
#include "ui/foundation/AppTheme.h"
#include "ui/home/HomeScreen.h"
#include "ui/logs/LogsScreen.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/settings/SettingsScreen.h"
#include "ui/update/UpdateScreen.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/ToggleSwitch.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using testing::AuthPage;
using testing::ChangePasswordPage;
using testing::HomePage;
using testing::ThemeColorPage;
using testing::UpdatePage;
using testing::waitForDialog;

// Writes PNGs of the settings page, its dialogs, the log viewers and the
// update page when QM_SCREENSHOT_DIR names a folder; skipped otherwise.
class SettingsScreenshots : public ShellFixture {
protected:
    // A text as the screens show it in the language of this run.
    static QString shown(const char* context, const char* text) {
        // The Chinese source text is the lookup key. When no translation is loaded, translate()
        // gives the key back, so the same calls find the rows in either language. The context has
        // to name the class that shows the text, with its namespace, or the lookup falls back to
        // the key.
        return QCoreApplication::translate(context, text);
    }

    // The caller picks the image format through the suffix of the name, since no format is passed
    // to save().
    void save(QWidget* widget, const QString& name) {
        QTest::qWait(300);  // let animations settle
        widget->grab().save(QDir(qEnvironmentVariable("QM_SCREENSHOT_DIR")).filePath(name));
        // Checked after the picture is written, so the PNG is there to look at when this reports
        // something.
        testing::expectReadableEnglish(widget, name);
    }

    // Sets the password directly on the auth object and locks again before the app starts, so that
    // the app opens on its unlock page and the real path through it is taken. Returns null when
    // the unlock page or the home page does not appear; callers must assert on the result before
    // using it.
    HomeScreen* unlockedHome() {
        QCoro::waitFor(auth->setupMasterPassword(QStringLiteral("right password")));
        auth->lock();
        startApp();
        // One fixed size for the run, set before the first picture, keeps the layouts comparable.
        app->window()->resize(1200, 860);
        auto* unlock = page<AuthScreen>();
        if (unlock == nullptr) {
            return nullptr;
        }
        QTest::keyClicks(AuthPage{unlock}.passwordField()->edit(), QStringLiteral("right password"));
        QTest::keyClick(AuthPage{unlock}.passwordField()->edit(), Qt::Key_Return);
        return page<HomeScreen>();
    }
};

TEST_F(SettingsScreenshots, SettingsLogsAndUpdate) {
    // True for an unset variable and for one set to nothing. Tested first, so a skipped run starts
    // no server and creates no folder.
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOT_DIR")) {
        GTEST_SKIP() << "QM_SCREENSHOT_DIR not set";
    }
    QTemporaryDir temp;
    const QByteArray installer(400000, 'q');
    testing::TestHttpServer checkServer;
    testing::TricklingHttpServer downloadServer;
    // The announced size and MD5 are computed from the very bytes the download server sends, so
    // the announcement and the delivery agree. Version 2.1.0 is above the 1.0.0 that
    // FixedPackageInfo reports below, which is what makes an update available.
    auto json = testing::updateJson("2.1.0", downloadServer.url() + "/setup-2.1.0.exe", installer.size());
    json["md5Checksum"] = testing::md5Hex(installer).toStdString();
    json["changelog"] =
        testing::sample(
            "• 新增设置页面与系统日志导出\n• 修复自动锁定计时问题\n• 提升大量日志时的响应速度",
            "• Settings page and system log export\n• Auto-lock timer fixed\n• Faster with many log entries")
            .toStdString();
    checkServer.serve("/check", QByteArray::fromStdString(json.dump()));
    // 400000 bytes in chunks of 1024 make 391 chunks; at one every 40 ms the transfer lasts about
    // 15.6 seconds. That leaves time to photograph the progress bar and to cancel. A larger chunk
    // or a shorter interval could let the download finish first.
    downloadServer.setScript({.body = installer, .chunkSize = 1024, .intervalMs = 40});
    ConfigService config{temp.filePath("docs")};
    auto opener = std::make_shared<testing::RecordingOpener>();
    // The installer factory captures opener and config by reference. Both are therefore declared
    // before the notifier, and the factory may only be called while this test body is running.
    auto notifier = std::make_shared<UpdateNotifier>(
        std::make_shared<UpdateService>(checkServer.url(),
                                        std::make_shared<testing::FixedPackageInfo>("1.0.0"),
                                        UpdateService::Options{3s, 3s}),
        std::make_shared<UpdateDownloader>(temp.filePath("updates"), UpdateDownloader::Options{5s, 5s}),
        [&] { return std::make_unique<UpdateInstaller>(opener, config, 3s); });
    // Has to come before unlockedHome(), which starts the app, so that pages reading the provider
    // get this notifier with the local servers.
    registry->overrideWithValue(updateNotifierProvider, notifier);

    HomeScreen* home = unlockedHome();
    ASSERT_NE(home, nullptr);
    home->toggleCollapsed();
    // A reader is present, so the full-unlock switch asks for its confirmation.
    biometrics->canCheck = true;
    biometrics->deviceSupported = true;
    // Awaited before the settings section is selected, so the page is shown with biometric unlock
    // already on.
    QCoro::waitFor(registry->read(settingsProvider)->updateBiometricEnabled(true));
    home->selectSection(4);
    auto* settings = qobject_cast<SettingsScreen*>(HomePage{home}.sectionPage());
    ASSERT_NE(settings, nullptr);
    save(app->window(), QStringLiteral("settings.png"));

    // Each dialog, on its own.
    settings->row(shown("qm::SettingsScreen", "修改主密码"))->activate();
    auto* change = waitForDialog<ChangePasswordDialog>();
    ASSERT_NE(change, nullptr);
    // Five letters in the new password and nothing in the other fields: the change cannot go
    // through, so the dialog stays open and the picture shows its response to the click.
    QTest::keyClicks(testing::fieldLabelled(change, shown("qm::ChangePasswordDialog", "新密码"))->edit(),
                     QStringLiteral("short"));
    QTest::mouseClick(ChangePasswordPage{change}.changeButton(), Qt::LeftButton);
    save(change, QStringLiteral("dialog-change-password.png"));
    change->reject();
    // This row and the next open the same dialog class. The first one must be rejected before the
    // second wait, or that wait could return the old dialog.
    settings->row(shown("qm::SettingsScreen", "自动锁定"))->activate();
    auto* timeout = waitForDialog<TimeoutChoiceDialog>();
    ASSERT_NE(timeout, nullptr);
    save(timeout, QStringLiteral("dialog-auto-lock.png"));
    timeout->reject();
    settings->row(shown("qm::SettingsScreen", "密码验证超时"))->activate();
    timeout = waitForDialog<TimeoutChoiceDialog>();
    ASSERT_NE(timeout, nullptr);
    save(timeout, QStringLiteral("dialog-verification-timeout.png"));
    timeout->reject();
    settings->row(shown("qm::SettingsScreen", "主题颜色"))->activate();
    auto* theme = waitForDialog<ThemeColorDialog>();
    ASSERT_NE(theme, nullptr);
    save(theme, QStringLiteral("dialog-theme-color.png"));
    theme->reject();
    // Clicks the switch itself instead of activating the row. The confirmation is awaited as a
    // plain QDialog because it is only photographed and rejected.
    QTest::mouseClick(settings->row(shown("qm::SettingsScreen", "指纹完全解锁"))->toggle(), Qt::LeftButton);
    QDialog* confirm = waitForDialog();
    ASSERT_NE(confirm, nullptr);
    save(confirm, QStringLiteral("dialog-full-unlock-confirm.png"));
    confirm->reject();
    // Gives the rejected confirmation time to disappear before the window is used again.
    QTest::qWait(100);

    // The log viewers with mixed levels.
    LogService& log = LogService::instance();
    log.i(testing::sample("应用程序启动", "Application started"), QStringLiteral("Main"));
    log.d(testing::sample("读取配置文件 quillmere_config.json",
                          "Read configuration file quillmere_config.json"),
          QStringLiteral("ConfigService"));
    log.i(testing::sample("添加密码: 工作邮箱", "Password added: Work email"),
          QStringLiteral("UserOperation"));
    log.w(testing::sample("同步服务器响应缓慢 (3.2 秒)", "Sync server answering slowly (3.2 s)"),
          QStringLiteral("StorageService"));
    log.e(testing::sample("检查更新失败", "Update check failed"), QStringLiteral("UpdateService"),
          testing::sample("更新服务不可用 (HTTP 404)：服务器地址可能未配置或不存在",
                          "Update service unavailable (HTTP 404)"));
    log.i(testing::sample("编辑密码: 家庭路由器", "Password edited: Home router"),
          QStringLiteral("UserOperation"));
    log.d(testing::sample("加载 12 个验证器条目", "Loaded 12 authenticator entries"),
          QStringLiteral("TotpProvider"));
    // Runs the events queued so far before the viewer is opened.
    QCoreApplication::processEvents();
    settings->row(shown("qm::SettingsScreen", "系统日志"))->activate();
    ASSERT_NE(page<LogsScreen>(), nullptr);
    save(app->window(), QStringLiteral("logs.png"));
    nav().pop();
    home->selectSection(2);
    save(app->window(), QStringLiteral("logs-section.png"));
    home->selectSection(4);
    // Fetched again because going to section 2 and back may have replaced the page; the earlier
    // pointer must not be used after that.
    settings = qobject_cast<SettingsScreen*>(HomePage{home}.sectionPage());

    // The update page: available, downloading, then a failing server.
    settings->row(shown("qm::SettingsScreen", "检查更新"))->activate();
    auto* update = page<UpdateScreen>();
    ASSERT_NE(update, nullptr);
    // qWaitFor keeps the event loop running, so the reply to the check can arrive during the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return update->shownStatus() == UpdateStatus::available; }, 5000));
    save(app->window(), QStringLiteral("update-available.png"));
    UpdatePage{update}.statusButton(shown("qm::UpdateScreen", "下载更新"))->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The bar is looked up on each poll and tested for null first, since it need not exist
            // right after the click. Waiting for a value above 150 avoids a picture of an empty
            // bar; the limit of 10 seconds lies below the length of the whole transfer.
            return UpdatePage{update}.progressBar() != nullptr &&
                   UpdatePage{update}.progressBar()->value() > 150;
        },
        10000));
    save(app->window(), QStringLiteral("update-downloading.png"));
    UpdatePage{update}.statusButton(shown("qm::UpdateScreen", "取消"))->click();
    // The cancelled state is awaited before the server's answer is changed and the page is left,
    // so the download has ended when the failure is staged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return update->shownStatus() == UpdateStatus::cancelled; }, 5000));
    // From here on the check is answered with status 503. The page is closed and opened again so
    // that a new check meets this answer and ends in the error state.
    checkServer.serve("/check", "busy", {}, 503);
    nav().pop();
    settings->row(shown("qm::SettingsScreen", "检查更新"))->activate();
    update = page<UpdateScreen>();
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return update->shownStatus() == UpdateStatus::error; }, 5000));
    save(app->window(), QStringLiteral("update-error.png"));
    nav().pop();

    // The whole program after choosing green: side bar, cards, switches.
    settings->row(shown("qm::SettingsScreen", "主题颜色"))->activate();
    theme = waitForDialog<ThemeColorDialog>();
    ASSERT_NE(theme, nullptr);
    // Swatch 1 is the green that the wait below expects as the seed. The click itself applies the
    // choice; the picture has to wait until the current theme reports it.
    ThemeColorPage{theme}.swatches()[1]->click();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return AppTheme::current().seed == QColor::fromRgba(0xFF4CAF50); }, 5000));
    save(app->window(), QStringLiteral("theme-green.png"));
    settings->row(shown("qm::SettingsScreen", "主题颜色"))->activate();
    // Opened once more so that the dialog is seen in the new colours as well.
    theme = waitForDialog<ThemeColorDialog>();
    ASSERT_NE(theme, nullptr);
    save(theme, QStringLiteral("dialog-theme-color-green.png"));
    theme->reject();
}

}  // namespace
}  // namespace qm::test
