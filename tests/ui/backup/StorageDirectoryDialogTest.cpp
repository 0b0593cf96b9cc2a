/*
 * Moves a vault's data directory through the dialog and checks the result on disk. After a move or
 * a refusal, the directory the storage service works in and the one saved in the settings must
 * agree, and the vault must still list its entries. Tests open the dialog with open() and submit a
 * path with change(), which returns once the dialog is no longer busy. In these tests
 * vault->dataDirectory() stands for the starting folder, even after a move, while
 * vault->storage->dataDirectory() follows the move.
 */
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include "boxstore/BoxFileSystem.h"
#include "support/Pages.h"
#include "support/pages/BackupPages.h"
#include "ui/backup/StorageDirectoryDialog.h"
#include "ui/sync/VaultScreenFixture.h"
#include "ui/widgets/BusyButton.h"

namespace qm::test {
namespace {

using testing::StorageDirectoryPage;

class StorageDirectoryDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        NoticeOverlay::history().clear();
        vault = std::make_unique<TestVault>(QStringLiteral("master password one"));
        vault->addPassword(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("secret-1"));
        vault->window->show();
    }

    // Reads what the settings remember, as opposed to where the storage service currently works.
    // The settings must have been loaded, since the pointer is not checked.
    QString savedDirectory() const {
        return vault->registry->read(settingsProvider)->settingsOrNull()->dataDirectory;
    }

    // The dialog has the vault's window as parent but belongs to the returned pointer. Test locals
    // are destroyed before the fixture's vault, and a deleted widget leaves its parent's child
    // list, so it is not deleted twice.
    std::unique_ptr<StorageDirectoryDialog> open() {
        auto dialog = std::make_unique<StorageDirectoryDialog>(*vault->registry, vault->dataDirectory(),
                                                               vault->window.get());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }

    void change(StorageDirectoryDialog* dialog, const QString& path) {
        StorageDirectoryPage{dialog}.directoryField()->edit()->setText(path);
        QTest::mouseClick(StorageDirectoryPage{dialog}.changeButton(), Qt::LeftButton);
        // The move runs asynchronously, so the event loop is kept going for up to 10 seconds until
        // it ends. A timeout fails the test but returns from this helper alone; the caller
        // continues.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !StorageDirectoryPage{dialog}.isBusy(); }, 10000));
    }

    std::unique_ptr<TestVault> vault;
};

TEST_F(StorageDirectoryDialogTest, MoveCopiesTheVaultRemembersTheDirectoryAndKeepsTheOldFiles) {
    auto dialog = open();
    EXPECT_EQ(StorageDirectoryPage{dialog.get()}.currentLabel()->text(), vault->dataDirectory());
    EXPECT_EQ(StorageDirectoryPage{dialog.get()}.directoryField()->text(), vault->dataDirectory());
    // Two levels that the test does not create, so the move has to make both of them.
    const QString target = vault->root.filePath(QStringLiteral("elsewhere/vault"));
    // Surrounding spaces are not part of the path.
    change(dialog.get(), QStringLiteral("  ") + target + QStringLiteral(" "));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(waitForNotice(QStringLiteral("存储目录已更改，数据已迁移"), NoticeKind::info));
    EXPECT_EQ(vault->storage->dataDirectory(), target);
    EXPECT_EQ(savedDirectory(), target);
    EXPECT_EQ(vault->titles(), QStringList{"Mail"});
    // The move copies: the box file in the old folder stays where it was.
    EXPECT_TRUE(QFile::exists(vault->dataDirectory() + QStringLiteral("/passwords.qmbox")));
    // The file used to try whether the target is writable must not be left behind.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/") + StorageService::writeProbeFileName()));
}

// The moved folder carries the password's proof and the program reads it
// there: neither the old folder nor the credential store is needed after.
TEST_F(StorageDirectoryDialogTest, TheMovedFolderOpensWithItsPasswordAlone) {
    const QString password = QStringLiteral("master password one");
    vault->auth->setVaultFolder(vault->dataDirectory(), true);
    ASSERT_TRUE(testing::awaitTask(vault->auth->verifyMasterPassword(password)));  // writes the folder's copy
    ASSERT_TRUE(QFile::exists(vault->dataDirectory() + QStringLiteral("/vault_credentials.json")));
    const QString target = vault->root.filePath(QStringLiteral("elsewhere"));
    auto dialog = open();
    change(dialog.get(), target);
    ASSERT_EQ(vault->storage->dataDirectory(), target);

    // Takes away the other places the proof could come from, the old folder's copy and the two
    // stored values. What remains is the copy in the moved folder.
    ASSERT_TRUE(QFile::remove(vault->dataDirectory() + QStringLiteral("/vault_credentials.json")));
    testing::awaitTask(vault->store->remove(QStringLiteral("master_salt")));
    testing::awaitTask(vault->store->remove(QStringLiteral("password_verifier")));
    vault->auth->lock();
    EXPECT_TRUE(testing::awaitTask(vault->auth->verifyMasterPassword(password)));
    // Shows that the success above came from a real check and not from accepting whatever is
    // typed.
    EXPECT_FALSE(testing::awaitTask(vault->auth->verifyMasterPassword(QStringLiteral("wrong password"))));
}

TEST_F(StorageDirectoryDialogTest, EmptyFieldMovesToTheDefaultDirectory) {
    auto dialog = open();
    change(dialog.get(), QString());
    // An empty field is resolved before it is saved: the settings hold this full path, not an
    // empty string.
    const QString expected = vault->folders->documents() + QStringLiteral("/quill_mere_data");
    EXPECT_TRUE(waitForNotice(QStringLiteral("存储目录已更改为默认位置"), NoticeKind::info));
    EXPECT_EQ(vault->storage->dataDirectory(), expected);
    EXPECT_EQ(savedDirectory(), expected);
    EXPECT_EQ(vault->titles(), QStringList{"Mail"});
}

