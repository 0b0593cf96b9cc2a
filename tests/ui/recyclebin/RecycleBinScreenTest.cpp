/*
 * Checks the way of a deleted item through the recycle bin: listing, restoring, purging, emptying,
 * undoing a deletion from its notice, and going back to an older password version. Items are
 * stored directly, then deleted through the notifiers, and openBin() shows the result in a window
 * separate from the passwords page. Both pages work on the same registry and storage, so a restore
 * can be checked on screen and in the vault. Dialog answers are queued with DialogSeam before the
 * action that opens the dialog, and results that arrive later are polled with a timeout.
 */
#include "ui/recyclebin/RecycleBinScreen.h"

#include <QAccessible>
#include <QPushButton>
#include <QTreeView>

#include "core/storage/RecycleBin.h"
#include "state/recyclebin/RecycleBinNotifier.h"
#include "state/totp/TotpEntriesNotifier.h"
#include "support/pages/RecycleBinPages.h"
#include "tests/ui/passwords/PasswordsTestSupport.h"
#include "ui/passwords/PasswordForm.h"
#include "ui/passwords/PasswordHistoryPanel.h"
#include "ui/recyclebin/RecycleBinModel.h"

#include <QListWidget>

namespace qm::test {
namespace {
using testing::noticeActionOf;
using testing::RecycleBinPage;

// Adds a second window for the bin to the passwords fixture. bin and page stay empty until
// openBin() has run, and bin is owned by binWindow.
struct RecycleBinScreenTest : PasswordsPageFixture {
    RecycleBinScreen* bin = nullptr;
    RecycleBinPage page{nullptr};
    std::unique_ptr<QWidget> binWindow;

    // The bin page was built on *registry, which the base TearDown() destroys, so its window has
    // to go first.
    void TearDown() override {
        binWindow.reset();
        PasswordsPageFixture::TearDown();
    }

    void openBin() {
        binWindow = std::make_unique<QWidget>();
        binWindow->resize(900, 600);
        auto* layout = new QVBoxLayout(binWindow.get());
        bin = new RecycleBinScreen(*registry, binWindow.get());
        layout->addWidget(bin);
        // The page helper is rebuilt around the new screen; the one made with the null pointer
        // cannot be used for lookups.
        page = RecycleBinPage{bin};
        binWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(binWindow.get()));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return registry->read(recycleBinProvider)->state().hasData(); }, 5000));
    }

    // Loads first because save() bypasses the notifier, which may not know the entry yet. Deleting
    // through the notifier follows the route of the app's state layer instead of touching storage
    // directly.
    void deleteToBin(const QString& id) {
        auto entries = registry->read(passwordEntriesProvider);
        testing::awaitTask(entries->loadEntries());
        testing::awaitTask(entries->deleteEntry(id));
    }
};

