/*
 * Tests the three ways of adding an authenticator: a QR image from a file or the clipboard, typed
 * fields, and a pasted link. Each test opens the dialog on the fixture's registry, feeds it
 * through the page under test and then reads the stored entries as well as the message or notice.
 * An accepted dialog deletes itself, so tests that go on afterwards hold it in a QPointer and
 * check for null. File dialogs are answered by hooks that must be set before the action that opens
 * them. HeldQrDecoder stands in for the real decoder where the moment of decoding has to be
 * controlled.
 */
#include "ui/totp/AddTotpDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSemaphore>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <atomic>
#include <functional>

#include "support/MigrationLinks.h"
#include "tests/ui/totp/TotpUiFixture.h"
#include "ui/totp/QrCodeImage.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {

const QString plainLink =
    QStringLiteral("otpauth://totp/Example:alice@example.com?secret=JBFHX9CSUMMI2IFV&issuer=Example");

class AddTotpDialogTest : public TotpUiFixture {
protected:
    AddTotpDialog* open() {
        auto* dialog = new AddTotpDialog(*registry, window.get());
        // Closing the dialog deletes it, so a plain pointer from open() is good just until then.
        // Tests that may outlast the dialog take a QPointer instead.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        return dialog;
    }

    // Chooses the file in the image dialog that "上传图片" opens.
    static void pickFile(const QString& path) {
        // Set this before uploadImage(), which opens the file dialog and waits for its answer. The
        // path is captured by value since the hook runs after this function has returned.
        DialogSeam::onNextDialog([path](QDialog* dialog) {
            auto* picker = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(picker, nullptr);
            picker->selectFile(path);
            static_cast<QDialog*>(picker)->accept();  // QFileDialog hides it
        });
    }

    // Four accounts, of which the HOTP one cannot be imported: three are added and one is skipped.
    // Bob has no issuer field, so "Google" has to be taken from the prefix of his account name.
    static QString migrationThreeTotpOneHotp() {
        return MigrationLinkBuilder()
            .add("12345678901234567890", "alice", "GitHub")
            .add("abcdefghijklmnop", "Google:bob@gmail.com", "")
            .add("0123456789", "carol", "Acme")
            .add("12345678901234567890", "counter", "Bank", MigrationLinkBuilder::hotp)
            .link();
    }
};

TEST_F(AddTotpDialogTest, OpensOnTheQrTabWithItsHint) {
    AddTotpDialog* dialog = open();
    // The keyboard starts on the first control, not on closing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog->uploadButton());
    EXPECT_EQ(dialog->tabs()->currentIndex(), AddTotpDialog::qrTab);
    EXPECT_EQ(dialog->tabs()->tabText(0), QStringLiteral("二维码"));
    EXPECT_EQ(dialog->tabs()->tabText(1), QStringLiteral("手动输入"));
    EXPECT_EQ(dialog->tabs()->tabText(2), QStringLiteral("粘贴链接"));
    EXPECT_FALSE(dialog->isDecoding());
    EXPECT_TRUE(dialog->qrMessage().isEmpty());
    for (int tab = 0; tab < 3; ++tab) {
        // Brings each page to the front before looking for buttons without a name, so all three
        // pages are covered.
        dialog->tabs()->setCurrentIndex(tab);
        EXPECT_EQ(unnamedButtons(dialog), QStringList()) << tab;
    }
}

