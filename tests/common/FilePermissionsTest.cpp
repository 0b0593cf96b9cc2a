/*
 * Checks how file modes are narrowed to the owner, for a whole data directory through
 * tightenDataDirectory and for a single path through makeOwnerOnly. The starting modes are set
 * with chmod and the results are read back with lstat, which reports on a link itself and not on
 * its target.
 */
#include "common/FilePermissions.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qm {
namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    // The mask drops the file type and keeps the permission bits along with setuid, setgid and
    // sticky.
    return st.st_mode & 07777;
}

// A failed ASSERT in here leaves only this helper; the calling test goes on.
void create(const QString& path, mode_t mode) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Set explicitly, because the mode of a newly created file depends on the umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(FilePermissions, DataDirectoryAndTheProgramsFilesBecomeOwnerOnly) {
    QTemporaryDir root;
    const QString dir = root.filePath(QStringLiteral("vault"));
    QDir().mkpath(dir + QStringLiteral("/safety_backups"));
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    ::chmod(QFile::encodeName(dir + QStringLiteral("/safety_backups")).constData(), 0775);
    struct Case {
        const char* name;
        mode_t before;
        mode_t after;
    };
    // For the program's files, after is before without the group and other bits: 0644 & 0700 =
    // 0600, and 0444 & 0700 = 0400.
    const Case cases[] = {
        {"passwords.qmbox", 0644, 0600},
        {"totp.qmboxc", 0666, 0600},
        {"passwords.qmbox.damaged-20260329-023000", 0644, 0600},
        {"master_password_change.journal", 0640, 0600},
        {"app_config.yaml", 0644, 0600},
        {"safety_backups/quillmere_safety_20260101_120000.json", 0644, 0600},
        {"already.qmbox", 0600, 0600},
        {"readonly.qmbox", 0444, 0400},           // nothing is added
        {"someone-elses-notes.txt", 0644, 0644},  // not the program's
    };
    for (const Case& c : cases) {
        create(QDir(dir).filePath(QString::fromLatin1(c.name)), c.before);
    }

    filepermissions::tightenDataDirectory(dir);

    EXPECT_EQ(modeOf(dir), mode_t(0700));
    EXPECT_EQ(modeOf(dir + QStringLiteral("/safety_backups")), mode_t(0700));
    for (const Case& c : cases) {
        EXPECT_EQ(modeOf(QDir(dir).filePath(QString::fromLatin1(c.name))), c.after) << c.name;
    }
}

TEST(FilePermissions, MissingPathIsReportedAndLinksAreNotFollowed) {
    QTemporaryDir root;
    EXPECT_FALSE(filepermissions::makeOwnerOnly(root.filePath(QStringLiteral("missing"))));
    const QString target = root.filePath(QStringLiteral("target"));
    create(target, 0644);
    const QString link = root.filePath(QStringLiteral("link.qmbox"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_FALSE(filepermissions::makeOwnerOnly(link));
    // A chmod that followed the link would have changed this mode.
    EXPECT_EQ(modeOf(target), mode_t(0644));
}

}  // namespace
}  // namespace qm
