/*
 * Takes the update notifier through check, download and install, with one test server answering
 * the check and another sending the installer in small pieces. Each step needs what the one before
 * left in the state: the check supplies the update information for the download, and the download
 * supplies the path for the installation. Tests record the statuses passed on the way, so they can
 * assert the whole course and not just its end. Failures come from the servers' answers, a missing
 * checksum, the opener's answer or an installer factory that throws.
 */
#include "state/update/UpdateNotifier.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "common/QmError.h"
#include "core/config/ConfigService.h"
#include "support/AwaitTask.h"
#include "support/LogCapture.h"
#include "support/TestHttpServer.h"
#include "support/UpdateTestSupport.h"

namespace qm {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;

const QString source = QStringLiteral("UpdateNotifier");

class UpdateNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This answer stays in force when notifierFor is told to leave the checksum out; otherwise
        // it is replaced there.
        checkServer.serve(
            "/check",
            QByteArray::fromStdString(
                testing::updateJson("2.0.0", downloadServer.url() + "/setup-2.0.0.exe", installer.size())
                    .dump()));
        // 40000 bytes in pieces of 4096 make ten pieces, nine full ones and a last one of 3136, so
        // progress is reported along the way.
        downloadServer.setScript({.body = installer, .chunkSize = 4096, .intervalMs = 2});
    }

    // The check offers the installer above; its checksum is filled in unless told otherwise.
    std::unique_ptr<UpdateNotifier> notifierFor(const QString& server, bool withChecksum = true) {
        if (withChecksum) {
            auto json =
                testing::updateJson("2.0.0", downloadServer.url() + "/setup-2.0.0.exe", installer.size());
            // The checksum is computed from the very bytes the download server sends, so a
            // complete download passes verification.
            json["md5Checksum"] = testing::md5Hex(installer).toStdString();
            checkServer.serve("/check", QByteArray::fromStdString(json.dump()));
        }
        return std::make_unique<UpdateNotifier>(
            std::make_shared<UpdateService>(server, std::make_shared<testing::FixedPackageInfo>("1.4.2-beta"),
                                            UpdateService::Options{5s, 5s}),
            std::make_shared<UpdateDownloader>(temp.filePath("updates"), UpdateDownloader::Options{5s, 5s}),
            [this]() -> std::unique_ptr<UpdateInstaller> {
                // The flag is read when the factory is called and not when the notifier is built,
                // so a test can set it after the download. The lambda holds the fixture by
                // pointer, so the notifier must not outlive it.
                if (installerFails) {
                    throw QmError(QStringLiteral("no installer today"));
                }
                return std::make_unique<UpdateInstaller>(opener, config, 5s);
            });
    }

    // Every status the notifier passes through, in order.
    void record(UpdateNotifier& notifier) {
        statuses.clear();
        // Repeats of the same status in a row are folded into one, because every progress report
        // arrives as another downloading state. The folding also keeps the list right if two
        // listeners report the same change.
        notifier.listen(&context, [this](const UpdateState& state) {
            if (statuses.isEmpty() || statuses.last() != state.status) {
                statuses << state.status;
            }
        });
    }

    // Has to stay ahead of config, whose initialiser asks it for a path.
    QTemporaryDir temp;
    QByteArray installer = QByteArray(40000, 'q');
    testing::TestHttpServer checkServer;
    testing::TricklingHttpServer downloadServer;
    ConfigService config{temp.filePath("docs")};
    std::shared_ptr<testing::RecordingOpener> opener = std::make_shared<testing::RecordingOpener>();
    bool installerFails = false;
    QObject context;
    QList<UpdateStatus> statuses;
};

TEST(UpdateStateTest, CopyWithReplacesWhatIsGivenAndNeverClears) {
    UpdateState state;
    EXPECT_EQ(state.status, UpdateStatus::upToDate);
    EXPECT_FALSE(state.updateInfo || state.currentVersion || state.downloadProgress || state.downloadPath ||
                 state.errorMessage);

    state = state.copyWith({.status = UpdateStatus::error, .downloadPath = "/tmp/a", .errorMessage = "boom"});
    // Only the status is given, so the path and even the error message of the step before remain.
    // A field left out means keep, and therefore cannot be used to empty one.
    state = state.copyWith({.status = UpdateStatus::checking});
    EXPECT_EQ(state.status, UpdateStatus::checking);
    EXPECT_EQ(state.errorMessage, "boom");
    EXPECT_EQ(state.downloadPath, "/tmp/a");

    state = state.copyWith({.downloadPath = "/tmp/b"});
    EXPECT_EQ(state.status, UpdateStatus::checking);
    EXPECT_EQ(state.downloadPath, "/tmp/b");
}