// QR codes read from image files, each made by the qrencode tool here.
TEST_F(AddTotpDialogTest, QrImageFiles) {
    // 64 characters long, so the message shows the first 50, up to and including "/goes/on/",
    // followed by three dots. The short address below has 25 and appears whole.
    const QString longUrl =
        QStringLiteral("https://example.org/a/very/long/path/that/goes/on/and/on?query=1");
    const QString shortUrl = QStringLiteral("https://example.org/short");
    // Its last five bytes are cut off for the damaged export. The link around it stays well
    // formed, so the failure comes from the content.
    const QByteArray payload = MigrationLinkBuilder().add("12345678901234567890", "a", "B").payloadBytes();
    struct Case {
        const char* name;
        QString path;
        QString message;  // empty: the dialog accepts
        size_t storedAfter;
    };
    // The images are made while this array is built, before any dialog opens. A case without a
    // message is one that the dialog accepts.
    const Case cases[] = {
        {"plain otpauth", qrFile("plain.png", plainLink), {}, 1},
        {"transparent background",
         qrFile("clear.png", plainLink, {QStringLiteral("--background=FFFFFF00")}),
         {},
         1},
        {"web address over 50", qrFile("url.png", longUrl),
         QStringLiteral("二维码内容不是有效的验证器链接\n识别内容: ") + longUrl.left(50) +
             QStringLiteral("..."),
         0},
        {"web address under 50", qrFile("short.png", shortUrl),
         QStringLiteral("二维码内容不是有效的验证器链接\n识别内容: ") + shortUrl, 0},
        {"no QR at all", blankImageFile(), QStringLiteral("未能在图片中识别到二维码"), 0},
        {"otpauth link refused", qrFile("hotp.png", QStringLiteral("otpauth://hotp/x?secret=JBSWY3DP")),
         QStringLiteral("无法解析此二维码，请检查是否为双重验证二维码"), 0},
        {"damaged export",
         qrFile("damaged.png", MigrationLinkBuilder::linkFor(payload.left(payload.size() - 5))),
         QStringLiteral("迁移二维码数据已损坏"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // storedAfter counts all entries in the vault, so what an earlier case added has to go
        // first.
        for (const TotpEntry& entry : stored()) {
            testing::awaitTask(vault.storage->deleteTotpEntry(entry.id));
        }
        QPointer<AddTotpDialog> dialog = open();
        pickFile(c.path);
        // Turns the event loop until the upload is finished, including the file dialog that the
        // hook answers on the way.
        QCoro::waitFor(dialog->uploadImage());
        if (c.message.isEmpty()) {
            // After success the dialog may be deleted already or just accepted, depending on how
            // far its deletion has got; both count.
            EXPECT_TRUE(dialog.isNull() || dialog->result() == QDialog::Accepted);
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 2000));
        } else {
            ASSERT_FALSE(dialog.isNull());
            EXPECT_EQ(dialog->qrMessage(), c.message);
            EXPECT_EQ(dialog->qrMessageLabel()->text(), c.message);
            EXPECT_TRUE(dialog->qrMessageLabel()->isVisibleTo(dialog));
            // After a failure the page must be ready for another try: no longer decoding, the
            // button enabled, and the chosen path still known.
            EXPECT_FALSE(dialog->isDecoding());
            EXPECT_TRUE(dialog->uploadButton()->isEnabled());
            EXPECT_EQ(dialog->pickedImagePath(), c.path);
            dialog->close();
        }
        const std::vector<TotpEntry> entries = stored();
        // Must stop the test on a wrong count, as entries[0] is read next.
        ASSERT_EQ(entries.size(), c.storedAfter);
        if (c.storedAfter == 1) {
            EXPECT_EQ(entries[0].issuer, QStringLiteral("Example"));
            EXPECT_EQ(entries[0].account, QStringLiteral("alice@example.com"));
        }
    }
}

