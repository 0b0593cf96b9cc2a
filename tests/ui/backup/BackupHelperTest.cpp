/*
 * Exercises the export and import of vault backups end to end, with real dialogs and a vault that
 * each test builds afresh. A flow opens its dialogs while awaitTask runs it, so a test first
 * queues its answers with DialogSeam::onNextDialog, in the order in which the dialogs will appear.
 * The flow then leaves its results in the notice history, the downloads folder and the vault's
 * titles, where the test reads them. The queued hooks and the history are static state shared
 * between tests, so the fixture clears them.
 */
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "core/json/JsonText.h"
#include "state/registry/Providers.h"
#include "support/pages/AuthPages.h"
#include "support/pages/BackupPages.h"
#include "ui/backup/BackupHelper.h"
#include "ui/backup/ExportSuccessDialog.h"
#include "ui/backup/ImportConfirmDialog.h"
#include "ui/backup/ProgressDialog.h"
#include "ui/sync/VaultScreenFixture.h"

namespace qm::test {
namespace {

using Json = nlohmann::ordered_json;
using testing::ExportSuccessPage;
using testing::ImportConfirmPage;
using testing::MasterPasswordPage;

// A bare screen that starts the flows, as the sync and settings pages do.
class FlowScreen : public QWidget {
public:
    // Keeps a reference to the registry, not a copy, so the registry must outlive the screen.
    FlowScreen(Registry& registry, QWidget* parent) : QWidget(parent), registry(registry) {}
    Registry& registry;
};

class BackupHelperTest : public ::testing::Test {
protected:
    // Starts each test with an empty history and no queued hooks, since exact notice counts and
    // pendingHooks() are checked later. The two entries, Mail and Bank, are the baseline for the
    // title counts in the tests: 2 when nothing was imported, 3 after one new entry.
    void SetUp() override {
        NoticeOverlay::history().clear();
        DialogSeam::clearHooks();
        vault = std::make_unique<TestVault>(QStringLiteral("master password one"));
        vault->addPassword(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("secret-1"));
        vault->addPassword(QStringLiteral("p2"), QStringLiteral("Bank"), QStringLiteral("secret-2"));
        screen = vault->show<FlowScreen>();
    }
    void TearDown() override {
        // Hooks go first, because one left over from a failed test may still hold references to
        // locals of the test body that has ended.
        DialogSeam::clearHooks();
        vault.reset();
    }

    // Gives bare file names without the folder, which is why the export test compares them with
    // QFileInfo::fileName() and not with the whole path.
    QStringList backupFiles() const {
        return QDir(vault->folders->downloads()).entryList({QStringLiteral("*.json")}, QDir::Files);
    }

    // Runs the export flow and returns the success dialog's path.
    QString exportNow() {
        QString shownPath;
        // Capturing by reference is fine here, as the flow that runs the hook finishes inside this
        // function.
        DialogSeam::onNextDialog([&](QDialog* d) {
            auto* success = qobject_cast<ExportSuccessDialog*>(d);
            // A failed ASSERT leaves the lambda, not the test. With a wrong dialog the returned
            // path therefore stays empty and the test goes on with it.
            ASSERT_NE(success, nullptr);
            shownPath = ExportSuccessPage{success}.pathLabel()->text();
            ExportSuccessPage{success}.okButton()->click();
        });
        testing::awaitTask(BackupHelper::exportBackup(screen, *vault->registry));
        return shownPath;
    }

    // Answers the file dialog with path and the confirmation with confirm.
    void answerImport(const QString& path, std::function<void(ImportConfirmDialog*)> confirm) {
        // Both hooks capture by value because they run after this helper has returned, when the
        // caller awaits the import. Their order matters: the file dialog comes first and the
        // confirmation second.
        DialogSeam::onNextDialog([path](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->windowTitle(), QStringLiteral("选择 Quillmere 备份文件"));
            files->selectFile(path);
            d->accept();  // through QDialog: QFileDialog hides it
        });
        DialogSeam::onNextDialog([confirm](QDialog* d) {
            auto* dialog = qobject_cast<ImportConfirmDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            // The dialog loads the file's details after it opens. Waiting up to 5 seconds for that
            // lets confirm see the final rows, error text and button state and not those of the
            // loading phase.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoading(); }, 5000));
            confirm(dialog);
        });
    }

