/*
 * Runs backup export and import against real files in temporary directories and checks the outcome
 * the user is shown. Each flow takes its services from the vault's registry, so a test can compare
 * the returned status, notice and path with what is in storage, in the lists and on disk. Imports
 * cover a backup of the same vault, one from another vault that needs its password, and files that
 * cannot be read. Exports cover refusals: existing files, targets inside the data directory and a
 * locked vault, where the tests also check that nothing was left behind.
 */
#include "state/backup/BackupFlows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "state/FlowPrompts.h"
#include "state/FlowTestSupport.h"

namespace qm {
namespace {

using testing::awaitTask;
using testing::typing;
using testing::UnlockedVault;
using Tone = FlowNotice::Tone;

// The vault is declared before the flows because they are constructed from its registry.
struct BackupFlowsTest : ::testing::Test {
    UnlockedVault vault;
    BackupFlows flows{vault.registry};

    // Reads the state behind the lists, not storage, so it shows whether an import refreshed them.
    std::vector<PasswordEntry> listedEntries() {
        return vault.registry.read(passwordEntriesProvider)->state().data();
    }
};

// A backup made by another installation: its own salt, so only its password opens it.
QString foreignBackup(const QString& secret, const QString& folder) {
    // This vault has the same master password text as the fixture's but went through its own
    // setup. It is gone when the function returns, while the backup stays in the caller's folder.
    UnlockedVault other;
    other.addEntry(QStringLiteral("foreign-1"), QStringLiteral("Foreign"), secret);
    BackupFlows otherFlows(other.registry);
    const FlowOutcome exported = awaitTask(otherFlows.exportBackup(folder));
    // An ASSERT would not compile here, since gtest's fatal checks need a function that returns
    // void.
    EXPECT_TRUE(exported.done());
    return exported.path;
}

TEST_F(BackupFlowsTest, OwnExportImportsWithoutAskingAndRefreshesTheLists) {
    vault.addEntry(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("mail-secret"));
    QTemporaryDir target;
    const FlowOutcome exported = awaitTask(flows.exportBackup(target.path()));
    ASSERT_TRUE(exported.done());
    EXPECT_EQ(QFileInfo(exported.path).absolutePath(), QFileInfo(target.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo::exists(exported.path));
    EXPECT_EQ(exported.notice->tone, Tone::success);
    EXPECT_EQ(exported.notice->text, QStringLiteral("备份导出成功！"));

    // The prompt notes each password it offers, so a list that stays empty proves it was not
    // asked.
    testing::Offered offered = std::make_shared<QStringList>();
    const FlowOutcome imported = awaitTask(flows.importFile(exported.path, typing({"x"}, offered)));
    ASSERT_TRUE(imported.done()) << imported.notice->text.toStdString();
    EXPECT_TRUE(offered->isEmpty());
    EXPECT_EQ(imported.notice->tone, Tone::success);
    EXPECT_EQ(imported.notice->text, imported.imported->displayText());
    EXPECT_TRUE(imported.notice->text.startsWith(QStringLiteral("导入成功")));
    // The imported entry has the id of the one already stored, and the list still holds one item,
    // not two.
    ASSERT_EQ(listedEntries().size(), 1u);
    EXPECT_EQ(vault.secretOf(listedEntries()[0]), QStringLiteral("mail-secret"));
}

TEST_F(BackupFlowsTest, ForeignBackupAsksUntilItsPasswordOpensIt) {
    QTemporaryDir target;
    const QString path = foreignBackup(QStringLiteral("far-secret"), target.path());
    testing::Offered offered = std::make_shared<QStringList>();
    const FlowOutcome outcome =
        awaitTask(flows.importFile(path, typing({"wrong", UnlockedVault::masterPassword}, offered)));
    ASSERT_TRUE(outcome.done()) << outcome.notice->text.toStdString();
    EXPECT_EQ(*offered, QStringList({"wrong", UnlockedVault::masterPassword}));
    ASSERT_EQ(listedEntries().size(), 1u);
    // Sealed again under this vault's key on the way in.
    EXPECT_EQ(vault.secretOf(listedEntries()[0]), QStringLiteral("far-secret"));
}

TEST_F(BackupFlowsTest, GivingUpThePromptEndsQuietlyWithNothingMerged) {
    QTemporaryDir target;
    const QString path = foreignBackup(QStringLiteral("s"), target.path());
    // Two ways of giving up: a prompt that runs out of passwords after two wrong ones, and an
    // empty prompt that cannot ask at all. Both end as cancelled, without a notice, and not as
    // failed.
    for (const PasswordPrompt& prompt : {typing({"wrong", "also wrong"}), PasswordPrompt()}) {
        const FlowOutcome outcome = awaitTask(flows.importFile(path, prompt));
        EXPECT_EQ(outcome.status, FlowOutcome::Status::cancelled);
        EXPECT_FALSE(outcome.notice.has_value());
    }
    // Asks storage itself, since a list that was merely not refreshed would also look empty.
    EXPECT_TRUE(awaitTask(vault.storage->getPasswordEntries()).empty());
}

TEST_F(BackupFlowsTest, FailuresReadAsTheirNotices) {
    QTemporaryDir files;
    const QString notJson = files.filePath(QStringLiteral("notes.json"));
    QFile file(notJson);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Valid JSON, but an array where an object is needed, so it is the shape that is refused and
    // not the syntax.
    file.write("[1, 2]");
    file.close();

    struct Case {
        QString path;
        QString prefix;
    };
    // Only the start of each notice is compared, which leaves the wording after it free.
    const QList<Case> cases = {
        {notJson, QStringLiteral("导入失败: FormatException: 备份文件不是有效的 JSON 对象")},
        {files.filePath(QStringLiteral("missing.json")),
         QStringLiteral("导入失败: Exception: Cannot open file")},
    };
    for (const Case& c : cases) {
        const FlowOutcome outcome = awaitTask(flows.importFile(c.path, {}));
        EXPECT_EQ(outcome.status, FlowOutcome::Status::failed);
        EXPECT_EQ(outcome.notice->tone, Tone::failure);
        EXPECT_TRUE(outcome.notice->text.startsWith(c.prefix)) << outcome.notice->text.toStdString();
    }

    // The parent directories do not exist, and the export fails instead of creating them.
    const FlowOutcome unwritable =
        awaitTask(flows.exportBackup(files.filePath(QStringLiteral("no/such/dir/x.json"))));
    EXPECT_EQ(unwritable.status, FlowOutcome::Status::failed);
    EXPECT_TRUE(unwritable.notice->text.startsWith(QStringLiteral("导出失败: ")))
        << unwritable.notice->text.toStdString();
}

TEST_F(BackupFlowsTest, AnExistingFileIsReplacedOnlyWhenAskedTo) {
    QTemporaryDir target;
    const QString existing = target.filePath(QStringLiteral("mine.json"));
    const QString dangling = target.filePath(QStringLiteral("dangling.json"));
    const QString pointedAt = target.filePath(QStringLiteral("elsewhere.json"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    // QFileInfo::exists follows links and reports false for one whose target is missing, so that
    // check alone would take this path as free.
    ASSERT_TRUE(QFile::link(pointedAt, dangling));
    for (const QString& path : {existing, dangling}) {
        const FlowOutcome refused = awaitTask(flows.exportBackup(path));
        EXPECT_EQ(refused.status, FlowOutcome::Status::failed);
        EXPECT_EQ(refused.notice->text, QStringLiteral("导出失败: Exception: 文件已存在，未覆盖: ") + path);
    }
    EXPECT_TRUE(QDir(vault.root.filePath(QStringLiteral("backups"))).isEmpty());  // refused before writing
    // A file here would mean that the export had written through the link.
    EXPECT_FALSE(QFileInfo::exists(pointedAt));
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    kept.close();

    // The second argument allows replacing, and the same path that was refused above now succeeds.
    const FlowOutcome replaced = awaitTask(flows.exportBackup(existing, true));
    ASSERT_TRUE(replaced.done()) << replaced.notice->text.toStdString();
    // The file was closed above, so opening it again by name reads the new content. The leading
    // brace shows that a JSON object has taken the place of the old text.
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().startsWith("{"));
    // Masking with the two read flags has to leave nothing: neither the group nor others may read
    // the backup, even though it replaced a file created with default permissions.
    EXPECT_EQ(kept.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(BackupFlowsTest, NothingIsEverWrittenInsideTheDataDirectory) {
    vault.addEntry(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("mail-secret"));
    const QString data = vault.storage->dataDirectory();
    const QString box = QDir(data).filePath(QStringLiteral("passwords.qmbox"));
    const QString link = vault.root.filePath(QStringLiteral("into-vault"));
    // Gives the data directory a second name outside itself, so comparing path text alone would
    // not recognise it.
    ASSERT_TRUE(QFile::link(data, link));
    QFile boxFile(box);
    ASSERT_TRUE(boxFile.open(QIODevice::ReadOnly));
    // Keeps the exact bytes of the box, to show later that no refused export touched them.
    const QByteArray before = boxFile.readAll();
    boxFile.close();
    // Four routes into the same directory: the box itself, the directory, the box through the
    // link, and a new file whose path climbs out of backups with two dots and resolves to
    // vault/new.json.
    for (const QString& target : {box, data, link + QStringLiteral("/passwords.qmbox"),
                                  vault.root.filePath(QStringLiteral("backups/../vault/new.json"))}) {
        // Replacing is allowed here, so the refusal cannot come from the check for existing files;
        // permission to replace does not lift this rule.
        const FlowOutcome refused = awaitTask(flows.exportBackup(target, true));
        EXPECT_EQ(refused.status, FlowOutcome::Status::failed) << target.toStdString();
        EXPECT_TRUE(
            refused.notice->text.startsWith(QStringLiteral("导出失败: Exception: 不能把备份写入数据目录: ")))
            << refused.notice->text.toStdString();
    }
    ASSERT_TRUE(boxFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(boxFile.readAll(), before);
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("new.json"))));
    EXPECT_TRUE(QDir(vault.root.filePath(QStringLiteral("backups"))).isEmpty());
    EXPECT_EQ(awaitTask(vault.storage->getPasswordEntries()).size(), 1u);
}

// The window's export goes to the backups folder only: not when that folder is the data directory.
TEST(BackupFlowsExport, ABackupsFolderInsideTheDataDirectoryIsRefused) {
    UnlockedVault vault;
    const QString data = vault.storage->dataDirectory();
    // Replaces the folders set by the vault's constructor, so the default export target becomes
    // the data directory.
    vault.registry.overrideWithValue(foldersProvider,
                                     std::shared_ptr<Folders>(std::make_shared<testing::TempFolders>(data)));
    // Names only: comparing the listing before and after shows that no file was added or removed.
    const QStringList before = QDir(data).entryList(QDir::Files);
    BackupFlows flows(vault.registry);
    // With no target given, the export goes to the backups folder, so the rule has to hold for the
    // configured folder as well as for a path the caller names.
    const FlowOutcome refused = awaitTask(flows.exportBackup());
    EXPECT_EQ(refused.status, FlowOutcome::Status::failed);
    EXPECT_EQ(refused.notice->text, QStringLiteral("导出失败: Exception: 不能把备份写入数据目录: ") + data);
    EXPECT_EQ(QDir(data).entryList(QDir::Files), before);
}

TEST_F(BackupFlowsTest, LockedVaultIsToldPlainlyAndNothingIsWritten) {
    // Locking comes after the fixture has opened its storage, so both flows meet a vault that is
    // set up but has no key to offer.
    vault.auth->lock();
    const FlowOutcome exported = awaitTask(flows.exportBackup());
    // The path does not exist, yet the notice below asks for unlocking and says nothing about the
    // file: the lock is reported ahead of a file that cannot be opened.
    const FlowOutcome imported = awaitTask(flows.importFile(QStringLiteral("/nonexistent.json"), {}));
    for (const FlowOutcome& outcome : {exported, imported}) {
        EXPECT_EQ(outcome.status, FlowOutcome::Status::failed);
        // A locked vault has the status failed but a plain tone, unlike the failure tone of an
        // unreadable file.
        EXPECT_EQ(outcome.notice->tone, Tone::plain);
        EXPECT_EQ(outcome.notice->text, QStringLiteral("请先解锁 Quillmere"));
    }
    EXPECT_TRUE(QDir(vault.root.filePath(QStringLiteral("backups"))).isEmpty());
}

}  // namespace
}  // namespace qm