TEST_F(AddTotpDialogTest, ExportQrWithThreeTotpAndOneHotpAccount) {
    QPointer<AddTotpDialog> dialog = open();
    pickFile(qrFile("export.png", migrationThreeTotpOneHotp()));
    QCoro::waitFor(dialog->uploadImage());
    EXPECT_TRUE(dialog.isNull() || dialog->result() == QDialog::Accepted);
    EXPECT_TRUE(noticeShown(QStringLiteral("已导入 3 个验证器，跳过 1 个"), NoticeKind::success));
    std::vector<TotpEntry> entries = stored();
    ASSERT_EQ(entries.size(), 3u);
    QStringList issuers;
    for (const TotpEntry& entry : entries) {
        issuers << entry.issuer + QLatin1Char('/') + entry.account;
    }
    // Sorted, so the test does not depend on the order in which storage returns the entries.
    issuers.sort();
    EXPECT_EQ(issuers, (QStringList{"Acme/carol", "GitHub/alice", "Google/bob@gmail.com"}));

    // The same export again adds nothing; the dialog stays open.
    dialog = open();
    // The second time the export comes in through the clipboard. The three known accounts now
    // count as skipped along with the HOTP one, which gives 0 imported and 4 skipped, shown as a
    // hint rather than a success.
    clipboard->image = readFile(qrFile("export2.png", migrationThreeTotpOneHotp()));
    QCoro::waitFor(dialog->pasteScreenshot());
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isDecoding());
    EXPECT_TRUE(noticeShown(QStringLiteral("已导入 0 个验证器，跳过 4 个"), NoticeKind::hint));
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(AddTotpDialogTest, ClipboardImages) {
    QPointer<AddTotpDialog> dialog = open();
    clipboard->plain = QStringLiteral("only text");
    QCoro::waitFor(dialog->pasteScreenshot());
    EXPECT_EQ(dialog->qrMessage(), QStringLiteral("剪贴板中没有图片"));
    // An image that is there but has no bytes is treated like no image, not as a picture without a
    // code.
    clipboard->image = QByteArray();
    QCoro::waitFor(dialog->pasteScreenshot());
    EXPECT_EQ(dialog->qrMessage(), QStringLiteral("剪贴板中没有图片"));

    // A QR drawn by libqrencode in memory, as a screenshot would arrive.
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer has to be open for writing before save() can put the PNG into the byte array
    // behind it.
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QrCodeImage::render(plainLink, 4).save(&buffer, "PNG"));
    clipboard->image = png;
    QCoro::waitFor(dialog->pasteScreenshot());
    EXPECT_TRUE(dialog.isNull() || dialog->result() == QDialog::Accepted);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
}

// A decoder that holds every read until the test lets it go, and tells on
// which thread it ran. It gives up after a while so that a read on the
// interface thread fails the test instead of hanging it.
class HeldQrDecoder : public QrDecoder {
public:
    // Runs on a worker thread. The thread is recorded before "started" is released, so a test that
    // has acquired "started" reads the value of this call. The image bytes are ignored and the
    // result is the same link each time, so whether it gets stored depends on the dialog alone.
    std::optional<QString> decode(const QByteArray&) const override {
        thread = QThread::currentThread();
        started.release();
        (void)release.tryAcquire(1, 5000);
        finished.release();
        return plainLink;
    }
    // Mutable because decode() is const in the interface, yet has to report to the test. The
    // semaphores carry the signals between the two threads.
    mutable std::atomic<QThread*> thread = nullptr;
    mutable QSemaphore started;
    mutable QSemaphore release;
    mutable QSemaphore finished;
};

// A large picture is read on a worker: the dialog answers meanwhile, and a
// cancel or a close drops the result when it finally comes.
TEST_F(AddTotpDialogTest, QrIsReadOffTheInterfaceThreadAndCancelDropsIt) {
    struct Case {
        const char* name;
        // Runs on the interface thread while the decoder is held, which is the moment the user
        // would cancel or close.
        std::function<void(AddTotpDialog*)> whileReading;
        size_t storedAfter;
    };
    const std::vector<Case> cases = {
        {"waited for", [](AddTotpDialog*) {}, 1},
        {"cancelled",
         [](AddTotpDialog* d) {
             ASSERT_TRUE(d->cancelDecodingButton()->isVisible());
             QTest::mouseClick(d->cancelDecodingButton(), Qt::LeftButton);
             EXPECT_FALSE(d->isDecoding());
             EXPECT_TRUE(d->uploadButton()->isEnabled());
         },
         0},
        {"dialog closed", [](AddTotpDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0},
    };
    // One decoder serves all cases. Each case takes exactly one permit from every semaphore it
    // releases, so the next one starts with all of them at zero.
    auto decoder = std::make_shared<HeldQrDecoder>();
    // Has to come before the first dialog is opened and starts a read. The pointer is converted to
    // the interface type that the provider stands for.
    registry->overrideWithValue(qrDecoderProvider, std::shared_ptr<QrDecoder>(decoder));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const TotpEntry& e : stored()) {
            testing::awaitTask(notifier().deleteEntry(e.id));
        }
        QPointer<AddTotpDialog> dialog = open();
        clipboard->image = QByteArray("image bytes");
        // A click and not QCoro::waitFor: waiting for the whole paste here would last until the
        // decoder gave up, and there would be no chance to act in between.
        QTest::mouseClick(dialog->pasteImageButton(), Qt::LeftButton);
        // The click returned while the decoder still holds: the read is elsewhere.
        ASSERT_TRUE(decoder->started.tryAcquire(1, 5000));
        EXPECT_NE(decoder->thread.load(), QThread::currentThread());
        EXPECT_TRUE(dialog->isDecoding());
        c.whileReading(dialog);

        // Let go after the user's action, so that in the cancelled and closed cases the result
        // arrives when nobody wants it any more.
        decoder->release.release();
        ASSERT_TRUE(decoder->finished.tryAcquire(1, 5000));
        if (c.storedAfter > 0) {
            // The worker being done is not enough. The entry is stored after the result has come
            // back to the interface thread, which needs the event loop that qWaitFor turns.
            EXPECT_TRUE(QTest::qWaitFor([&] { return stored().size() == c.storedAfter; }, 5000));
        } else {
            // Let the dropped result arrive and be handled.
            ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
            for (int turn = 0; turn < 5; ++turn) {
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(stored().size(), 0u);
            // The dialog may be gone after Escape. If it is there, a dropped result must have left
            // neither a message nor a busy state.
            if (dialog) {
                EXPECT_FALSE(dialog->isDecoding());
                EXPECT_TRUE(dialog->qrMessage().isEmpty());
            }
        }
        if (dialog) {
            dialog->close();
        }
    }
}