    // Being static and of the right signature, it can be handed to answerImport directly as the
    // confirm callback.
    static void confirmImport(ImportConfirmDialog* dialog) {
        ImportConfirmPage{dialog}.confirmButton()->click();
    }

    // A backup file sealed with this vault's key holding the given vault document.
    QString writeBackup(const Json& payload, const QString& name) {
        // Serialised once, so that the encrypted data and the checksum are made from the same
        // bytes. The checksum covers the plain text, not the sealed data.
        const QByteArray bytes = jsontext::compact(payload);
        Json document = Json::object();
        document["version"] = "1.0";
        document["format"] = BackupService::formatName;
        document["encrypted"] = true;
        // The vault's own salt goes with data sealed by its own key, so the import cases that use
        // such a file queue no answer for a password dialog. The value is dereferenced unchecked
        // and must be in the store.
        document["salt"] =
            testing::awaitTask(vault->store->read(QStringLiteral("master_salt")))->toStdString();
        document["kdf"] = {{"name", BackupService::kdfName},
                           {"iterations", BackupService::kdfIterations},
                           {"keyLength", BackupService::kdfKeyLength}};
        document["data"] = EncryptionService::encrypt(QString::fromUtf8(bytes), vault->key()).toJson();
        document["checksum"] = BackupService::calculateChecksum(bytes).toStdString();
        document["exportedAt"] = "2026-01-20T10:00:00.000";
        const QString path = vault->root.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, since ASSERT needs a function that returns void. The file is
        // closed by its destructor on return, which flushes the document before the import reads
        // it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(jsontext::compact(document));
        return path;
    }

    // Builds a complete entry that the import accepts, in contrast to the broken ones written by
    // hand in the payloads. The password is sealed with this vault's key; for id "n1" its plain
    // text is "pw-n1".
    Json entryJson(const QString& id, const QString& title) {
        PasswordEntry entry;
        entry.id = id;
        entry.title = title;
        entry.groupId = QStringLiteral("default");
        entry.encryptedPassword = EncryptionService::encrypt(QStringLiteral("pw-") + id, vault->key());
        entry.createdAt = Timestamp::now();
        entry.updatedAt = entry.createdAt;
        return entry.toJson();
    }

    std::unique_ptr<TestVault> vault;
    // Not owned by the fixture: one test deletes the screen in the middle of a flow, and the
    // pointer must not be used after that.
    FlowScreen* screen = nullptr;
};

TEST_F(BackupHelperTest, ExportWritesOneFileAndShowsItsSelectablePath) {
    const QString path = exportNow();
    ASSERT_EQ(backupFiles().size(), 1);
    EXPECT_EQ(QFileInfo(path).fileName(), backupFiles().constFirst());
    EXPECT_TRUE(QFile::exists(path));
    // A successful export reports through its dialog alone, without a notice.
    EXPECT_TRUE(NoticeOverlay::history().isEmpty());
    EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());  // the progress dialog went too
}

