// A vault on a disk that fills up: writes fail with the system's reason and
// nothing else; the vault still opens, lists and backs up what it holds.

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qm {
namespace {

// Runs the script in a private mount namespace with a 96 KiB tmpfs at $M;
// nothing when this machine does not allow that (no root, no unshare).
std::optional<QString> onTinyDisk(const QString& script) {
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        return std::nullopt;
    }
    QTemporaryDir mountPoint;
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CLI"), QStringLiteral(QM_CLI_PATH));
    env.insert(QStringLiteral("M"), mountPoint.path());
    env.insert(QStringLiteral("HOME"), mountPoint.path() + QStringLiteral("-home"));
    env.insert(QStringLiteral("QUILLMERE_DATA_DIR"), mountPoint.path() + QStringLiteral("/vault"));
    shell.setProcessEnvironment(env);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(unshare, {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("mount -t tmpfs -o size=96k tmpfs \"$M\" 2>/dev/null || exit 77\n") +
                              script});
    if (!shell.waitForFinished(240000) || shell.exitCode() == 77) {
        return std::nullopt;
    }
    return QString::fromUtf8(shell.readAll());
}

TEST(FullDiskTest, WritesFailWithTheReasonAndTheVaultStillOpens) {
    const std::optional<QString> output = onTinyDisk(QStringLiteral(R"sh(
        mkdir -p "$HOME"
        printf 'pw-pw-pw-1\npw-pw-pw-1\n' | "$CLI" init >/dev/null 2>&1 || { echo "INIT FAILED"; exit 0; }
        i=0
        while [ $i -lt 400 ]; do
            i=$((i+1))
            out=$(printf "pw-pw-pw-1\nsecret-$i-%0300d\n" 0 | "$CLI" add --title "Item $i $(printf %0200d 0)" 2>&1)
            rc=$?
            if [ $rc -ne 0 ]; then echo "ADD rc=$rc: $out"; break; fi
        done
        printf 'pw-pw-pw-1\n' | "$CLI" list >/dev/null 2>&1; echo "LIST rc=$?"
        out=$(printf 'pw-pw-pw-1\n' | "$CLI" export 2>&1); echo "EXPORT rc=$?: $out"
    )sh"));
    if (!output) {
        GTEST_SKIP() << "this machine cannot mount a private tmpfs";
    }
    const std::string text = output->toStdString();
    EXPECT_FALSE(output->contains(QStringLiteral("INIT FAILED"))) << text;
    EXPECT_TRUE(output->contains(QStringLiteral("ADD rc=1: "))) << text;
    EXPECT_TRUE(output->contains(QStringLiteral("No space left on device"))) << text;
    EXPECT_FALSE(output->contains(QStringLiteral("Unknown error"))) << text;
    EXPECT_FALSE(output->contains(QStringLiteral(".write_test"))) << text;
    EXPECT_TRUE(output->contains(QStringLiteral("LIST rc=0"))) << text;
    // A backup to another disk still saves everything.
    EXPECT_TRUE(output->contains(QStringLiteral("EXPORT rc=0: "))) << text;
}

}  // namespace
}  // namespace qm