TEST_F(RecycleBinScreenTest, KeyboardRestoresPurgesAndEmpties) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    save(entry(QStringLiteral("b"), QStringLiteral("GitLab"), QStringLiteral("fox")));
    save(entry(QStringLiteral("c"), QStringLiteral("Codeberg"), QStringLiteral("me")));
    TotpEntry totp;
    totp.id = QStringLiteral("t1");
    totp.issuer = QStringLiteral("Example");
    totp.account = QStringLiteral("me@example.org");
    totp.secret = QStringLiteral("JBFHX9CSUMMI2IFV");
    totp.createdAt = totp.updatedAt = Timestamp::now();
    testing::awaitTask(storage->saveTotpEntry(totp));
    // The order of deletion decides the rows checked below. With the authenticator entry deleted
    // last, the bin lists Example, Codeberg, GitLab, GitHub.
    for (const char* id : {"a", "b", "c"}) {
        deleteToBin(QString::fromLatin1(id));
    }
    auto totpEntries = registry->read(totpEntriesProvider);
    testing::awaitTask(totpEntries->loadEntries());
    testing::awaitTask(totpEntries->deleteEntry(QStringLiteral("t1")));

    openBin();
    ASSERT_EQ(page.model()->rowCount(), 4);
    EXPECT_EQ(page.view()->accessibleName(), QStringLiteral("回收站"));
    for (QPushButton* button : {page.restoreButton(), page.purgeButton(), page.emptyButton()}) {
        EXPECT_FALSE(button->accessibleName().isEmpty());
    }
    EXPECT_EQ(page.emptyButton()->accessibleName(), QStringLiteral("清空回收站"));
    // Newest deletion first: the authenticator entry, then Codeberg.
    EXPECT_EQ(page.model()->index(0, RecycleBinModel::kindColumn).data().toString(),
              QStringLiteral("验证器"));
    EXPECT_EQ(page.model()->index(0, RecycleBinModel::nameColumn).data().toString(),
              QStringLiteral("Example"));

    page.view()->setFocus();
    // Starting on row 0, Down moves to row 1, which is Codeberg, and Return restores it. Three
    // rows remain, with Example still on top.
    page.view()->setCurrentIndex(page.model()->index(0, 0));
    QTest::keyClick(page.view(), Qt::Key_Down);
    QTest::keyClick(page.view(), Qt::Key_Return);
    ASSERT_TRUE(noticeShown(QStringLiteral("已恢复: Codeberg")));
    EXPECT_TRUE(storage->getPasswordEntry(QStringLiteral("c")).has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.model()->rowCount() == 3; }, 3000));
    // The passwords list shows it again.
    const auto& listed = registry->read(passwordEntriesProvider)->state();
    ASSERT_TRUE(listed.hasData());
    // The count is 1 because GitHub and GitLab are still in the bin.
    EXPECT_EQ(listed.data().size(), 1u);

    // Delete: for good, after a confirmation.
    page.view()->setCurrentIndex(page.model()->index(0, 0));
    // The answer is queued before the key press, since the confirmation opens in response to it.
    DialogSeam::answerNext(QDialog::Rejected);
    QTest::keyClick(page.view(), Qt::Key_Delete);
    // Waiting for the hook to be used up proves that the dialog did appear and was rejected.
    // Without it, the row count of 3 would hold simply because nothing had happened yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return DialogSeam::pendingHooks() == 0; }, 3000));
    QCoreApplication::processEvents();
    EXPECT_EQ(page.model()->rowCount(), 3);
    // The same key on the same row, now confirmed, removes Example and leaves GitLab and GitHub.
    DialogSeam::answerNext(QDialog::Accepted);
    QTest::keyClick(page.view(), Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.model()->rowCount() == 2; }, 3000));
    EXPECT_FALSE(storage->getTotpEntry(QStringLiteral("t1")).has_value());

    // Emptying asks for confirmation as well. It clears the last two rows, after which the
    // placeholder shows and the restore and empty buttons are disabled.
    DialogSeam::answerNext(QDialog::Accepted);
    QTest::mouseClick(page.emptyButton(), Qt::LeftButton);
    ASSERT_TRUE(noticeShown(QStringLiteral("回收站已清空")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.emptyState()->isVisible(); }, 3000));
    EXPECT_TRUE(storage->recycleBin().items().empty());
    EXPECT_FALSE(page.restoreButton()->isEnabled());
    EXPECT_FALSE(page.emptyButton()->isEnabled());
}

TEST_F(RecycleBinScreenTest, AFailedRestoreSaysWhyAndKeepsTheRow) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    deleteToBin(QStringLiteral("a"));
    openBin();
    ASSERT_EQ(page.model()->rowCount(), 1);
    // Writes start failing only now, because saving the entry and moving it to the bin had to
    // succeed first.
    files->failWrites();
    page.view()->setCurrentIndex(page.model()->index(0, 0));
    // Calling the coroutine directly and waiting for its end, instead of pressing a key, ensures
    // that the whole attempt runs while writes fail. Allowing them again any earlier could let the
    // restore succeed.
    QCoro::waitFor(bin->restoreCurrent());
    files->allowWrites();
    EXPECT_TRUE(noticeShown(QStringLiteral("错误: Exception: No space left on device")));
    // A failed restore must leave the item in one place: still in the bin and not in the vault.
    EXPECT_EQ(page.model()->rowCount(), 1);
    EXPECT_FALSE(storage->getPasswordEntry(QStringLiteral("a")).has_value());
}