TEST_F(BackupHelperTest, SuccessDialogClosesWithEnterAndOffersThePathForCopying) {
    // Built directly with a made-up path, as the dialog only has to display the text; no file
    // needs to exist.
    ExportSuccessDialog dialog(QStringLiteral("/tmp/quillmere_backup_x.json"));
    dialog.show();
    EXPECT_TRUE(ExportSuccessPage{&dialog}.pathLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(ExportSuccessPage{&dialog}.pathLabel()->textInteractionFlags() &
                Qt::TextSelectableByKeyboard);
    // A screen reader hears the caption as the name and the path itself as the value.
    QAccessibleInterface* path =
        QAccessible::queryAccessibleInterface(ExportSuccessPage{&dialog}.pathLabel());
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(QAccessible::Name), QStringLiteral("备份文件路径"));
    EXPECT_EQ(path->text(QAccessible::Value), QStringLiteral("/tmp/quillmere_backup_x.json"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(BackupHelperTest, LockedVaultShowsOnlyTheUnlockHint) {
    // No answers are queued, because a locked vault stops both flows before their first dialog.
    // One export and one import give the two notices expected below.
    vault->auth->lock();
    testing::awaitTask(BackupHelper::exportBackup(screen, *vault->registry));
    testing::awaitTask(BackupHelper::importBackup(screen, *vault->registry));
    ASSERT_EQ(NoticeOverlay::history().size(), 2);
    for (const auto& notice : NoticeOverlay::history()) {
        EXPECT_EQ(notice.text, QStringLiteral("请先解锁 Quillmere"));
        EXPECT_EQ(notice.kind, NoticeKind::info);
        EXPECT_EQ(notice.durationMs, 4000);
    }
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_EQ(DialogSeam::pendingHooks(), 0);
}

TEST_F(BackupHelperTest, ImportOfOwnBackupAsksNoPasswordShowsFourRowsAndReloadsTheLists) {
    const QString path = exportNow();
    // Deleted after the export, so the file still holds both entries while the vault holds one.
    // The import then has something visible to bring back.
    testing::awaitTask(vault->storage->deletePasswordEntry(QStringLiteral("p1")));
    // The list is loaded before the import and not reloaded by the test, so growing from 1 to 2
    // entries has to come from the import flow itself.
    auto entries = vault->registry->read(passwordEntriesProvider);
    testing::awaitTask(entries->loadEntries());
    ASSERT_EQ(entries->state().data().size(), 1u);

    QStringList rows;
    answerImport(path, [&](ImportConfirmDialog* dialog) {
        rows = dialog->rowTexts();
        EXPECT_TRUE(ImportConfirmPage{dialog}.confirmButton()->isEnabled());
        confirmImport(dialog);
    });
    testing::awaitTask(BackupHelper::importBackup(screen, *vault->registry));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], QStringLiteral("版本: 1.0"));
    EXPECT_EQ(rows[1], QStringLiteral("加密状态: 已加密"));
    // The time and the size differ from run to run, so just their fixed beginnings are compared.
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("导出时间: 20"))) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].startsWith(QStringLiteral("文件大小: "))) << rows[3].toStdString();
    ASSERT_EQ(NoticeOverlay::history().size(), 1);
    // The count is 2 although p1 alone was missing: the entry that was still in the vault is
    // counted as imported too.
    EXPECT_EQ(NoticeOverlay::history()[0].text, QStringLiteral("导入成功: 2 个密码、0 个分组、0 个 TOTP"));
    EXPECT_EQ(NoticeOverlay::history()[0].kind, NoticeKind::success);
    EXPECT_EQ(entries->state().data().size(), 2u);  // the list shows them without a restart
    EXPECT_EQ(DialogSeam::pendingHooks(), 0);
}

