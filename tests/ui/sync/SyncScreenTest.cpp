/*
 * Drives the sync page from the user's side, with clicks on its buttons, scripted answers to its
 * dialogs and local HTTP servers, and checks notices, settings, vault contents and the requests
 * that arrive. Tests that run a flow queue the dialog answers first, in the order the dialogs
 * open, and click afterwards, since the click begins the flow that uses them up. The work finishes
 * later in the event loop, so checks come after waiting for a notice, for used-up answers or for
 * idle buttons. Notice history and queued answers are static state shared between tests.
 */
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "core/sync/SyncConflict.h"
#include "core/sync/SyncService.h"
#include "state/update/AutoUpdateManagerProvider.h"
#include "support/InMemoryPreferences.h"
#include "support/Pages.h"
#include "support/RawHttpServer.h"
#include "support/TestSyncServer.h"
#include "ui/backup/StorageDirectoryDialog.h"
#include "ui/sync/ApiHelpDialog.h"
#include "ui/sync/EncryptionChoiceDialog.h"
#include "ui/sync/SyncButtons.h"
#include "ui/sync/SyncScreen.h"
#include "ui/sync/SyncSettingsDialog.h"
#include "ui/sync/VaultScreenFixture.h"
#include "ui/widgets/BusyButton.h"

namespace qm::test {
namespace {

using testing::EncryptionChoicePage;

const QString masterPassword = QStringLiteral("master password one");

// The vault starts with two passwords, p1 and p2, so a count of 2 titles means nothing was lost or
// added. The second vault stays null until a test needs another installation with its own master
// password.
class SyncScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // History and hooks outlive a test: an old notice would spoil the counts below, and an old
        // hook would answer the wrong dialog.
        NoticeOverlay::history().clear();
        DialogSeam::clearHooks();
        vault = std::make_unique<TestVault>(masterPassword);
        vault->addPassword(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("secret-1"));
        vault->addPassword(QStringLiteral("p2"), QStringLiteral("Bank"), QStringLiteral("secret-2"));
    }
    void TearDown() override {
        // A test that stopped at an assertion may leave answers queued; they are dropped before
        // the vaults go.
        DialogSeam::clearHooks();
        other.reset();
        vault.reset();
    }

    // Waits for the settings task to finish, so a page that is already open can be checked right
    // after this returns. The token has to match the "Bearer t0ken" header that one test demands
    // from the client.
    void configure(TestVault& v, const QString& url) {
        SyncConfig config;
        config.enabled = true;
        config.endpointUrl = url;
        config.authType = SyncAuthType::bearer;
        config.token = QStringLiteral("t0ken");
        testing::awaitTask(v.registry->read(settingsProvider)->updateSyncConfig(config));
    }

    // Needs settings that are already loaded, as they are after configure(), because the result of
    // settingsOrNull() is dereferenced directly. It returns a copy, so a value taken before a flow
    // can be compared with one taken after it.
    std::optional<SyncConfig> storedConfig(TestVault& v) {
        return v.registry->read(settingsProvider)->settingsOrNull()->syncConfig;
    }

    // Queues the answers of an upload: the key choice, the custom password
    // (when given) and the final confirmation.
    void answerUpload(std::optional<QString> customPassword) {
        // Hooks are used in the order they are queued: two without a custom password, three with
        // one. An answer to a later question, such as the overwrite warning, must be queued after
        // this call.
        DialogSeam::onNextDialog([custom = customPassword.has_value()](QDialog* d) {
            auto* choice = qobject_cast<EncryptionChoiceDialog*>(d);
            // ASSERT_NE returns from the hook alone, so it protects the pointer used below but
            // does not end the test.
            ASSERT_NE(choice, nullptr);
            (custom ? EncryptionChoicePage{choice}.customButton()
                    : EncryptionChoicePage{choice}.masterButton())
                ->click();
        });
        if (customPassword) {
            // The password is captured by value because the hook runs after this function has
            // returned.
            DialogSeam::onNextDialog([p = *customPassword](QDialog* d) { answerPassword(d, p); });
        }
        DialogSeam::onNextDialog([](QDialog* d) { buttonNamed(d, QStringLiteral("上传"))->click(); });
    }

