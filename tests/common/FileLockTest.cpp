/*
 * Checks an exclusive lock on a file path: while one holder keeps it, a second acquire fails with
 * QmError, whether it comes from this process or from another one. To get another process, the
 * test binary starts itself again with a filter that selects a single helper test. The path goes
 * in through an environment variable, and the verdict comes back as a word on standard output.
 */
#include <gtest/gtest.h>

#include "common/FileLock.h"
#include "common/QmError.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace qm {
namespace {

// Run in a child process by the cross-process test.
TEST(FileLockHelper, AcquireFromEnvironment) {
    // In an ordinary run the variable is unset, so this test skips itself and locks nothing.
    const QString path = qEnvironmentVariable("QM_FILE_LOCK_HELPER_PATH");
    if (path.isEmpty()) {
        GTEST_SKIP() << "only run as a child process";
    }
    try {
        auto lock = FileLock::acquire(path);
        // The parent searches the output for this word instead of comparing all of it, because
        // gtest prints its own lines to the same stream.
        std::fputs("acquired\n", stdout);
    } catch (const QmError&) {
        std::fputs("refused\n", stdout);
    }
}

QString acquireInChild(const QString& path) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QM_FILE_LOCK_HELPER_PATH", path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=FileLockHelper.AcquireFromEnvironment"});
    EXPECT_TRUE(child.waitForFinished(30000));
    return QString::fromUtf8(child.readAllStandardOutput());
}

TEST(FileLock, SecondHolderInThisProcessIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("box.lock");
    auto first = FileLock::acquire(path);
    EXPECT_EQ(first->path(), path);
    try {
        FileLock::acquire(path);
        ADD_FAILURE() << "a second holder got the lock";
    } catch (const QmError& error) {
        EXPECT_EQ(error.reason(), QmError::Reason::vaultInUse);
    }
    first->release();
    EXPECT_NO_THROW(FileLock::acquire(path));
}

TEST(FileLock, HolderInAnotherProcessIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("box.lock");
    {
        // The inner scope ends this lock's life before the second child starts; otherwise that
        // child would be refused too.
        auto lock = FileLock::acquire(path);
        EXPECT_TRUE(acquireInChild(path).contains("refused"));
    }
    EXPECT_TRUE(acquireInChild(path).contains("acquired"));
}

TEST(FileLock, LockFileDeletedByItsHolderIsNotSharedAfterwards) {
    QTemporaryDir dir;
    const QString path = dir.filePath("box.lock");
    auto first = FileLock::acquire(path);
    QFile::remove(path);  // the holder lets go the way a closing box does
    // first is still alive, but its file no longer has this path, so second must succeed and a
    // further attempt must then collide with second.
    auto second = FileLock::acquire(path);
    EXPECT_THROW(FileLock::acquire(path), QmError);
}

TEST(FileLock, UnopenableFileIsAnErrorOfItsOwn) {
    try {
        FileLock::acquire("/nonexistent-dir/x.lock");
        ADD_FAILURE() << "a lock in a missing folder";
    } catch (const QmError& error) {
        EXPECT_EQ(error.reason(), QmError::Reason::unspecified) << "not taken for a vault in use";
    }
}

}  // namespace
}  // namespace qm
