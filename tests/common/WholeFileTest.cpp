/*
 * Checks that wholefile::write stores a file completely or not at all. It returns an empty
 * optional on success and the reason as text on failure, and its last argument decides whether a
 * file already there is replaced or makes the write fail. A full disk is imitated by a size limit
 * on the whole process, which writeWithLimit sets around one write and then lifts again.
 */
#include "common/WholeFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

namespace qm {
namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    // The marker differs from empty content, so a lost file is not mistaken for an emptied one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes as on a nearly full disk: nothing past the first 64 bytes of a file.
// Nothing else may write while the limit holds (test output included).
std::optional<QString> writeWithLimit(const QString& path, const QByteArray& bytes,
                                      wholefile::Existing existing) {
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Going past the limit raises SIGXFSZ, which by default ends the process; when it is ignored,
    // the write fails with EFBIG instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    // Only the soft limit is lowered, since an unprivileged process could not raise a lowered hard
    // limit again.
    limited.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &limited);
    std::optional<QString> failure = wholefile::write(path, bytes, existing);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // The handler comes back after the limit is lifted, so no write meets the limit with the
    // default action in force.
    std::signal(SIGXFSZ, previousHandler);
    return failure;
}

TEST(WholeFile, AWriteTheSystemCutsShortFailsWithItsReasonAndLeavesNothingHalfWritten) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.json"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old content");
    file.close();
    // Below and above the size Qt buffers before writing.
    for (const qsizetype size : {qsizetype(2000), qsizetype(40000)}) {
        SCOPED_TRACE(size);
        const QByteArray bytes(size, 'x');
        const std::optional<QString> replacing =
            writeWithLimit(existing, bytes, wholefile::Existing::replace);
        ASSERT_TRUE(replacing.has_value());
        // This is the system's own text for EFBIG.
        EXPECT_EQ(*replacing, QStringLiteral("File too large"));
        EXPECT_EQ(contentOf(existing), QByteArray("old content"));

        const QString fresh = dir.filePath(QStringLiteral("fresh.json"));
        const std::optional<QString> creating = writeWithLimit(fresh, bytes, wholefile::Existing::refuse);
        ASSERT_TRUE(creating.has_value());
        EXPECT_EQ(*creating, QStringLiteral("File too large"));
        EXPECT_FALSE(QFile::exists(fresh));
        // A temporary file left under a visible name would show up in this list.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("existing.json")});
    }
}

TEST(WholeFile, RefuseLeavesAnExistingFileOrLinkAloneAndNewFilesAreOwnerOnly) {
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.json"));
    ASSERT_FALSE(wholefile::write(existing, "old", wholefile::Existing::refuse).has_value());
    EXPECT_TRUE(wholefile::write(existing, "new", wholefile::Existing::refuse).has_value());
    EXPECT_EQ(contentOf(existing), QByteArray("old"));
    const QString dangling = dir.filePath(QStringLiteral("dangling.json"));
    const QString target = dir.filePath(QStringLiteral("target.json"));
    ASSERT_TRUE(QFile::link(target, dangling));
    EXPECT_TRUE(wholefile::write(dangling, "new", wholefile::Existing::refuse).has_value());
    // A write that followed the dangling link would have created its target.
    EXPECT_FALSE(QFile::exists(target));

    // Without a last argument an existing file is replaced.
    ASSERT_FALSE(wholefile::write(existing, "replaced").has_value());
    EXPECT_EQ(contentOf(existing), QByteArray("replaced"));
    // existing has been through a creation and a replacement, while other.json is created in the
    // loop, so both ways of writing are checked for bits beyond owner read and write.
    for (const QString& path : {existing, dir.filePath(QStringLiteral("other.json"))}) {
        if (!QFile::exists(path)) {
            ASSERT_FALSE(wholefile::write(path, "x", wholefile::Existing::refuse).has_value());
        }
        EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::Permissions())
            << path.toStdString();
    }
}

}  // namespace
}  // namespace qm