TEST_F(BackupHelperTest, FileThatIsNotJsonCannotBeConfirmed) {
    const QString path = vault->root.filePath(QStringLiteral("notes.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a backup");
    // Closed here so that the text is on disk before the flow reads it.
    file.close();
    QString error;
    answerImport(path, [&](ImportConfirmDialog* dialog) {
        error = dialog->errorText();
        EXPECT_FALSE(ImportConfirmPage{dialog}.confirmButton()->isEnabled());
        EXPECT_TRUE(dialog->rowTexts().isEmpty());
        // The confirm button is disabled, so cancelling is what ends the dialog and lets the
        // awaited flow finish.
        ImportConfirmPage{dialog}.cancelButton()->click();
    });
    testing::awaitTask(BackupHelper::importBackup(screen, *vault->registry));
    EXPECT_EQ(error, QStringLiteral("无法读取备份文件信息"));
    EXPECT_TRUE(NoticeOverlay::history().isEmpty());
    EXPECT_EQ(vault->titles().size(), 2);
}

TEST_F(BackupHelperTest, ImportOutcomesAndTheirColours) {
    // titlesAfter is a running total, because the cases share one vault and run in order. It
    // starts at 2, the partial import adds "New" to make 3, and the other two add nothing, so it
    // stays 3. Reordering the cases changes these numbers.
    struct Case {
        const char* name;
        Json payload;
        QString notice;
        NoticeKind kind;
        int titlesAfter;
    };
    // One good entry, one with nothing but an id, and a string where a group belongs: 1 imported
    // and 2 failed, one password and one group. A mixed outcome gives a hint, not a failure.
    Json partial = {{"version", "1.0"},
                    {"exportedAt", "2026-01-20T10:00:00.000"},
                    {"passwords", Json::array({entryJson("n1", "New"), Json{{"id", "broken"}}})},
                    {"groups", Json::array({"not a group"})},
                    {"totpEntries", Json::array()}};
    // With 0 imported and 1 failed, the same kind of count is reported as a failure.
    Json nothing = {{"version", "1.0"},
                    {"exportedAt", "2026-01-20T10:00:00.000"},
                    {"passwords", Json::array({Json{{"id", "broken"}}})},
                    {"groups", Json::array()},
                    {"totpEntries", Json::array()}};
    // The unsupported version is inside the sealed payload; writeBackup still puts "1.0" on the
    // outer document. The confirmation can therefore be accepted, and the refusal comes from the
    // import itself.
    Json badVersion = {{"version", "9.9"}, {"passwords", Json::array()}};
    const QList<Case> cases = {
        {"partial", partial,
         QStringLiteral(
             "部分导入: 已导入 1 个密码、0 个分组、0 个 TOTP；失败 2 项（密码 1、分组 1、TOTP 0）"),
         NoticeKind::hint, 3},
        {"nothing", nothing,
         QStringLiteral(
             "导入失败: 已导入 0 个密码、0 个分组、0 个 TOTP；失败 1 项（密码 1、分组 0、TOTP 0）"),
         NoticeKind::failure, 3},
        {"unsupported version", badVersion, QStringLiteral("导入失败: FormatException: 不支持的备份数据版本"),
         NoticeKind::failure, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeOverlay::history().clear();
        answerImport(writeBackup(c.payload, QStringLiteral("case%1.json").arg(n++)), confirmImport);
        testing::awaitTask(BackupHelper::importBackup(screen, *vault->registry));
        ASSERT_EQ(NoticeOverlay::history().size(), 1);
        EXPECT_EQ(NoticeOverlay::history()[0].text, c.notice);
        EXPECT_EQ(NoticeOverlay::history()[0].kind, c.kind);
        EXPECT_EQ(vault->titles().size(), c.titlesAfter);  // what was saved stays saved
        EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());
    }
}

TEST_F(BackupHelperTest, BackupOfAnotherInstallationAsksForItsPasswordAndCancelEndsSilently) {
    // A second vault with its own password, so its backup cannot be opened with the key of the
    // fixture's vault.
    TestVault elsewhere(QStringLiteral("their master password"));
    elsewhere.addPassword(QStringLiteral("x1"), QStringLiteral("Theirs"), QStringLiteral("their-secret"));
    auto* theirScreen = elsewhere.show<FlowScreen>();
    QString path;
    DialogSeam::onNextDialog([&](QDialog* d) {
        path = ExportSuccessPage{d}.pathLabel()->text();
        d->accept();
    });
    testing::awaitTask(BackupHelper::exportBackup(theirScreen, *elsewhere.registry));
    ASSERT_FALSE(path.isEmpty());

    answerImport(path, confirmImport);
    // The third dialog of the flow, after the file dialog and the confirmation. Cancelling it
    // counts as the user's choice, so no notice is expected, not even a failure.
    DialogSeam::onNextDialog([](QDialog* d) { MasterPasswordPage{d}.cancelButton()->click(); });
    testing::awaitTask(BackupHelper::importBackup(screen, *vault->registry));
    EXPECT_TRUE(NoticeOverlay::history().isEmpty());
    EXPECT_EQ(vault->titles().size(), 2);

    // A hook answers one dialog and is then used up, so the second round queues its three answers
    // again. The same file must still be importable after the cancelled attempt.
    answerImport(path, confirmImport);
    DialogSeam::onNextDialog([](QDialog* d) { answerPassword(d, QStringLiteral("their master password")); });
    testing::awaitTask(BackupHelper::importBackup(screen, *vault->registry));
    ASSERT_EQ(NoticeOverlay::history().size(), 1);
    EXPECT_EQ(NoticeOverlay::history()[0].kind, NoticeKind::success);
    EXPECT_TRUE(vault->titles().contains(QStringLiteral("Theirs")));
}

TEST_F(BackupHelperTest, CancellingTheFileOrTheConfirmationChangesNothing) {
    const QString path = exportNow();
    struct Case {
        const char* name;
        // Answers in the order of the dialogs. Cancelling the file dialog needs one; the other
        // cases need two, as they get as far as the confirmation.
        QList<DialogSeam::Hook> answers;
    };
    const QList<Case> cases = {
        {"file dialog", {[](QDialog* d) { d->reject(); }}},
        {"confirmation cancel",
         {[path](QDialog* d) {
              qobject_cast<QFileDialog*>(d)->selectFile(path);
              d->accept();
          },
          [](QDialog* d) { ImportConfirmPage{d}.cancelButton()->click(); }}},
        {"confirmation close icon",
         {[path](QDialog* d) {
              qobject_cast<QFileDialog*>(d)->selectFile(path);
              d->accept();
          },
          [](QDialog* d) { ImportConfirmPage{d}.closeButton()->click(); }}},
        {"confirmation escape",
         {[path](QDialog* d) {
              qobject_cast<QFileDialog*>(d)->selectFile(path);
              d->accept();
          },
          [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }}},
    };
    // Makes an unwanted import visible: the file still holds "Mail", so if a cancelled flow
    // imported anyway, the title would return beside "Bank".
    testing::awaitTask(vault->storage->deletePasswordEntry(QStringLiteral("p1")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& answer : c.answers) {
            DialogSeam::onNextDialog(answer);
        }
        testing::awaitTask(BackupHelper::importBackup(screen, *vault->registry));
        // Zero proves that each expected dialog was really shown; a flow that ended too early
        // would leave a hook behind.
        EXPECT_EQ(DialogSeam::pendingHooks(), 0);
        EXPECT_TRUE(NoticeOverlay::history().isEmpty());
        EXPECT_EQ(vault->titles(), QStringList{"Bank"});
    }
}

TEST_F(BackupHelperTest, ScreenClosedAtTheConfirmationImportsNothingAndSaysNothing) {
    const QString path = exportNow();
    testing::awaitTask(vault->storage->deletePasswordEntry(QStringLiteral("p1")));
    QPointer<FlowScreen> guard(screen);
    // The screen is destroyed while the confirmation is up, and the import is then confirmed all
    // the same. The flow has to notice that its screen is gone and stop without importing or
    // showing a notice. The QPointer turns null on deletion, which is checked below.
    answerImport(path, [guard](ImportConfirmDialog* dialog) {
        delete guard.data();
        ImportConfirmPage{dialog}.confirmButton()->click();
    });
    testing::awaitTask(BackupHelper::importBackup(screen, *vault->registry));
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(NoticeOverlay::history().isEmpty());
    EXPECT_EQ(vault->titles(), QStringList{"Bank"});
}

TEST_F(BackupHelperTest, ProgressDialogIgnoresEscapeAndClosing) {
    ProgressDialog dialog(QStringLiteral("正在导入备份..."));
    dialog.show();
    // Neither Escape nor close() may hide the dialog while work is running; finish() is the way to
    // end it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    dialog.finish();
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace qm::test
