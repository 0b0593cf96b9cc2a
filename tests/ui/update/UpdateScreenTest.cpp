/*
 * Drives the update page by pressing its buttons and reading back its status, texts and buttons.
 * The check server announces version 2.0.0 with a link to the download server, which sends the
 * installer bytes piece by piece, and installing ends at a recording opener. A test that needs
 * another download speed or opener answer sets it before open(), because the page starts its check
 * without a press. The notifier lives in the registry and outlasts a single page, which the
 * reopening test depends on. The last test needs no page and feeds messages straight to
 * updateErrorLook.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/config/ConfigService.h"
#include "support/TestHttpServer.h"
#include "support/UpdateTestSupport.h"
#include "support/pages/UpdatePages.h"
#include "ui/foundation/Navigator.h"
#include "ui/update/UpdateScreen.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using testing::UpdatePage;

// The update page over a real notifier, talking to the test update server and
// a download server that trickles the installer.
class UpdateScreenTest : public ::testing::Test {
public:
    void SetUp() override {
        // Size and checksum are computed from the same bytes the download server sends, so the
        // announcement and the file agree even if installer changes.
        auto json = testing::updateJson("2.0.0", downloadServer.url() + "/setup-2.0.0.exe", installer.size());
        json["md5Checksum"] = testing::md5Hex(installer).toStdString();
        checkServer.serve("/check", QByteArray::fromStdString(json.dump()));
        // Two different 5xx answers, which the page has to show with the same box.
        failingServer.serve("/check", "boom", {}, 500);
        busyServer.serve("/check", "later", {}, 503);
        // 60000 bytes in pieces of 2048 make 30 pieces, at 2 ms each about 60 ms, so tests that
        // only need the finished file stay quick.
        downloadServer.setScript({.body = installer, .chunkSize = 2048, .intervalMs = 2});
    }

    void TearDown() override {
        // The pages hold a reference to the registry, so they are destroyed here while the
        // registry and notifier members still exist.
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the page (as the settings page does) against this update server.
    UpdateScreen* open(const QString& server) {
        // Every call builds a new notifier, registry and stack, so a case in a loop does not start
        // from the status the previous one ended in.
        notifier = std::make_shared<UpdateNotifier>(
            std::make_shared<UpdateService>(server, std::make_shared<testing::FixedPackageInfo>("1.4.2"),
                                            UpdateService::Options{3s, 3s}),
            std::make_shared<UpdateDownloader>(temp.filePath("updates"), UpdateDownloader::Options{3s, 3s}),
            [this] { return std::make_unique<UpdateInstaller>(opener, config, 3s); });
        registry = std::make_unique<Registry>();
        registry->overrideWithValue(updateNotifierProvider, notifier);
        stack = std::make_unique<QStackedWidget>();
        stack->resize(800, 900);
        navigator = new Navigator(stack.get(), stack.get());
        // A page underneath gives the update page something to return to: closing it must bring
        // the depth from 2 to 1.
        navigator->pushPlain(new QWidget, QStringLiteral("/home"));
        auto* screen = new UpdateScreen(*registry);
        navigator->push(screen, QStringLiteral("检查更新"));
        stack->show();
        // The simulated clicks and the focus handling need a window that is really on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
        return screen;
    }

    QTemporaryDir temp;
    QByteArray installer = QByteArray(60000, 'q');
    testing::TestHttpServer checkServer;
    testing::TestHttpServer missingServer;  // 404 everywhere
    testing::TestHttpServer failingServer;
    testing::TestHttpServer busyServer;
    testing::TricklingHttpServer downloadServer;
    // Uses temp in its initialiser, so it has to be declared after temp.
    ConfigService config{temp.filePath("docs")};
    std::shared_ptr<testing::RecordingOpener> opener = std::make_shared<testing::RecordingOpener>();
    // Declared after opener and config, which the installer factory uses, so that it is destroyed
    // before them.
    std::shared_ptr<UpdateNotifier> notifier;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<QStackedWidget> stack;
    Navigator* navigator = nullptr;
};

// Keeps the order of statusButtons(), so comparing with a list also checks the order in which the
// buttons are offered.
QStringList buttonTexts(const UpdateScreen* screen) {
    QStringList texts;
    for (const QPushButton* button : UpdatePage{screen}.statusButtons()) {
        texts << button->text();
    }
    return texts;
}

// What the page shows for each state it reaches: the status texts and the
// buttons offered. A case is a server and a sequence of presses.
TEST_F(UpdateScreenTest, EachStatusShowsItsTextsAndButtons) {
    // The expected lists are compared whole, so an additional text or button on the page fails the
    // stage as well.
    struct Stage {
        QString press;  // button pressed before this stage (none for the first)
        UpdateStatus status;
        QStringList texts;
        QStringList buttons;
    };
    struct Case {
        const char* name;
        // Takes the running fixture because the addresses belong to its servers. It may be called
        // twice in a case, to open the page and later to tell whether a server was configured.
        std::function<QString(UpdateScreenTest&)> server;
        QList<Stage> stages;
        // When set, the last button is pressed after the final stage and must close the page.
        bool closesPage = false;
    };
    // Although it speaks of the network, this message fits none of the keyword rules in
    // updateErrorLook. The page therefore shows the general title with the message itself as the
    // text.
    const QString networkMessage = QStringLiteral("网络连接失败：无法连接到更新服务器，请检查网络连接");
    const Case cases[] = {
        {"newer version, download, install, done",
         [](UpdateScreenTest& t) { return t.checkServer.url(); },
         {{{}, UpdateStatus::available, {"发现新版本", "v2.0.0", "修复若干问题"}, {"下载更新"}},
          {"下载更新", UpdateStatus::downloaded, {"下载完成", "更新已下载，点击安装"}, {"安装更新"}},
          {"安装更新", UpdateStatus::installed, {"更新安装成功", "请重启应用以完成更新"}, {"完成"}}},
         true},
        // Nothing was asked, so the page cannot claim the version is the newest.
        {"no update server configured",
         [](UpdateScreenTest&) { return QString(); },
         {{{},
           UpdateStatus::error,
           {"未配置更新服务器", "系统未配置在线更新服务\n\n如需使用在线更新功能，请联系管理员配置服务器地址"},
           {"知道了"}}},
         true},
        {"server answers 404",
         [](UpdateScreenTest& t) { return t.missingServer.url(); },
         {{{},
           UpdateStatus::error,
           {"更新服务不可用", "更新服务器暂时无法访问\n\n请联系管理员检查配置"},
           {"重试", "关闭"}},
          {"重试",
           UpdateStatus::error,
           {"更新服务不可用", "更新服务器暂时无法访问\n\n请联系管理员检查配置"},
           {"重试", "关闭"}}},
         true},
        {"server answers 500",
         [](UpdateScreenTest& t) { return t.failingServer.url(); },
         {{{},
           UpdateStatus::error,
           {"服务器错误", "更新服务器出现故障\n\n请稍后重试或联系技术支持"},
           {"重试", "关闭"}}}},
        {"server answers 503",
         [](UpdateScreenTest& t) { return t.busyServer.url(); },
         {{{},
           UpdateStatus::error,
           {"服务器错误", "更新服务器出现故障\n\n请稍后重试或联系技术支持"},
           {"重试", "关闭"}}}},
        {"nothing listens",
         [](UpdateScreenTest&) { return QStringLiteral("http://127.0.0.1:9"); },
         {{{}, UpdateStatus::error, {"检查更新失败", networkMessage}, {"重试", "关闭"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateScreen* screen = open(c.server(*this));
        for (const Stage& stage : c.stages) {
            SCOPED_TRACE(stage.press.toStdString());
            if (!stage.press.isEmpty()) {
                // Looked up right before the click, since the buttons offered change from stage to
                // stage.
                QPushButton* button = UpdatePage{screen}.statusButton(stage.press);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
            }
            // Waits for the status instead of a fixed time, because checks and downloads run over
            // real sockets. The texts are read only after the status is reached; before that they
            // could belong to the previous state.
            ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownStatus() == stage.status; }, 8000))
                << int(screen->shownStatus());
            EXPECT_EQ(UpdatePage{screen}.statusTexts(), stage.texts);
            EXPECT_EQ(buttonTexts(screen), stage.buttons);
        }
        // The current version is unknown only after a request that failed. A 404 case starts with
        // an error and has an address, so it expects "未知版本"; the case without a server also starts
        // with an error, but its address is empty, so it expects "1.4.2".
        const bool failedRequest =
            c.stages.first().status == UpdateStatus::error && !c.server(*this).isEmpty();
        EXPECT_EQ(UpdatePage{screen}.currentVersionText(),
                  failedRequest ? QStringLiteral("未知版本") : QStringLiteral("1.4.2"));
        if (c.closesPage) {
            // In the cases that set closesPage the closing button comes last: "完成", "知道了" or "关闭",
            // the latter after "重试".
            QTest::mouseClick(UpdatePage{screen}.statusButtons().last(), Qt::LeftButton);
            EXPECT_EQ(navigator->depth(), 1);
        }
    }
}

TEST_F(UpdateScreenTest, DownloadShowsProgressAndCancelEndsCancelled) {
    // Replaces the quick script from SetUp: 59 pieces of up to 1024 bytes at 25 ms each take about
    // 1.5 seconds, long enough to look at the progress and cancel.
    downloadServer.setScript({.body = installer, .chunkSize = 1024, .intervalMs = 25});
    UpdateScreen* screen = open(checkServer.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownStatus() == UpdateStatus::available; }, 5000));
    QTest::mouseClick(UpdatePage{screen}.statusButton(QStringLiteral("下载更新")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // There may be no bar until the download state is shown, so each poll looks it up
            // again and tests for null first. The threshold makes sure that progress was reported
            // before the texts are read.
            return UpdatePage{screen}.progressBar() != nullptr &&
                   UpdatePage{screen}.progressBar()->value() >= 100;
        },
        8000));
    const QStringList texts = UpdatePage{screen}.statusTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("正在下载更新..."));
    // The figure depends on timing, so only its form is checked: "12.5%" matches, "12%" does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,3}\\.\\d%$")).match(texts[1]).hasMatch())
        << texts[1].toStdString();
    // The third text changes with the transfer too, so only the separator between its two parts is
    // fixed.
    EXPECT_TRUE(texts[2].contains(QStringLiteral(" - "))) << texts[2].toStdString();
    QPushButton* cancel = UpdatePage{screen}.statusButton(QStringLiteral("取消"));
    ASSERT_NE(cancel, nullptr);
    // Progress reports update in place: the same button stays (and keeps focus).
    cancel->setFocus();
    // About four more pieces arrive in 100 ms, so the page has progress to show in between. A
    // rebuilt button would then have a different address than the one saved above.
    QTest::qWait(100);
    EXPECT_EQ(UpdatePage{screen}.statusButton(QStringLiteral("取消")), cancel);
    // The space key presses the button through the keyboard, the way a user would whose focus
    // stayed on it.
    QTest::keyClick(cancel, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownStatus() == UpdateStatus::cancelled; }, 5000));
    EXPECT_EQ(UpdatePage{screen}.statusTexts(), QStringList{"下载已取消"});
    EXPECT_EQ(buttonTexts(screen), QStringList{"关闭"});
    QTest::qWait(300);  // the stopped download does not turn it into an error
    EXPECT_EQ(screen->shownStatus(), UpdateStatus::cancelled);
}

// Leaving the page does not stop a download; coming back shows it (never a
// second "下载更新"), and after it finished the install step waits there.
TEST_F(UpdateScreenTest, ReopeningThePageKeepsTheRunningOrFinishedDownload) {
    // The download has to be still running at the first return, hence the slow script of roughly
    // 1.5 seconds.
    downloadServer.setScript({.body = installer, .chunkSize = 1024, .intervalMs = 25});
    UpdateScreen* screen = open(checkServer.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownStatus() == UpdateStatus::available; }, 5000));
    QTest::mouseClick(UpdatePage{screen}.statusButton(QStringLiteral("下载更新")), Qt::LeftButton);
    // No waiting here: the click handler runs inside mouseClick, so the state must have changed by
    // the time it returns.
    ASSERT_EQ(notifier->state().status, UpdateStatus::downloading);
    // Taken after the first visit's check, as the baseline for the comparison at the end.
    const qsizetype checks = checkServer.requests().size();

    const struct {
        const char* name;
        UpdateStatus status;
        QStringList buttons;
    } visits[] = {
        {"while downloading", UpdateStatus::downloading, {"取消"}},
        {"after the download", UpdateStatus::downloaded, {"安装更新"}},
    };
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.name);
        // The first visit passes at once, the second waits for the download to finish. It asks the
        // notifier, not a page, because the download goes on without one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return notifier->state().status == visit.status; }, 8000));
        // The popped page may be deleted from here on, so the loop uses only the new one. That one
        // gets its status through the same registry.
        navigator->pop();
        auto* again = new UpdateScreen(*registry);
        navigator->push(again, QStringLiteral("检查更新"));
        QTest::qWait(50);  // the check a visit starts has had its turn
        EXPECT_EQ(again->shownStatus(), visit.status);
        EXPECT_EQ(buttonTexts(again), visit.buttons);
    }
    // Returning to the page must neither ask the server again nor open a second download
    // connection.
    EXPECT_EQ(checkServer.requests().size(), checks);
    EXPECT_EQ(downloadServer.connections(), 1);
}

TEST_F(UpdateScreenTest, RefusedInstallationShowsItsMessageInTheErrorBox) {
    // The answer has to be in place before the install button is pressed, as it decides how that
    // step ends.
    opener->answer = {false, QStringLiteral("refused")};
    UpdateScreen* screen = open(checkServer.url());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownStatus() == UpdateStatus::available; }, 5000));
    QTest::mouseClick(UpdatePage{screen}.statusButton(QStringLiteral("下载更新")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownStatus() == UpdateStatus::downloaded; }, 8000));
    QTest::mouseClick(UpdatePage{screen}.statusButton(QStringLiteral("安装更新")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->shownStatus() == UpdateStatus::error; }, 5000));
    // The opener's own "refused" does not reach the page. The installation message matches no rule
    // either, so it appears under the general title, which offers another try.
    EXPECT_EQ(UpdatePage{screen}.statusTexts(),
              (QStringList{"检查更新失败", "安装失败，请手动安装下载的更新文件"}));
    EXPECT_EQ(buttonTexts(screen), (QStringList{"重试", "关闭"}));
}

TEST(UpdateErrorLookTest, FirstMatchingRuleChoosesTheBox) {
    // A null message is a case of its own, distinct from a text that no rule recognises, though
    // both get the same title and icon.
    const struct {
        std::optional<QString> message;
        const char* title;
        bool retry;
        const char* icon;
    } cases[] = {
        {QStringLiteral("Connection refused"), "网络连接失败", true, "wifi_off"},
        {QStringLiteral("SocketException"), "网络连接失败", true, "wifi_off"},
        {QStringLiteral("Network 404"), "网络连接失败", true, "wifi_off"},      // earlier rule wins
        {QStringLiteral("connection refused"), "检查更新失败", true, "error"},  // case matters
        {QStringLiteral("TimeoutException after 30s"), "连接超时", true, "timer"},
        {QStringLiteral("HTTP 404"), "更新服务不可用", true, "cloud_off"},
        {QStringLiteral("Not Found"), "更新服务不可用", true, "cloud_off"},
        {QStringLiteral("HTTP 502"), "服务器错误", true, "warning"},
        {QStringLiteral("no update_server set"), "未配置更新服务器", false, "settings"},
        {QStringLiteral("请检查配置"), "未配置更新服务器", false, "settings"},
        {QStringLiteral("something else"), "检查更新失败", true, "error"},
        {std::nullopt, "检查更新失败", true, "error"},
    };
    for (const auto& c : cases) {
        // A null message has no text to trace, so the word "none" marks it in failure output.
        SCOPED_TRACE(c.message.value_or("none").toStdString());
        const UpdateErrorLook look = updateErrorLook(c.message);
        EXPECT_EQ(look.title, QString::fromUtf8(c.title));
        EXPECT_EQ(look.retry, c.retry);
        EXPECT_EQ(look.icon, QString::fromUtf8(c.icon));
    }
    // These three check where the body text comes from: an unrecognised message is shown as it is,
    // a null one gets a fixed fallback, and the configuration rule replaces the message, here "x
    // update_server", with its own explanation.
    EXPECT_EQ(updateErrorLook(QStringLiteral("something else")).text, QStringLiteral("something else"));
    EXPECT_EQ(updateErrorLook(std::nullopt).text, QStringLiteral("未知错误"));
    EXPECT_EQ(updateErrorLook(QStringLiteral("x update_server")).text,
              QStringLiteral("系统未配置在线更新服务\n\n如需使用在线更新功能，请联系管理员配置服务器地址"));
}

}  // namespace
}  // namespace qm::test