    // A notice alone does not show that the flow has wound down, so this waits until the buttons
    // are idle and no dialog is visible. The ASSERT ends this helper on a timeout, while the
    // calling test goes on.
    void waitIdle(SyncButtons* buttons) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !buttons->isBusy() && DialogSeam::visibleDialogs().isEmpty(); }, 15000));
    }

    // Uploads with the master key and waits until it has gone through.
    void uploadWithMasterKey(SyncButtons* buttons) {
        answerUpload(std::nullopt);
        QTest::mouseClick(buttons->uploadButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForNotice(QStringLiteral("数据上传成功"), NoticeKind::success));
        waitIdle(buttons);
    }

    // TearDown resets both vaults while the server still exists, since members are destroyed only
    // after it has run.
    testing::TestSyncServer server;
    std::unique_ptr<TestVault> vault;
    std::unique_ptr<TestVault> other;
};

TEST_F(SyncScreenTest, WithoutConfigurationThePageSaysSoAndBothButtonsAreOff) {
    auto* screen = vault->show<SyncScreen>();
    EXPECT_EQ(screen->endpointLabel()->text(), QStringLiteral("未配置同步服务器"));
    EXPECT_FALSE(screen->syncButtons()->uploadButton()->isEnabled());
    EXPECT_FALSE(screen->syncButtons()->downloadButton()->isEnabled());

    // The page is already open at this point, so the checks that follow show that it picks up a
    // settings change without being built again.
    configure(*vault, server.url());
    EXPECT_EQ(screen->endpointLabel()->text(), server.url());
    EXPECT_TRUE(screen->syncButtons()->uploadButton()->isEnabled());
    EXPECT_TRUE(screen->syncButtons()->downloadButton()->isEnabled());
}

TEST_F(SyncScreenTest, UploadWithTheMasterKeyThenDownloadOnTheSameVaultAsksNothing) {
    configure(*vault, server.url());
    // Ties the upload to the authentication settings: the bearer type and token from configure()
    // have to arrive as this header.
    server.requireHeader("Authorization", "Bearer t0ken");
    auto* screen = vault->show<SyncScreen>();
    SyncButtons* buttons = screen->syncButtons();

    uploadWithMasterKey(buttons);
    ASSERT_TRUE(server.stored().has_value());
    const auto document = nlohmann::json::parse(server.stored()->toStdString());
    // The document names the salt of its key. Finding the vault's own master salt there shows
    // which key sealed it, and is why the download below can do without a password.
    EXPECT_EQ(QString::fromStdString(document["salt"].get<std::string>()),
              *testing::awaitTask(vault->store->read(QStringLiteral("master_salt"))));
    const auto uploaded = storedConfig(*vault);
    ASSERT_TRUE(uploaded && uploaded->lastSyncedAt.has_value());

    // The same key opens it: no password prompt, and the items merge back.
    testing::awaitTask(vault->storage->deletePasswordEntry(QStringLiteral("p2")));
    // Only the confirmation gets an answer. If a password prompt opened as well, nothing would
    // respond to it and the success notice would not come.
    DialogSeam::onNextDialog([](QDialog* d) { buttonNamed(d, QStringLiteral("下载"))->click(); });
    QTest::mouseClick(buttons->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNotice(QStringLiteral("下载完成，导入成功: 2 个密码、0 个分组、0 个 TOTP"),
                              NoticeKind::success));
    waitIdle(buttons);
    // The document holds 2 passwords and the vault still had p1. The result is 2 titles and not 1
    // + 2 = 3, so p1 was matched with its existing entry and p2 was restored.
    EXPECT_EQ(vault->titles().size(), 2);
    EXPECT_EQ(DialogSeam::pendingHooks(), 0);
}