TEST_F(UpdateNotifierTest, CheckOutcomes) {
    struct Case {
        const char* name;
        QString server;
        UpdateStatus status;
        bool hasInfo;
        std::optional<QString> error;
    };
    // Declared outside the loop because its address is used by a case below and it has to be
    // listening when that case runs.
    testing::TestHttpServer missing;  // answers 404 everywhere
    const Case cases[] = {
        {"newer version", checkServer.url(), UpdateStatus::available, true, std::nullopt},
        {"no update server", QString(), UpdateStatus::error, false, QStringLiteral("未配置更新服务器")},
        {"server answers 404", missing.url(), UpdateStatus::error, false,
         QStringLiteral("更新服务不可用 (HTTP 404)：服务器地址可能未配置或不存在")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto notifier = notifierFor(c.server);
        record(*notifier);
        awaitTask(notifier->checkUpdate());
        const UpdateState& state = notifier->state();
        // Every case has a new notifier and passes through checking, even the one without a
        // server, which has nobody to ask.
        EXPECT_EQ(statuses, (QList<UpdateStatus>{UpdateStatus::checking, c.status}));
        EXPECT_EQ(state.updateInfo.has_value(), c.hasInfo);
        if (c.hasInfo) {
            EXPECT_EQ(state.updateInfo->versionText, "2.0.0");
        }
        if (c.error) {
            EXPECT_EQ(state.errorMessage, c.error);
        }
        // Only the 404 case gets here: the first case has no error and the second has an empty
        // address. Without a server the installed version is still filled in, since no request had
        // to succeed first.
        if (c.error && !c.server.isEmpty()) {
            EXPECT_FALSE(state.currentVersion) << "a failed request does not set the installed version";
        } else {
            ASSERT_TRUE(state.currentVersion);
            EXPECT_EQ(state.currentVersion->toString(), "1.4.2-beta");
        }
    }
}

TEST_F(UpdateNotifierTest, DownloadThenInstall) {
    auto notifier = notifierFor(checkServer.url());
    awaitTask(notifier->checkUpdate());
    int progressReports = 0;
    // Counts the single reports, which record() would fold into one status.
    notifier->listen(&context, [&](const UpdateState& state) {
        progressReports += state.status == UpdateStatus::downloading && state.downloadProgress ? 1 : 0;
    });
    record(*notifier);
    awaitTask(notifier->downloadUpdate());
    EXPECT_EQ(statuses, (QList<UpdateStatus>{UpdateStatus::downloading, UpdateStatus::downloaded}));
    EXPECT_GT(progressReports, 0);
    // All 40000 of 40000 bytes have arrived, so the final progress is exactly 1.0 and stays in the
    // state after the download.
    EXPECT_DOUBLE_EQ(notifier->state().downloadProgress->progress, 1.0);
    const QString path = QDir(temp.filePath("updates")).filePath("setup-2.0.0.exe");
    EXPECT_EQ(notifier->state().downloadPath, path);

    // Created after the download, so the captured lines belong to the installation alone.
    testing::LogCapture logs;
    // Starts the list afresh, so that only the statuses of the installation are compared.
    record(*notifier);
    awaitTask(notifier->installUpdate());
    EXPECT_EQ(statuses, (QList<UpdateStatus>{UpdateStatus::installing, UpdateStatus::installed}));
    EXPECT_EQ(opener->opened, QStringList{path});
    EXPECT_EQ(logs.lines(source), QStringList{"INFO 更新安装成功"});
}

TEST_F(UpdateNotifierTest, FailedInstallations) {
    struct Case {
        const char* name;
        bool openerAnswers;
        bool installerFails;
        QString message;
        QString logLine;
    };
    // In the second case the opener would report success, so the failure can only come from the
    // factory. The first reports a fixed message and not the opener's own reason.
    const Case cases[] = {
        {"the system refuses to start it", false, false, "安装失败，请手动安装下载的更新文件",
         "ERROR 更新安装失败"},
        {"the installer cannot be made", true, true, "Exception: no installer today", "ERROR 安装更新异常"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto notifier = notifierFor(checkServer.url());
        awaitTask(notifier->checkUpdate());
        awaitTask(notifier->downloadUpdate());
        ASSERT_EQ(notifier->state().status, UpdateStatus::downloaded);
        // The opener and the flag belong to the fixture and outlast a round, so both are set anew
        // for each case.
        opener->answer = {c.openerAnswers, c.openerAnswers ? QString() : QStringLiteral("refused")};
        installerFails = c.installerFails;
        testing::LogCapture logs;
        awaitTask(notifier->installUpdate());
        EXPECT_EQ(notifier->state().status, UpdateStatus::error);
        EXPECT_EQ(notifier->state().errorMessage, c.message);
        // Exactly one line, so a failure is not logged once as refused and again as an exception.
        EXPECT_EQ(logs.lines(source).size(), 1);
        EXPECT_TRUE(logs.contains(source, c.logLine));
    }
}

TEST_F(UpdateNotifierTest, OperationsWithoutTheirPrerequisiteDoNothing) {
    auto notifier = notifierFor(checkServer.url());
    record(*notifier);
    awaitTask(notifier->downloadUpdate());
    awaitTask(notifier->installUpdate());
    // Without update information there is nothing to download, and without a path nothing to
    // install. Both calls return without publishing any status, not even an error.
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_EQ(notifier->state().status, UpdateStatus::upToDate);
}

TEST_F(UpdateNotifierTest, UnverifiableDownloadEndsInError) {
    auto notifier = notifierFor(checkServer.url(), /*withChecksum=*/false);
    awaitTask(notifier->checkUpdate());
    awaitTask(notifier->downloadUpdate());
    EXPECT_EQ(notifier->state().status, UpdateStatus::error);
    ASSERT_TRUE(notifier->state().errorMessage);
    EXPECT_FALSE(notifier->state().errorMessage->isEmpty());
    // Without a path the state offers the installation nothing to run.
    EXPECT_FALSE(notifier->state().downloadPath);
    // The rejected file must be gone from the disk as well, including any partial one.
    EXPECT_TRUE(QDir(temp.filePath("updates")).entryList(QDir::Files).isEmpty());
}

TEST_F(UpdateNotifierTest, CancelledDownloadStaysCancelled) {
    // 40 pieces at 20 ms apart take most of a second, while the cancellation is asked for after
    // 4096 bytes, which is four pieces. That leaves ample time to stop the transfer before it
    // completes.
    downloadServer.setScript({.body = installer, .chunkSize = 1024, .intervalMs = 20});
    auto notifier = notifierFor(checkServer.url());
    awaitTask(notifier->checkUpdate());
    bool cancelled = false;
    notifier->listen(&context, [&](const UpdateState& state) {
        // Progress keeps coming after the threshold, so the flag makes sure that cancelling is
        // requested only once.
        if (!cancelled && state.downloadProgress && state.downloadProgress->received >= 4096) {
            cancelled = true;
            // Queued so that cancelDownload runs from the event loop and not from inside the
            // notifier's own state callback.
            QMetaObject::invokeMethod(
                &context, [&] { notifier->cancelDownload(); }, Qt::QueuedConnection);
        }
    });
    record(*notifier);
    awaitTask(notifier->downloadUpdate());
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(statuses, (QList<UpdateStatus>{UpdateStatus::downloading, UpdateStatus::cancelled}));
    // The download task has ended by now, and its end must not replace the cancelled status with
    // downloaded or error.
    EXPECT_EQ(notifier->state().status, UpdateStatus::cancelled);
    EXPECT_FALSE(notifier->state().downloadPath);
}

// A check or a second download while one runs leaves it alone; a check after
// it finished keeps the downloaded file as the next step.
TEST_F(UpdateNotifierTest, ADownloadRunningDuringANewCheckStillCompletesAndStaysTheNextStep) {
    auto notifier = notifierFor(checkServer.url());
    awaitTask(notifier->checkUpdate());
    // Taken after the first check, so that the comparison at the end shows whether any later check
    // sent a request.
    const qsizetype checks = checkServer.requests().size();
    // A QCoro task runs as soon as it is made, so the download is under way from here on although
    // it is awaited only further down.
    auto download = notifier->downloadUpdate();
    record(*notifier);
    // Both calls return while the first download is still running, as the status after them shows.
    awaitTask(notifier->checkUpdate());
    awaitTask(notifier->downloadUpdate());
    EXPECT_EQ(notifier->state().status, UpdateStatus::downloading);
    // A QCoro task can be moved but not copied, so it is handed over to be awaited.
    awaitTask(std::move(download));
    EXPECT_EQ(notifier->state().status, UpdateStatus::downloaded);
    awaitTask(notifier->checkUpdate());
    // Never "checking" or "available" again: the page keeps the download.
    EXPECT_EQ(statuses, (QList<UpdateStatus>{UpdateStatus::downloading, UpdateStatus::downloaded}));
    EXPECT_TRUE(notifier->state().downloadPath);
    EXPECT_EQ(checkServer.requests().size(), checks);
    // One connection in all: the second downloadUpdate did not start another transfer.
    EXPECT_EQ(downloadServer.connections(), 1);
}

}  // namespace
}  // namespace qm