// Screenshots and downloaded codes arrive in Downloads: the image dialog starts there.
TEST_F(AddTotpDialogTest, TheImageDialogOpensInDownloads) {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The folder must exist, or the file dialog could not start in it.
    ASSERT_TRUE(QDir().mkpath(downloads));
    AddTotpDialog* dialog = open();
    QString shown;
    DialogSeam::onNextDialog([&shown](QDialog* d) {
        auto* picker = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(picker, nullptr) << d->metaObject()->className();
        // Safe to write through the reference, as the hook runs inside the waitFor below while the
        // variable is still alive.
        shown = picker->directory().absolutePath();
        d->reject();
    });
    QCoro::waitFor(dialog->uploadImage());
    EXPECT_EQ(shown, QDir(downloads).absolutePath());
}

TEST_F(AddTotpDialogTest, CancellingTheImageDialogChangesNothing) {
    AddTotpDialog* dialog = open();
    // A picture without a code leaves a message behind, which gives the cancelled attempt
    // something it could wrongly clear.
    pickFile(blankImageFile());
    QCoro::waitFor(dialog->uploadImage());
    const QString message = dialog->qrMessage();
    ASSERT_FALSE(message.isEmpty());
    DialogSeam::answerNext(QDialog::Rejected);
    QCoro::waitFor(dialog->uploadImage());
    EXPECT_EQ(dialog->qrMessage(), message);
    // The text alone is not enough: the area must still show the page with the message and not an
    // empty or busy one.
    EXPECT_EQ(dialog->qrArea()->currentWidget(), dialog->qrMessageLabel()->parentWidget());
}

TEST_F(AddTotpDialogTest, ManualEntryValidation) {
    struct Case {
        const char* account;
        const char* secret;
        const char* accountError;
        const char* secretError;
    };
    // The length counts just the letters A-Z and digits 2-7 and is checked before the character
    // set. "JBSW-Y3DP EHPK-3PX" has 18 characters but 15 that count, and in "JBSWY3DPEHPK3PX1" the
    // final 1 does not count either, so both are too short. With 16 that count, the dashes in
    // "JBSW-Y3DP-EHPK-3PXP" become the reason for refusal.
    const Case cases[] = {
        {"", "", "请输入账户", "请输入密钥"},
        {"me", "JBSWY3DPEHPK3PX", "", "密钥长度不足（至少16个字符）"},
        {"me", "JBSW-Y3DP EHPK-3PX", "", "密钥长度不足（至少16个字符）"},
        {"me", "JBSW-Y3DP-EHPK-3PXP", "", "密钥只能包含 A-Z 和 2-7（空格和 = 除外）"},
        {"me", "JBSWY3DPEHPK3PX1", "", "密钥长度不足（至少16个字符）"},
    };
    AddTotpDialog* dialog = open();
    dialog->tabs()->setCurrentIndex(AddTotpDialog::manualTab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secret);
        dialog->accountField()->edit()->setText(QString::fromUtf8(c.account));
        dialog->secretField()->edit()->setText(QString::fromUtf8(c.secret));
        QTest::mouseClick(dialog->manualAddButton(), Qt::LeftButton);
        // Both fields are compared in each case, so an error left over from the case before would
        // show up here.
        EXPECT_EQ(dialog->accountField()->errorText(), QString::fromUtf8(c.accountError));
        EXPECT_EQ(dialog->secretField()->errorText(), QString::fromUtf8(c.secretError));
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_TRUE(stored().empty());
}

