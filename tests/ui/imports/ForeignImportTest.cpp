/*
 * Takes exports of other password apps through the import on the sync page, and one export back
 * out, and checks what is shown, stored and reported. A test writes a file into the vault's folder
 * and starts the import from its settings row; a hook answers the file dialog, and the file leads
 * to a preview, a question about its format or a refusal. Only confirming the preview may change
 * the vault. Each test starts from one stored password, Mail, so a count of one means that nothing
 * was added.
 */
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "state/registry/Providers.h"
#include "support/AccessibleChecks.h"
#include "support/Pages.h"
#include "support/pages/AuthPages.h"
#include "support/pages/ImportsPages.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/backup/BackupHelper.h"
#include "ui/imports/ForeignFormatDialog.h"
#include "ui/imports/ForeignImportPreviewDialog.h"
#include "ui/imports/ForeignImportPreviewModel.h"
#include "ui/sync/SyncScreen.h"
#include "ui/sync/VaultScreenFixture.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/SettingsCard.h"

namespace qm::test {
namespace {

using testing::ForeignFormatPage;
using testing::ForeignImportPreviewPage;
using testing::MasterPasswordPage;

// A KeePassXC export: a duplicate of the stored "Mail", an item in a group
// with a comma and a line break in its fields, and one with a TOTP column.
const QByteArray keepassExport =
    "\xEF\xBB\xBF\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
    "\"Last Modified\",\"Created\"\r\n"
    "\"Root\",\"Mail\",\"user-p1\",\"secret-1\",\"\",\"\",\"\",\"0\",\"2024-03-01T10:00:00Z\","
    "\"2024-01-01T10:00:00Z\"\r\n"
    "\"Root/Email\",\"Work mail\",\"ann@example.com\",\"s3cret, with comma\",\"https://mail.example.com\","
    "\"line one\nline two\",\"\",\"0\",\"2024-03-01T10:00:00Z\",\"2024-01-01T10:00:00Z\"\r\n"
    "\"Root\",\"Forum\",\"bob\",\"forum-pw\",\"https://forum.example.com\",\"\","
    "\"otpauth://totp/Forum:bob?secret=JBFHX9CSUMMI2IFV&issuer=Forum\",\"0\",\"2024-03-01T10:00:00Z\","
    "\"2024-01-01T10:00:00Z\"\r\n";

// Owns a vault with one password and shows the sync page on it. The vault is made anew for each
// test; screen is a plain pointer got from it and isn't used after the reset in TearDown().
class ForeignImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both are static and outlive a test, so a notice or hook left by an earlier one could
        // otherwise answer for this one.
        NoticeOverlay::history().clear();
        DialogSeam::clearHooks();
        vault = std::make_unique<TestVault>(QStringLiteral("master password one"));
        vault->addPassword(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("secret-1"));
        screen = vault->show<SyncScreen>();
        // row() is null until the page has built its rows, and startImport() uses the result
        // without checking it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->errorText().isEmpty() && row() != nullptr; }, 5000));
    }
    void TearDown() override {
        DialogSeam::clearHooks();
        vault.reset();
    }

    // Finds a row by its accessible name and looks again on each call, so no pointer is kept
    // across a rebuild of the page. Null if there is none.
    SettingsRow* row(const QString& name = QStringLiteral("从其他应用导入")) const {
        for (SettingsRow* r : screen->findChildren<SettingsRow*>()) {
            if (r->accessibleName() == name) {
                return r;
            }
        }
        return nullptr;
    }

    // The file is closed on return, so the import reads the complete content. A name used before
    // is overwritten.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = vault->root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Starts the import from the sync page by keyboard and answers the file
    // dialog with path.
    void startImport(const QString& path) {
        // The hook has to be in place before the key press that brings up the file dialog.
        DialogSeam::onNextDialog([path](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(files, nullptr);
            EXPECT_EQ(files->windowTitle(), QStringLiteral("选择其他应用的导出文件"));
            files->selectFile(path);
            d->accept();  // through QDialog: QFileDialog hides it
        });
        row()->setFocus();
        QTest::keyClick(row(), Qt::Key_Return);
    }