// Deleting from the page says so with "撤销", which puts the item back.
TEST_F(RecycleBinScreenTest, UndoOnTheDeletionNoticeRestoresAtOnce) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    // This test uses the passwords page, not the bin page, because the undo action sits on the
    // notice shown after a deletion there.
    open();
    const PasswordEntry stored = screen->model()->entryAt(0);
    DialogSeam::answerNext(QDialog::Accepted);
    QCoro::waitFor(screen->deleteEntry(stored));
    ASSERT_TRUE(noticeShown(QStringLiteral("已删除: GitHub")));
    // Confirms that the entry really left the vault, so that finding it again after the undo means
    // something.
    EXPECT_FALSE(storage->getPasswordEntry(QStringLiteral("a")).has_value());
    // The overlay is looked up by window, so it has to be the window that holds the passwords
    // page.
    NoticeOverlay* overlay = NoticeOverlay::forWindow(window.get());
    ASSERT_TRUE(noticeActionOf(overlay)->isVisible());
    EXPECT_EQ(noticeActionOf(overlay)->accessibleName(), QStringLiteral("撤销"));
    // By keyboard: the action is a button in the window's focus chain.
    EXPECT_TRUE(noticeActionOf(overlay)->focusPolicy() & Qt::TabFocus);
    // Space presses a focused button, so this runs the undo without the mouse.
    noticeActionOf(overlay)->setFocus();
    QTest::keyClick(noticeActionOf(overlay), Qt::Key_Space);
    ASSERT_TRUE(noticeShown(QStringLiteral("已撤销删除")));
    EXPECT_TRUE(storage->getPasswordEntry(QStringLiteral("a")).has_value());
    // The vault, the visible list and the bin are checked separately: the entry is back in the
    // first two and gone from the third.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 1; }, 3000));
    EXPECT_TRUE(storage->recycleBin().items().empty());
}

// The edit panel's "历史记录": the old secret behind the same gate, then
// "恢复此版本" makes it current and keeps the current one.
TEST_F(RecycleBinScreenTest, HistoryInTheEditPanelRevealsAndRestoresAVersion) {
    // The first version holds "secret-a", which entry() derives from the id. The copy keeps the id
    // and changes the password to "newer", so updating it turns "secret-a" into the one past
    // version.
    PasswordEntry first = entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo"));
    save(first);
    PasswordEntry second = first;
    second.encryptedPassword = EncryptionService::encrypt(QStringLiteral("newer"), *auth->masterKey());
    auto entries = registry->read(passwordEntriesProvider);
    testing::awaitTask(entries->updateEntry(second));
    // The page opens after the update, so row 0 already carries the newer password when it is
    // passed to the edit panel.
    open();
    QCoro::waitFor(screen->openForEdit(screen->model()->entryAt(0)));
    ASSERT_NE(screen->form(), nullptr);
    PasswordHistoryPanel* history = screen->form()->historyPanel();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->list()->count(), 1);
    EXPECT_TRUE(history->list()->item(0)->text().endsWith(QStringLiteral("修改了密码")))
        << history->list()->item(0)->text().toStdString();
    EXPECT_EQ(history->list()->accessibleName(), QStringLiteral("历史记录"));
    EXPECT_EQ(history->revealButton()->accessibleName(), QStringLiteral("显示密码"));

    history->list()->setFocus();
    history->revealButton()->setFocus();
    // No password dialog is answered here, because SetUp() has just marked the master password as
    // verified.
    QTest::keyClick(history->revealButton(), Qt::Key_Space);
    NoticeOverlay* overlay = NoticeOverlay::forWindow(window.get());
    // The old password appears as a notice. The current text is polled because revealing may
    // finish after the key press returns.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return overlay->currentText() == QStringLiteral("密码: secret-a"); }, 3000));
    QTest::mouseClick(history->copyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboard->writes.empty(); }, 3000));
    EXPECT_EQ(clipboard->writes.back().text, QStringLiteral("secret-a"));
    // An old password must be copied through setSecretText(), just like a current one.
    EXPECT_TRUE(clipboard->writes.back().secret);

    history->restoreButton()->setFocus();
    QTest::keyClick(history->restoreButton(), Qt::Key_Space);
    ASSERT_TRUE(noticeShown(QStringLiteral("已恢复此版本")));
    // Restoring closes the edit panel, so the form and history pointers should not be used from
    // here on.
    EXPECT_FALSE(screen->pageState().isPanelOpen());
    // Decrypting the stored entry shows that the vault itself went from "newer" back to
    // "secret-a", not just the display.
    EXPECT_EQ(EncryptionService::decrypt(storage->getPasswordEntry(QStringLiteral("a"))->encryptedPassword,
                                         *auth->masterKey()),
              QStringLiteral("secret-a"));
    // There was one version before the restore, and the replaced "newer" adds the second.
    // Restoring therefore does not take the chosen version out of the history.
    EXPECT_EQ(storage->itemHistory().versions(QStringLiteral("a")).size(), 2u);
}

}  // namespace
}  // namespace qm::test