TEST_F(SyncScreenTest, CustomPasswordUploadOpensOnASecondVaultWithThatPasswordOnly) {
    configure(*vault, server.url());
    auto* screen = vault->show<SyncScreen>();
    answerUpload(QStringLiteral("shared secret"));
    QTest::mouseClick(screen->syncButtons()->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNotice(QStringLiteral("数据上传成功"), NoticeKind::success));
    waitIdle(screen->syncButtons());
    const auto document = nlohmann::json::parse(server.stored()->toStdString());
    // A custom password comes with a salt of its own; finding the master salt here would mean the
    // choice had been ignored.
    EXPECT_NE(QString::fromStdString(document["salt"].get<std::string>()),
              *testing::awaitTask(vault->store->read(QStringLiteral("master_salt"))));

    // With another master password this vault's key cannot open the document, so the download has
    // to ask for the backup password.
    other = std::make_unique<TestVault>(QStringLiteral("a different master"));
    configure(*other, server.url());
    auto* second = other->show<SyncScreen>();
    DialogSeam::onNextDialog([](QDialog* d) { buttonNamed(d, QStringLiteral("下载"))->click(); });
    // A wrong password keeps the prompt open with its notice; the right one opens the backup.
    DialogSeam::onNextDialog([](QDialog* d) {
        auto* prompt = qobject_cast<MasterPasswordDialog*>(d);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("输入备份密码"));
        EXPECT_EQ(prompt->field()->edit()->placeholderText(), QStringLiteral("请输入导出此备份时使用的密码"));
        answerPassword(prompt, QStringLiteral("wrong"));
        // The password is checked while the event loop runs, so the hook waits here inside the
        // open dialog. Typing the second password earlier would collide with the first attempt.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt->errorMessage().isEmpty(); }, 10000));
        EXPECT_EQ(prompt->errorMessage(), QStringLiteral("密码错误，无法解密数据"));
        EXPECT_TRUE(prompt->isVisible());
        answerPassword(prompt, QStringLiteral("shared secret"));
    });
    QTest::mouseClick(second->syncButtons()->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNotice(QStringLiteral("下载完成，导入成功: 2 个密码、0 个分组、0 个 TOTP"),
                              NoticeKind::success, 30000));
    waitIdle(second->syncButtons());
    // The passwords are sealed again under the second vault's key.
    const auto entries = testing::awaitTask(other->storage->getPasswordEntries());
    ASSERT_EQ(entries.size(), 2u);
    QStringList secrets;
    for (const PasswordEntry& entry : entries) {
        secrets.append(EncryptionService::decrypt(entry.encryptedPassword, other->key()));
    }
    // Sorted so that the comparison does not depend on the order in which storage returns the
    // entries.
    secrets.sort();
    EXPECT_EQ(secrets, (QStringList{"secret-1", "secret-2"}));
    // configure() set no last-sync time for this vault, so a value here comes from the download:
    // it counts as a sync just as an upload does.
    EXPECT_TRUE(storedConfig(*other)->lastSyncedAt.has_value());
}