    // Joins a row's cells with a bar: kind, title and group, with — where the item has no group,
    // as in 网站|Forum|—.
    static QStringList rowsOf(const ForeignImportPreviewDialog& dialog) {
        QStringList rows;
        const QAbstractItemModel* model = ForeignImportPreviewPage{&dialog}.table()->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) {
                cells << model->index(r, c).data().toString();
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Keys go where a person's would: the modal dialog on top is the active window.
    static void pressKey(QDialog* dialog, Qt::Key key) {
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QWidget* target = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, key);
    }

    // The safety backups written before imports.
    QStringList safetyBackups() const {
        // A folder that doesn't exist yet gives an empty list, so this also works before the first
        // import.
        const QString folder = BackupHelper::makeBackupService(*vault->registry)->safetyBackupDirectory();
        return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
    }

    // Read from storage and not from the providers, so a test sees what was really saved.
    std::vector<PasswordEntry> stored() { return testing::awaitTask(vault->storage->getPasswordEntries()); }
    std::vector<TotpEntry> storedTotp() { return testing::awaitTask(vault->storage->getTotpEntries()); }

    std::unique_ptr<TestVault> vault;
    SyncScreen* screen = nullptr;
};

TEST_F(ForeignImportTest, PreviewListsWhatWouldBeAddedAndStoresNothingUntilEnterConfirms) {
    startImport(writeFile(QStringLiteral("keepass.csv"), keepassExport));
    auto* dialog = waitForDialog<ForeignImportPreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    // Mail is a duplicate and drops out, while Forum gives two rows, a login and the code from its
    // TOTP column. That makes three rows from three items in the file.
    EXPECT_EQ(rowsOf(*dialog),
              (QStringList{QStringLiteral("网站|Work mail|Email"), QStringLiteral("网站|Forum|—"),
                           QStringLiteral("验证器|Forum:bob|—")}));
    EXPECT_EQ(ForeignImportPreviewPage{dialog}.summaryLabel()->text(),
              QStringLiteral("将新增 2 个密码、1 个验证器，跳过 1 个重复、0 个不支持，失败 0 个"));
    EXPECT_EQ(ForeignImportPreviewPage{dialog}.failureList(), nullptr);
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_TRUE(storedTotp().empty());
    EXPECT_TRUE(safetyBackups().isEmpty());

    pressKey(dialog, Qt::Key_Return);
    // Storage is read only after this notice, since the import may still be writing before it.
    ASSERT_TRUE(waitForNotice(
        QStringLiteral("导入完成：新增 2 个密码、1 个验证器，跳过 1 个重复、0 个不支持，失败 0 个"),
        NoticeKind::success));

    std::optional<PasswordEntry> work;
    for (const PasswordEntry& entry : stored()) {
        if (entry.title == QStringLiteral("Work mail")) {
            work = entry;
        }
    }
    ASSERT_TRUE(work.has_value());
    // The vault as it was before is kept aside.
    EXPECT_EQ(safetyBackups().size(), 1);
    // The comma and the line break were inside quotes in the file, so they must come through as
    // part of the field and not split it.
    EXPECT_EQ(EncryptionService::decrypt(work->encryptedPassword, vault->key()),
              QStringLiteral("s3cret, with comma"));
    EXPECT_EQ(work->notes.value_or(QString()), QStringLiteral("line one\nline two"));
    ASSERT_EQ(storedTotp().size(), 1u);
    EXPECT_EQ(storedTotp().front().issuer, QStringLiteral("Forum"));

    // The lists the screens show follow without a restart.
    const auto* entries = vault->registry->read(passwordEntriesProvider)->state().dataOrNull();
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries->size(), 3u);
    const auto* groups = vault->registry->read(passwordGroupsProvider)->state().dataOrNull();
    ASSERT_NE(groups, nullptr);
    // The file says Root/Email; the root part is dropped and a group named Email is made.
    EXPECT_TRUE(std::any_of(groups->begin(), groups->end(),
                            [](const PasswordGroup& g) { return g.name == QStringLiteral("Email"); }));
    EXPECT_EQ(work->groupId, std::find_if(groups->begin(), groups->end(), [](const PasswordGroup& g) {
                                 return g.name == QStringLiteral("Email");
                             })->id);
}