TEST_F(AddTotpDialogTest, ManualEntryWithoutIssuerIsNamedByItsAccount) {
    QPointer<AddTotpDialog> dialog = open();
    dialog->tabs()->setCurrentIndex(AddTotpDialog::manualTab);
    QTest::keyClicks(dialog->accountField()->edit(), QStringLiteral("me@example.com"));
    dialog->secretField()->toggleObscured();
    QTest::keyClicks(dialog->secretField()->edit(), QStringLiteral("jbsw y3dp"));
    // Capitals at once, the cursor at the end.
    EXPECT_EQ(dialog->secretField()->text(), QStringLiteral("JBSW Y3DP"));
    // Nine characters including the space. Typing goes on below, so a cursor moved by the change
    // to capitals would put the rest in the wrong place.
    EXPECT_EQ(dialog->secretField()->edit()->cursorPosition(), 9);
    QTest::keyClicks(dialog->secretField()->edit(), QStringLiteral(" ehpk 3pxp"));
    // A trap that should stay unused: if Enter also pressed some other button and opened a dialog,
    // this hook would run and fail the test.
    DialogSeam::onNextDialog([](QDialog* d) {
        ADD_FAILURE() << "Enter opened " << d->metaObject()->className();
        d->reject();
    });
    QTest::keyClick(dialog->secretField()->edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5000));
    // Gives a second dialog time to appear before the hook is counted as still waiting.
    QTest::qWait(50);
    EXPECT_EQ(DialogSeam::pendingHooks(), 1) << "Enter added and opened nothing else";
    // The unused hook would otherwise answer the next dialog opened in this process.
    DialogSeam::clearHooks();
    const std::vector<TotpEntry> entries = stored();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("me@example.com"));
    EXPECT_EQ(entries[0].issuer, QString());
    // The secret is stored in capitals but with its spaces, as typed.
    EXPECT_EQ(entries[0].secret, QStringLiteral("JBSW Y3DP EHPK 3PXP"));
}

TEST_F(AddTotpDialogTest, LinkTab) {
    struct Case {
        QString text;
        QString notice;  // empty: added and closed
        NoticeKind kind;
    };
    // Blanks around a link are ignored and the type may be in capitals, but the scheme has to be
    // in small letters. A link may carry a secret of 8 characters, which manual entry would refuse
    // as too short. The kind is not looked at where the notice is empty.
    const Case cases[] = {
        {QStringLiteral("  \n "), QStringLiteral("请输入 otpauth:// 链接"), NoticeKind::failure},
        {QStringLiteral("OTPAUTH://totp/x?secret=JBSWY3DP"),
         QStringLiteral("无效的链接格式，应以 otpauth:// 开头"), NoticeKind::failure},
        {QStringLiteral("otpauth://totp/x?secret=JBSW-Y3DP"), QStringLiteral("无法解析此链接，请检查格式"),
         NoticeKind::failure},
        {QStringLiteral("otpauth://totp/x?secret=JBSWY3DP&digits=abc"),
         QStringLiteral("无法解析此链接，请检查格式"), NoticeKind::failure},
        {QStringLiteral("otpauth-migration://offline?data=AAAA%%"), QStringLiteral("迁移二维码数据已损坏"),
         NoticeKind::failure},
        {QStringLiteral("\n  otpauth://TOTP/Acme:me?secret=JBSWY3DP  \n"), {}, NoticeKind::info},
        {migrationThreeTotpOneHotp(), {}, NoticeKind::info},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Two cases expect the same text, so the notice of the first would satisfy the wait of the
        // second if it were still there.
        NoticeOverlay::history().clear();
        QPointer<AddTotpDialog> dialog = open();
        dialog->tabs()->setCurrentIndex(AddTotpDialog::linkTab);
        dialog->linkEdit()->setPlainText(c.text);
        QTest::mouseClick(dialog->linkAddButton(), Qt::LeftButton);
        if (c.notice.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 5000));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return noticeShown(c.notice, c.kind); }, 5000));
            ASSERT_FALSE(dialog.isNull());
            EXPECT_TRUE(dialog->isVisible());
            // A refused link must give the button back, so the user can correct the text and try
            // again.
            EXPECT_FALSE(dialog->linkAddButton()->isBusy());
            dialog->close();
        }
    }
    EXPECT_TRUE(noticeShown(QStringLiteral("已导入 3 个验证器，跳过 1 个"), NoticeKind::success));
    // Nothing is deleted between the cases, so the total is one entry from the Acme link and three
    // from the export. The notice checked above is from the export too, the last case, as the
    // history was cleared before it.
    EXPECT_EQ(stored().size(), 4u);
}