TEST_F(SyncScreenTest, ServerAnswersThatAreNotASuccessEndInOneRedNotice) {
    // The redirect points at the ordinary test server on purpose. A client that followed it would
    // leave a POST there, which the count at the end of the round would reveal.
    testing::RawHttpServer redirect;
    redirect.setResponse(QStringLiteral("HTTP/1.1 307 Temporary Redirect\r\nLocation: %1\r\n"
                                        "Content-Length: 0\r\nConnection: close\r\n\r\n")
                             .arg(server.url())
                             .toUtf8());
    struct Case {
        const char* name;
        std::optional<int> status;  // none: the redirecting server
        bool upload;
        QString notice;  // exact, or a prefix ending in ": "
    };
    // Being in the 2xx range is not enough: an upload answered with 202 is a failure, and so is a
    // download answered with 204, which carries no document.
    const QList<Case> cases = {
        {"upload 202", 202, true, QStringLiteral("上传失败: Exception: 上传失败")},
        {"upload 500", 500, true,
         QStringLiteral("上传失败: Exception: 服务器返回状态码 500 (Internal Server Error)")},
        {"upload redirect", std::nullopt, true,
         QStringLiteral("上传失败: Exception: 服务器返回状态码 307 (Temporary "
                        "Redirect)：重定向未跟随，请把同步地址改为重定向后的地址")},
        {"download 204", 204, false,
         QStringLiteral("下载失败: Exception: 服务器返回空数据，可能没有上传过数据")},
        {"download 500", 500, false,
         QStringLiteral("下载失败: Exception: 服务器返回状态码 500 (Internal Server Error)")},
    };
    auto* screen = vault->show<SyncScreen>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeOverlay::history().clear();
        configure(*vault, c.status ? server.url() : redirect.url());
        // Taken after configure(), which changes the address itself, so the later comparison shows
        // only what the flow did.
        const auto before = storedConfig(*vault);
        if (c.status) {
            server.answerAlways({*c.status, "application/json", "{}"});
        }
        // The server's request list grows over the whole test. By the redirect case it already
        // holds the POSTs of the two uploads before it, so that case compares with this count and
        // not with zero.
        const int postsBefore =
            static_cast<int>(std::count_if(server.requests().begin(), server.requests().end(),
                                           [](const auto& r) { return r.method == "POST"; }));
        if (c.upload) {
            answerUpload(std::nullopt);
            QTest::mouseClick(screen->syncButtons()->uploadButton(), Qt::LeftButton);
        } else {
            DialogSeam::onNextDialog([](QDialog* d) { buttonNamed(d, QStringLiteral("下载"))->click(); });
            QTest::mouseClick(screen->syncButtons()->downloadButton(), Qt::LeftButton);
        }
        // Waiting for any notice, not for the expected text, lets a wrong message fail in a
        // readable comparison instead of a timeout. The count is checked only once the flow is
        // idle, so that a second notice would be seen too.
        ASSERT_TRUE(QTest::qWaitFor([] { return !NoticeOverlay::history().isEmpty(); }, 15000));
        waitIdle(screen->syncButtons());
        ASSERT_EQ(NoticeOverlay::history().size(), 1);
        const auto& shown = NoticeOverlay::history().constFirst();
        EXPECT_EQ(shown.kind, NoticeKind::failure);
        if (c.notice.endsWith(QStringLiteral(": "))) {
            EXPECT_TRUE(shown.text.startsWith(c.notice)) << shown.text.toStdString();
        } else {
            EXPECT_EQ(shown.text, c.notice);
        }
        EXPECT_EQ(storedConfig(*vault), before);  // a failed flow changes no setting
        // Holds for the downloads as well: a refused one must not touch the entries.
        EXPECT_EQ(vault->titles().size(), 2);
        if (!c.status) {
            // The upload is never sent on to where the redirect points.
            EXPECT_EQ(std::count_if(server.requests().begin(), server.requests().end(),
                                    [](const auto& r) { return r.method == "POST"; }),
                      postsBefore);
        }
        server.keepContract();
    }
}