TEST_F(ForeignImportTest, EveryWayOutOfThePreviewStoresNothing) {
    const QString path = writeFile(QStringLiteral("keepass.csv"), keepassExport);
    // Each way out gets the same file and vault, so a way that stored something would also spoil
    // the rounds after it.
    const std::vector<std::pair<const char*, std::function<void(ForeignImportPreviewDialog*)>>> ways = {
        {"Escape", [](ForeignImportPreviewDialog* d) { pressKey(d, Qt::Key_Escape); }},
        {"取消", [](ForeignImportPreviewDialog* d) { ForeignImportPreviewPage{d}.cancelButton()->click(); }},
        {"close button", [](ForeignImportPreviewDialog* d) { d->findChild<QToolButton*>()->click(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        startImport(path);
        auto* dialog = waitForDialog<ForeignImportPreviewDialog>();
        ASSERT_NE(dialog, nullptr);
        leave(dialog);
        ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::visibleDialogs().isEmpty(); }, 3000));
        // Nothing signals that a store did not happen, so this gives a late one a moment to show
        // up.
        QTest::qWait(50);
        EXPECT_EQ(stored().size(), 1u);
        EXPECT_TRUE(storedTotp().empty());
        EXPECT_TRUE(notices().isEmpty());
        EXPECT_TRUE(safetyBackups().isEmpty());
    }
}

TEST_F(ForeignImportTest, FilesThatCannotBeImportedAreRefusedBeforeAnyPreview) {
    // Each file is marked as encrypted in its own manner: the first by a flag, the second by a
    // filled slot list and a db that is text where a plain export has an object. Both must end in
    // the same notice.
    const struct {
        const char* name;
        QByteArray bytes;
        QString notice;
    } cases[] = {
        {"bitwarden-encrypted.json",
         R"({"encrypted":true,"passwordProtected":true,"salt":"c2FsdA==","data":"2.abc|def|ghi"})",
         QStringLiteral("导入失败: 这是加密的导出文件，请在原应用中导出未加密的文件后再导入")},
        {"aegis-encrypted.json",
         R"({"version":1,"header":{"slots":[{"type":1}],"params":{"nonce":"00"}},"db":"c2VhbGVk"})",
         QStringLiteral("导入失败: 这是加密的导出文件，请在原应用中导出未加密的文件后再导入")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases expect the same text, so without this the first notice would satisfy the
        // second wait.
        NoticeOverlay::history().clear();
        startImport(writeFile(QString::fromLatin1(c.name), c.bytes));
        ASSERT_TRUE(waitForNotice(c.notice, NoticeKind::failure, 5000));
        EXPECT_EQ(waitForDialog<ForeignImportPreviewDialog>(100), nullptr);
        EXPECT_EQ(stored().size(), 1u);
    }
}

// A file whose format is not recognised can be read as the format the person
// names; cancelling that choice says the file was not recognised.
TEST_F(ForeignImportTest, AnUnrecognisedFileIsReadAsTheChosenFormat) {
    // An Aegis export another tool wrote without its header.
    const QString path = writeFile(QStringLiteral("codes.json"), R"({"db":{"version":2,"entries":[
        {"type":"totp","uuid":"u1","name":"ann","issuer":"Shop",
         "info":{"secret":"JBFHX9CSUMMI2IFV","algo":"SHA1","digits":6,"period":30}}]}})");
    startImport(path);
    auto* choice = waitForDialog<ForeignFormatDialog>();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(ForeignFormatPage{choice}.formatBox()->accessibleName(), QStringLiteral("文件格式"));
    // Since nothing is known about the file, the choice offers each format in
    // foreignFormat::all(); the export test expects just two.
    EXPECT_EQ(ForeignFormatPage{choice}.formatBox()->count(), int(foreignFormat::all().size()));
    // Picked by the value stored with the entry, so the order and wording of the list don't
    // matter.
    ForeignFormatPage{choice}.formatBox()->setCurrentIndex(
        ForeignFormatPage{choice}.formatBox()->findData(int(ForeignFormat::aegisJson)));
    pressKey(choice, Qt::Key_Return);
    auto* dialog = waitForDialog<ForeignImportPreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    // The title is issuer and name joined by a colon; no group in the file gives —.
    EXPECT_EQ(rowsOf(*dialog), QStringList{QStringLiteral("验证器|Shop:ann|—")});
    ForeignImportPreviewPage{dialog}.cancelButton()->click();
    QTest::qWait(50);
    EXPECT_TRUE(storedTotp().empty());

    NoticeOverlay::history().clear();
    startImport(writeFile(QStringLiteral("notes.txt"), "just some notes\nnothing to import\n"));
    choice = waitForDialog<ForeignFormatDialog>();
    ASSERT_NE(choice, nullptr);
    pressKey(choice, Qt::Key_Escape);
    EXPECT_TRUE(waitForNotice(QStringLiteral("导入失败: 无法识别的导入文件格式"), NoticeKind::failure, 5000));
    EXPECT_EQ(waitForDialog<ForeignImportPreviewDialog>(100), nullptr);
}