TEST_F(StorageDirectoryDialogTest, RefusedTargetsChangeNothing) {
    // Below a regular file nothing can be created, even for root.
    const QString file = vault->root.filePath(QStringLiteral("plain-file"));
    QFile blocker(file);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A directory that holds another vault.
    const QString occupied = vault->root.filePath(QStringLiteral("occupied"));
    {
        // A group alone, with no password, is enough to make the folder count as an existing
        // vault. The service is closed before the move looks at its files.
        StorageService another({}, BoxFileSystem::standard(), QString());
        testing::awaitTask(another.init(occupied));
        PasswordGroup group;
        group.id = QStringLiteral("g");
        group.name = QStringLiteral("Theirs");
        testing::awaitTask(another.saveGroup(group));
        testing::awaitTask(another.close());
    }
    struct Case {
        QString target;
        QString notice;
    };
    const QList<Case> cases = {
        {file + QStringLiteral("/vault"),
         QStringLiteral("更改失败: Exception: Cannot create directory \"%1/vault\"").arg(file)},
        {occupied, QStringLiteral("更改失败: Exception: 目标目录中已有密码库")},
    };
    // The baseline is read from the settings, not assumed to equal the starting folder, since the
    // check is that a refusal leaves the setting untouched.
    const QString saved = savedDirectory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        // The history outlives a case, and exactly one notice is expected for each.
        NoticeOverlay::history().clear();
        auto dialog = open();
        change(dialog.get(), c.target);
        ASSERT_EQ(NoticeOverlay::history().size(), 1);
        EXPECT_EQ(NoticeOverlay::history()[0].text, c.notice);
        EXPECT_EQ(NoticeOverlay::history()[0].kind, NoticeKind::failure);
        // After a refusal the dialog stays open with its button enabled, so that another path can
        // be tried.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(StorageDirectoryPage{dialog.get()}.changeButton()->isEnabled());
        EXPECT_EQ(vault->storage->dataDirectory(), vault->dataDirectory());
        EXPECT_EQ(savedDirectory(), saved);
        EXPECT_EQ(vault->titles(), QStringList{"Mail"});  // still open and working
    }
}

TEST_F(StorageDirectoryDialogTest, MovingBackOntoTheOldCopyAsksFirst) {
    const QString home = vault->dataDirectory();
    const QString elsewhere = vault->root.filePath(QStringLiteral("elsewhere"));
    auto dialog = open();
    change(dialog.get(), elsewhere);
    ASSERT_EQ(vault->storage->dataDirectory(), elsewhere);
    // Added after the move, so it exists in the new folder and not in the old copy. If moving back
    // merely reopened the old copy, the titles would be "Mail" alone; finding "Bank" too proves
    // that the copy was replaced.
    vault->addPassword(QStringLiteral("p2"), QStringLiteral("Bank"), QStringLiteral("secret-2"));

    // The answer given to the confirmation and the directory expected afterwards. Rejected has to
    // run first, because accepting moves the vault home and leaves nothing to refuse.
    struct Case {
        int answer;
        QString directory;
    };
    // "取消" keeps everything where it is; "替换" moves back over the old copy.
    for (const Case& c : {Case{QDialog::Rejected, elsewhere}, Case{QDialog::Accepted, home}}) {
        NoticeOverlay::history().clear();
        // Queued before change(), since the confirmation appears while that call is waiting.
        DialogSeam::answerNext(c.answer);
        dialog = open();
        change(dialog.get(), home);
        EXPECT_EQ(DialogSeam::pendingHooks(), 0) << "no confirmation was asked";
        EXPECT_EQ(vault->storage->dataDirectory(), c.directory);
        EXPECT_EQ(savedDirectory(), c.directory);
        EXPECT_EQ(vault->titles(), (QStringList{"Mail", "Bank"}));
    }
    EXPECT_TRUE(waitForNotice(QStringLiteral("存储目录已更改，数据已迁移"), NoticeKind::info));
}

TEST_F(StorageDirectoryDialogTest, ADirectoryThatCannotBeRememberedIsNotMovedTo) {
    // Makes saving the new directory fail. The storage must then still work in the old folder, or
    // it would disagree with the directory the settings remember.
    vault->store->failWriteOf(QStringLiteral("data_directory"), QStringLiteral("The keyring is locked"));
    const QString saved = savedDirectory();
    auto dialog = open();
    change(dialog.get(), vault->root.filePath(QStringLiteral("elsewhere")));
    ASSERT_EQ(NoticeOverlay::history().size(), 1);
    EXPECT_TRUE(NoticeOverlay::history()[0].text.startsWith(QStringLiteral("更改失败: ")));
    EXPECT_TRUE(NoticeOverlay::history()[0].text.contains(QStringLiteral("The keyring is locked")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(vault->storage->dataDirectory(), vault->dataDirectory());
    EXPECT_EQ(savedDirectory(), saved);
    EXPECT_EQ(vault->titles(), QStringList{"Mail"});
}

TEST_F(StorageDirectoryDialogTest, EscapeAndTheCloseButtonLeaveWithoutChanges) {
    auto dialog = open();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    // Opened again because Escape has already closed the first dialog; each way out is tried on a
    // fresh one.
    dialog = open();
    QTest::mouseClick(StorageDirectoryPage{dialog.get()}.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(vault->storage->dataDirectory(), vault->dataDirectory());
    EXPECT_TRUE(NoticeOverlay::history().isEmpty());
}

}  // namespace
}  // namespace qm::test