TEST_F(SyncScreenTest, CancellingAnyPromptEndsTheFlowQuietly) {
    configure(*vault, server.url());
    // Something on the server for the download cases, sealed with another password.
    {
        other = std::make_unique<TestVault>(QStringLiteral("a different master"));
        configure(*other, server.url());
        auto* first = other->show<SyncScreen>();
        // Neither vault's master password opens this document, so the last case is certain to
        // reach the backup password prompt.
        answerUpload(QStringLiteral("not this vault's"));
        QTest::mouseClick(first->syncButtons()->uploadButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForNotice(QStringLiteral("数据上传成功"), NoticeKind::success));
        waitIdle(first->syncButtons());
    }
    const auto reject = [](QDialog* d) { d->reject(); };
    // Escape goes through the dialog's own key handling while reject() calls the result directly,
    // so both ways of cancelling are covered.
    const auto escape = [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); };
    const auto pickMaster = [](QDialog* d) { EncryptionChoicePage{d}.masterButton()->click(); };
    const auto pickCustom = [](QDialog* d) { EncryptionChoicePage{d}.customButton()->click(); };
    const auto confirmDownload = [](QDialog* d) { buttonNamed(d, QStringLiteral("下载"))->click(); };
    struct Case {
        const char* name;
        bool upload;
        QList<DialogSeam::Hook> answers;
    };
    // Each list answers the dialogs up to the one that is cancelled, which is the last entry. The
    // longest path is the custom upload confirmation: choose custom, give the password, then
    // reject. A further dialog would stay unanswered and make waitIdle() fail.
    const QList<Case> cases = {
        {"key choice", true, {escape}},
        {"custom password", true, {pickCustom, reject}},
        {"upload confirmation (master key)", true, {pickMaster, escape}},
        {"upload confirmation (custom)",
         true,
         {pickCustom, [](QDialog* d) { answerPassword(d, QStringLiteral("pw")); }, reject}},
        {"download confirmation", false, {escape}},
        {"backup password", false, {confirmDownload, reject}},
    };
    auto* screen = vault->show<SyncScreen>();
    // The other vault's upload has just left a success notice, which would break the check for an
    // empty history.
    NoticeOverlay::history().clear();
    // Taken once before the loop: no case may change the server copy or the settings, so every
    // round is compared with the same state.
    const auto stored = server.stored();
    const auto config = storedConfig(*vault);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype requests = server.requests().size();
        for (const auto& answer : c.answers) {
            DialogSeam::onNextDialog(answer);
        }
        QTest::mouseClick(
            c.upload ? screen->syncButtons()->uploadButton() : screen->syncButtons()->downloadButton(),
            Qt::LeftButton);
        // A cancelled flow shows no notice to wait for. Used-up answers are the sign that the
        // dialog to be cancelled was really reached.
        ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingHooks() == 0; }, 15000));
        waitIdle(screen->syncButtons());
        // Gives a late notice or request time to appear before the checks that there is none.
        QTest::qWait(50);
        EXPECT_TRUE(NoticeOverlay::history().isEmpty());
        EXPECT_EQ(server.stored(), stored);
        EXPECT_EQ(storedConfig(*vault), config);
        EXPECT_EQ(vault->titles().size(), 2);
        // Downloads are left out because the backup password case has to fetch the document before
        // it can ask for its password.
        if (c.upload) {
            EXPECT_EQ(server.requests().size(), requests);
        }
        EXPECT_TRUE(screen->syncButtons()->uploadButton()->isEnabled());
    }
}

// A typo in a custom upload password would leave the server copy sealed
// under a password nobody knows: it is typed twice.
TEST_F(SyncScreenTest, ACustomUploadPasswordIsTypedTwiceAndAMismatchKeepsTheDialog) {
    configure(*vault, server.url());
    auto* screen = vault->show<SyncScreen>();
    DialogSeam::onNextDialog([](QDialog* d) { EncryptionChoicePage{d}.customButton()->click(); });
    DialogSeam::onNextDialog([](QDialog* d) {
        auto* prompt = qobject_cast<MasterPasswordDialog*>(d);
        ASSERT_NE(prompt, nullptr);
        LabeledField* again = prompt->confirmationField();
        ASSERT_NE(again, nullptr);
        // The accessible name is what a screen reader announces for the second field.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(again->edit())->text(QAccessible::Name),
                  QStringLiteral("确认密码"));
        QTest::keyClicks(prompt->field()->edit(), QStringLiteral("sealing pw"));
        // The two entries differ only in the last letter, "pw" against "pq", and Return in the
        // second field submits the dialog.
        QTest::keyClicks(again->edit(), QStringLiteral("sealing pq"));
        QTest::keyClick(again->edit(), Qt::Key_Return);
        // Read without waiting, so the mismatch has to be reported while the key press is being
        // handled.
        EXPECT_EQ(again->errorText(), QStringLiteral("两次输入的密码不一致"));
        EXPECT_TRUE(prompt->isVisible());
        // Without clear() the new letters would be added after "sealing pq". The first field is
        // left alone and must have kept its text, or the retyped password could not match.
        again->edit()->clear();
        QTest::keyClicks(again->edit(), QStringLiteral("sealing pw"));
        QTest::keyClick(again->edit(), Qt::Key_Return);
    });
    DialogSeam::onNextDialog([](QDialog* d) { buttonNamed(d, QStringLiteral("上传"))->click(); });
    QTest::mouseClick(screen->syncButtons()->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNotice(QStringLiteral("数据上传成功"), NoticeKind::success));
    waitIdle(screen->syncButtons());
    ASSERT_TRUE(server.stored().has_value());
    // Sealed with the password typed twice, not the master password's salt.
    const auto document = nlohmann::json::parse(server.stored()->toStdString());
    EXPECT_NE(QString::fromStdString(document["salt"].get<std::string>()),
              *testing::awaitTask(vault->store->read(QStringLiteral("master_salt"))));
}