// The way out in the window: the master password every time, the warning
// with the format, then a new owner-only file that the importer reads back.
TEST_F(ForeignImportTest, ExportToOtherAppAsksThePasswordWarnsAndWritesANewFile) {
    const QString path = vault->root.filePath(QStringLiteral("out.json"));
    // Queues answers for the three dialogs in the order they come up, password, format and file,
    // then starts the export by key. Each hook casts its dialog first, so a changed order fails
    // there. The whole set is queued on each call because the password is asked for again the
    // second time.
    auto exportTo = [&](const QString& typed) {
        DialogSeam::onNextDialog([typed](QDialog* d) {
            auto* proof = qobject_cast<MasterPasswordDialog*>(d);
            ASSERT_NE(proof, nullptr);
            EXPECT_EQ(proof->windowTitle(), QStringLiteral("导出到其他应用"));
            MasterPasswordPage{proof}.field()->edit()->setText(typed);
            MasterPasswordPage{proof}.confirmButton()->click();
        });
        DialogSeam::onNextDialog([](QDialog* d) {
            auto* choice = qobject_cast<ForeignFormatDialog*>(d);
            ASSERT_NE(choice, nullptr);
            EXPECT_TRUE(ForeignFormatPage{choice}.formatBox()->accessibleDescription().contains(
                QStringLiteral("未加密")));
            EXPECT_EQ(ForeignFormatPage{choice}.formatBox()->count(), 2);
            ForeignFormatPage{choice}.formatBox()->setCurrentIndex(
                ForeignFormatPage{choice}.formatBox()->findData(int(ForeignFormat::bitwardenJson)));
            ForeignFormatPage{choice}.continueButton()->click();
        });
        DialogSeam::onNextDialog([path](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(files, nullptr);
            EXPECT_TRUE(files->selectedFiles().value(0).endsWith(QStringLiteral("/quillmere-export.json")));
            // Typed as a person would: the name field has the focus, and
            // selectFile leaves a focused name field alone.
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            d->accept();
        });
        row(QStringLiteral("导出到其他应用"))->setFocus();
        QTest::keyClick(row(QStringLiteral("导出到其他应用")), Qt::Key_Return);
    };
    ASSERT_NE(row(QStringLiteral("导出到其他应用")), nullptr);
    exportTo(QStringLiteral("master password one"));
    // On failure the last notice is printed, which tells a refused export from one that never ran.
    ASSERT_TRUE(waitForNotice(QStringLiteral("已导出（未加密）: ") + QFileInfo(path).absoluteFilePath(),
                              NoticeKind::success, 10000))
        << (NoticeOverlay::history().isEmpty() ? std::string("no notice")
                                               : NoticeOverlay::history().last().text.toStdString());
    // Takes the owner's read and write bits away and expects nothing to be left. A file at
    // rw-r--r-- would leave read for group and others and fail.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Reading the file back with the importer shows that the exported item survives the trip with
    // its secret.
    const ForeignExport read = readForeignExport(bytes);
    ASSERT_EQ(read.passwords.size(), 1u);
    EXPECT_EQ(read.passwords[0].title, QStringLiteral("Mail"));
    EXPECT_EQ(read.passwords[0].secret, QStringLiteral("secret-1"));

    NoticeOverlay::history().clear();
    // The same path again, now taken: the export has to refuse it even after the password and
    // format were given.
    exportTo(QStringLiteral("master password one"));
    EXPECT_TRUE(waitForNotice(QStringLiteral("导出失败: Exception: 文件已存在，未覆盖: ") + path,
                              NoticeKind::failure, 10000));
    written.seek(0);
    EXPECT_EQ(written.readAll(), bytes) << "never over another file";
    DialogSeam::clearHooks();
}