// A full disk: whichever way the entry came, the dialog stays open with what
// was given and says why; nothing is stored.
TEST_F(AddTotpDialogTest, AnEntryThatCannotBeStoredKeepsTheDialogOpen) {
    const QString failure = QStringLiteral("Exception: No space left on device");
    // Set before the first attempt and left on, so all three ways of adding run into the same
    // error in one dialog.
    vault.files->failWrites();

    QPointer<AddTotpDialog> dialog = open();
    dialog->tabs()->setCurrentIndex(AddTotpDialog::manualTab);
    QTest::keyClicks(dialog->accountField()->edit(), QStringLiteral("me@example.com"));
    QTest::keyClicks(dialog->secretField()->edit(), QStringLiteral("JBFHX9CSUMMI2IFV"));
    QTest::mouseClick(dialog->manualAddButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return noticeShown(QStringLiteral("添加失败: ") + failure, NoticeKind::failure); }, 5000));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    // The typed values must survive the failure, so the user can try again without entering them a
    // second time.
    EXPECT_EQ(dialog->accountField()->text(), QStringLiteral("me@example.com"));
    EXPECT_EQ(dialog->secretField()->text(), QStringLiteral("JBFHX9CSUMMI2IFV"));
    EXPECT_FALSE(dialog->manualAddButton()->isBusy());

    // The link page reports the failure with the same text, so the first notice has to be removed
    // for the next wait to mean anything.
    NoticeOverlay::history().clear();
    dialog->tabs()->setCurrentIndex(AddTotpDialog::linkTab);
    dialog->linkEdit()->setPlainText(plainLink);
    QTest::mouseClick(dialog->linkAddButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return noticeShown(QStringLiteral("添加失败: ") + failure, NoticeKind::failure); }, 5000));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->linkEdit()->toPlainText(), plainLink);

    dialog->tabs()->setCurrentIndex(AddTotpDialog::qrTab);
    pickFile(qrFile("plain.png", plainLink));
    QCoro::waitFor(dialog->uploadImage());
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    // The QR page reports the same error in its own message area and with another prefix, not
    // through the "添加失败" notice of the other two pages.
    EXPECT_EQ(dialog->qrMessage(), QStringLiteral("二维码解析失败: ") + failure);
    EXPECT_FALSE(dialog->isDecoding());
    EXPECT_TRUE(stored().empty());
}

TEST_F(AddTotpDialogTest, LinkPasteTakesClipboardTextOnly) {
    AddTotpDialog* dialog = open();
    dialog->tabs()->setCurrentIndex(AddTotpDialog::linkTab);
    dialog->linkEdit()->setPlainText(QStringLiteral("typed"));
    QTest::mouseClick(dialog->linkPasteButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->linkEdit()->toPlainText(), QStringLiteral("typed"));  // nothing on the clipboard
    clipboard->plain = QStringLiteral(" otpauth://totp/x?secret=A \n");
    QTest::mouseClick(dialog->linkPasteButton(), Qt::LeftButton);
    // The clipboard text replaces what was typed and is put in exactly as it is, blanks and line
    // break included. They are ignored later, when the link is added.
    EXPECT_EQ(dialog->linkEdit()->toPlainText(), QStringLiteral(" otpauth://totp/x?secret=A \n"));
}

}  // namespace
}  // namespace qm::test