TEST_F(SyncScreenTest, LockedVaultUploadsNothingAndDownloadReportsTheState) {
    configure(*vault, server.url());
    auto* screen = vault->show<SyncScreen>();
    // Uploading once while unlocked puts a document on the server, so the later download cannot
    // fail merely because there is nothing to fetch.
    answerUpload(std::nullopt);
    QTest::mouseClick(screen->syncButtons()->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNotice(QStringLiteral("数据上传成功"), NoticeKind::success));
    waitIdle(screen->syncButtons());
    const qsizetype requests = server.requests().size();

    vault->auth->lock();
    // Only the key choice is answered, because the locked state is reported before the upload
    // confirmation opens. A spare answer would stay queued and be used by the download's dialog
    // below.
    DialogSeam::onNextDialog([](QDialog* d) { EncryptionChoicePage{d}.masterButton()->click(); });
    QTest::mouseClick(screen->syncButtons()->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNotice(QStringLiteral("请先解锁 Quillmere"), NoticeKind::failure));
    waitIdle(screen->syncButtons());
    EXPECT_EQ(server.requests().size(), requests);  // nothing was sent

    // The download does ask for confirmation while locked and reports the state only afterwards.
    // Its notice carries a failure prefix that the upload's notice does not have.
    DialogSeam::onNextDialog([](QDialog* d) { buttonNamed(d, QStringLiteral("下载"))->click(); });
    QTest::mouseClick(screen->syncButtons()->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitForNotice(QStringLiteral("下载失败: Bad state: 请先解锁 Quillmere"), NoticeKind::failure));
}

TEST_F(SyncScreenTest, ClosingTheScreenAtTheConfirmationSendsNothingAndShowsNothing) {
    configure(*vault, server.url());
    auto* screen = vault->show<SyncScreen>();
    // QPointer turns null when the screen is deleted, so the hook and the final check can use it
    // without touching a dead object.
    QPointer<SyncScreen> guard(screen);
    DialogSeam::onNextDialog([](QDialog* d) { EncryptionChoicePage{d}.masterButton()->click(); });
    DialogSeam::onNextDialog([guard](QDialog* d) {
        delete guard.data();  // the user left the page while the question was open
        // Pressing the button after the page is gone is the hard case: the flow resumes with a
        // "yes" and has to find out by itself that its screen no longer exists.
        buttonNamed(d, QStringLiteral("上传"))->click();
    });
    QTest::mouseClick(screen->syncButtons()->uploadButton(), Qt::LeftButton);
    // waitIdle() would read the buttons that were deleted with the screen, so this waits for the
    // answers to be used up and then for a fixed time.
    ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingHooks() == 0; }, 10000));
    QTest::qWait(200);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(NoticeOverlay::history().isEmpty());
}