TEST_F(ForeignImportTest, UnreadableEntriesAreListedAndTheSummaryTurnsOrange) {
    // One link for each outcome: a valid one, one whose secret isn't base32, and a counter-based
    // one. They end up in the preview, among the failures and among the unsupported items in turn.
    const QByteArray links =
        "otpauth://totp/GitHub:ann?secret=JBFHX9CSUMMI2IFV&issuer=GitHub\n"
        "otpauth://totp/Broken:ann?secret=not*base32!&issuer=Broken\n"
        "otpauth://hotp/Counter:ann?secret=JBFHX9CSUMMI2IFV&counter=1\n";
    startImport(writeFile(QStringLiteral("links.txt"), links));
    auto* dialog = waitForDialog<ForeignImportPreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rowsOf(*dialog), QStringList{QStringLiteral("验证器|GitHub:ann|—")});
    ASSERT_NE(ForeignImportPreviewPage{dialog}.failureList(), nullptr);
    // Lines are numbered from 1 as in the file, and failed and unsupported entries are told apart
    // because the summary counts them apart.
    EXPECT_EQ(
        ForeignImportPreviewPage{dialog}.failureList()->toPlainText(),
        QStringLiteral("失败：第 2 行：不是有效的验证器链接\n不支持：第 3 行：计数器验证器（HOTP）不支持"));
    // The message names the line only; even a broken secret must not be shown.
    EXPECT_FALSE(
        ForeignImportPreviewPage{dialog}.failureList()->toPlainText().contains(QStringLiteral("not*base32")));
    // Bad entries don't block the good one: it is stored, and the notice is a hint and not a
    // success because something was left behind.
    ForeignImportPreviewPage{dialog}.confirmButton()->click();
    EXPECT_TRUE(waitForNotice(
        QStringLiteral("导入完成：新增 0 个密码、1 个验证器，跳过 0 个重复、1 个不支持，失败 1 个"),
        NoticeKind::hint));
    EXPECT_EQ(storedTotp().size(), 1u);
}

TEST_F(ForeignImportTest, APreviewWithNothingNewCannotBeConfirmed) {
    // Same title, user name and password as the stored Mail, so the one row is skipped and the
    // preview stays empty.
    const QByteArray onlyDuplicate =
        "name,url,username,password,note\n"
        "Mail,,user-p1,secret-1,\n";
    startImport(writeFile(QStringLiteral("chrome.csv"), onlyDuplicate));
    auto* dialog = waitForDialog<ForeignImportPreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ForeignImportPreviewPage{dialog}.table()->model()->rowCount(), 0);
    EXPECT_FALSE(ForeignImportPreviewPage{dialog}.confirmButton()->isEnabled());
    // Return must not store anything while the button is disabled; the wait gives a late store
    // time to show.
    pressKey(dialog, Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(stored().size(), 1u);
    pressKey(dialog, Qt::Key_Escape);
}

TEST_F(ForeignImportTest, ThePreviewIsNamedForScreenReadersAndReachableByTab) {
    startImport(writeFile(QStringLiteral("keepass.csv"), keepassExport));
    auto* dialog = waitForDialog<ForeignImportPreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(unnamedControls(dialog), QStringList());
    // Every row reads out its kind, title and group.
    const QStringList cells = itemTexts(ForeignImportPreviewPage{dialog}.table());
    EXPECT_TRUE(cells.contains(QStringLiteral("Work mail")));
    EXPECT_TRUE(cells.contains(QStringLiteral("Email")));

    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QList<QWidget*> reached;
    QWidget* start = QApplication::focusWidget();
    ASSERT_EQ(start, ForeignImportPreviewPage{dialog}.table());
    // Six steps are enough to pass both buttons; the order in which they come isn't checked.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    EXPECT_TRUE(reached.contains(ForeignImportPreviewPage{dialog}.cancelButton()));
    EXPECT_TRUE(reached.contains(ForeignImportPreviewPage{dialog}.confirmButton()));
    pressKey(dialog, Qt::Key_Escape);
}

}  // namespace
}  // namespace qm::test