TEST_F(SyncScreenTest, ClosingTheScreenDuringTheUploadLeavesNoNoticeBehind) {
    // A server that takes the request and never answers keeps the upload in flight.
    testing::RawHttpServer silent;
    silent.setSilent(true);
    configure(*vault, silent.url());
    auto* screen = vault->show<SyncScreen>();
    QPointer<SyncScreen> guard(screen);
    const auto before = storedConfig(*vault);
    answerUpload(std::nullopt);
    QTest::mouseClick(screen->syncButtons()->uploadButton(), Qt::LeftButton);
    // The connection shows that the upload has left the client. Deleting the screen earlier would
    // not test a request in flight.
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.connections() > 0; }, 10000));
    EXPECT_TRUE(screen->syncButtons()->isBusy());
    delete screen;
    QTest::qWait(200);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(NoticeOverlay::history().isEmpty());
    // No answer arrived, so no last-sync time may have been written.
    EXPECT_EQ(storedConfig(*vault), before);
}

TEST_F(SyncScreenTest, AnUploadOverAnotherDevicesDocumentAsksAndOverwritesOnlyWhenTold) {
    // The server tags every document; this installation remembers the tag it
    // last saw and sends it, so the server can tell it missed another upload.
    server.useEtags();
    auto preferences = std::make_shared<testing::InMemoryPreferences>();
    // Replaced before the first upload, so the tag the client remembers lands in an object the
    // test can read and, further down, edit.
    vault->registry->overrideWithValue(preferencesProvider, std::shared_ptr<Preferences>(preferences));
    configure(*vault, server.url());
    auto* screen = vault->show<SyncScreen>();
    SyncButtons* buttons = screen->syncButtons();
    uploadWithMasterKey(buttons);
    // Kept as a copy because the server's tag moves on when its document is replaced, while the
    // checks below need the one the client saw.
    const QByteArray seenTag = server.etag();
    EXPECT_EQ(preferences->getString(SyncService::etagKey(server.url())), QString::fromLatin1(seenTag));

    const QByteArray theirs = R"({"from":"another device"})";
    // Plays the part of another device: the server's document changes while the tag remembered
    // here stays behind.
    server.setStored(theirs);
    const auto before = storedConfig(*vault);
    ASSERT_TRUE(before && before->lastSyncedAt.has_value());

    // Leaves out requests with other methods, so the counts below are uploads only. It returns
    // copies, so a result stays usable while the server records more.
    const auto posts = [this] {
        QList<testing::TestSyncServer::Request> sent;
        for (const auto& request : server.requests()) {
            if (request.method == "POST") {
                sent.append(request);
            }
        }
        return sent;
    };
    struct Case {
        const char* name;
        QString answer;
        bool overwrites;
    };
    // Cancel has to run first because it leaves the conflict in place. After an overwrite the
    // client is in step with the server and the question would not come up again.
    const QList<Case> cases = {{"cancel", QStringLiteral("取消"), false},
                               {"overwrite", QStringLiteral("仍然覆盖"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeOverlay::history().clear();
        const qsizetype postsBefore = posts().size();
        QString title;
        QString message;
        QStringList buttonTexts;
        answerUpload(std::nullopt);
        // Title, message and button texts are captured by reference, which works because the hook
        // is used up within this round.
        DialogSeam::onNextDialog([&, answer = c.answer](QDialog* d) {
            title = d->windowTitle();
            // Only a label with exactly the expected text is taken; without one the message stays
            // empty and the comparison below fails.
            for (const auto* label : d->findChildren<QLabel*>()) {
                if (label->text() == SyncConflict::text()) {
                    message = label->text();
                }
            }
            for (const auto* button : d->findChildren<QPushButton*>()) {
                buttonTexts.append(button->text());
            }
            // The click comes last because it ends the dialog whose contents are read above.
            buttonNamed(d, answer)->click();
        });
        QTest::mouseClick(buttons->uploadButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingHooks() == 0; }, 15000));
        waitIdle(buttons);
        EXPECT_EQ(title, QStringLiteral("服务器上的数据已更新"));
        EXPECT_EQ(message, SyncConflict::text());
        EXPECT_EQ(buttonTexts, (QStringList{QStringLiteral("取消"), QStringLiteral("仍然覆盖")}));

        // The first try named the document this installation last saw.
        const auto sent = posts();
        // Cancelling adds the refused attempt alone, overwriting adds the refused attempt and its
        // repeat. With one POST from the setup, the totals run 1, 2, 4.
        ASSERT_EQ(sent.size(), postsBefore + (c.overwrites ? 2 : 1));
        // postsBefore is the index of this round's first POST. Both rounds expect the old tag, so
        // cancelling must not adopt the server's newer one; otherwise the next upload would
        // replace the other device's document without asking.
        EXPECT_EQ(sent[postsBefore].header("If-Match"), seenTag);
        if (!c.overwrites) {
            QTest::qWait(50);
            EXPECT_TRUE(NoticeOverlay::history().isEmpty());
            EXPECT_EQ(server.stored(), theirs);
            EXPECT_EQ(storedConfig(*vault), before);  // no new last-sync time
            EXPECT_TRUE(buttons->uploadButton()->isEnabled());
            continue;
        }
        // Overwriting on purpose sends it again without the precondition.
        EXPECT_FALSE(sent.back().header("If-Match").has_value());
        ASSERT_TRUE(waitForNotice(QStringLiteral("数据上传成功"), NoticeKind::success));
        // The refused first attempt shows no notice of its own, so the success is the only one in
        // this round.
        EXPECT_EQ(NoticeOverlay::history().size(), 1);
        ASSERT_TRUE(server.stored().has_value());
        EXPECT_NE(*server.stored(), theirs);
        const auto document = nlohmann::json::parse(server.stored()->toStdString());
        EXPECT_EQ(QString::fromStdString(document["salt"].get<std::string>()),
                  *testing::awaitTask(vault->store->read(QStringLiteral("master_salt"))));
        const auto after = storedConfig(*vault);
        ASSERT_TRUE(after && after->lastSyncedAt.has_value());
        // Strictly later than before: an overwrite that kept the old time would fail here.
        EXPECT_GT(after->lastSyncedAt->microsSinceEpoch(), before->lastSyncedAt->microsSinceEpoch());
        // The tag of the document just written replaces the old one; the upload after the loop
        // relies on this to pass without a question.
        EXPECT_EQ(preferences->getString(SyncService::etagKey(server.url())),
                  QString::fromLatin1(server.etag()));
    }

    // Now in step with the server again: the next upload goes through without asking.
    NoticeOverlay::history().clear();
    // No answer is queued for the overwrite question, so if it appeared the upload would stall and
    // the helper's waits would fail.
    uploadWithMasterKey(buttons);
    EXPECT_EQ(DialogSeam::pendingHooks(), 0);

    // An installation that remembers nothing (set up after the other device
    // uploaded) is asked the same way before it replaces a document it never saw.
    preferences->remove(SyncService::etagKey(server.url()));
    server.setStored(theirs);
    const qsizetype postsBefore = posts().size();
    QString title;
    answerUpload(std::nullopt);
    DialogSeam::onNextDialog([&](QDialog* d) {
        title = d->windowTitle();
        buttonNamed(d, QStringLiteral("取消"))->click();
    });
    QTest::mouseClick(buttons->uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingHooks() == 0; }, 15000));
    waitIdle(buttons);
    EXPECT_EQ(title, QStringLiteral("服务器上的数据已更新"));
    // One POST only: after the refusal the cancelled flow does not send the document again.
    ASSERT_EQ(posts().size(), postsBefore + 1);
    // Without a remembered tag there is nothing to put into If-Match. "If-None-Match: *" asks the
    // server to store the document only if it holds none yet, so an unseen document leads to the
    // same question.
    EXPECT_EQ(posts().back().header("If-None-Match"), QByteArray("*"));
    EXPECT_EQ(server.stored(), theirs);
}

}  // namespace
}  // namespace qm::test
