/*
 * Drives the built command-line program as a separate process and checks its exit codes, its two
 * output streams and the vault files it leaves behind. The helpers cli, offline and startSession
 * differ in whether a private session bus with a keyring daemon surrounds the program; finished
 * commands come back as a CliRun through finish, while open sessions are read line by line.
 * Answers go in on standard input, usually with the master password first, so the order of lines
 * in an input string is part of the test. State lives in a temporary home, so a vault has to be
 * created there before commands can use it, and later commands see what earlier ones stored. Exit
 * code 0 means success, 1 a refused or failed operation, and 2 a command rejected as misused. A
 * second fixture adds a KeePassXC database made by that program's own tool, and some tests use
 * sync servers, services or box files directly.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/types.h>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <functional>
#include <nlohmann/json.hpp>

#include "boxstore/BoxStore.h"
#include "common/FileLock.h"
#include "core/import/CsvReader.h"
#include "core/storage/StorageService.h"
#include "core/sync/SyncService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "platform/StandardFolders.h"
#include "state/registry/Providers.h"
#include "state/shell/AppStartup.h"
#include "state/shell/VaultChangeWatcher.h"
#include "support/AwaitTask.h"
#include "support/MigrationLinks.h"
#include "support/SyncServerProcess.h"
#include "support/TestSyncServer.h"

namespace qm {
namespace {

// Any access by the group or others.
const QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther;

using Json = nlohmann::ordered_json;

// Result of one command, with both streams decoded from UTF-8. finish fills it in, and callers
// compare out exactly or after trimming the final line break.
struct CliRun {
    // Stays at -1 when the command was still running at the end of the wait, so a hung command
    // cannot match an expected 0, 1 or 2.
    int exitCode = -1;
    QString out;
    QString err;
};

// Each test is one user with a private HOME and a private keyring; every
// command runs in its own D-Bus session whose keyring daemon opens that
// user's keyring file, so state carries over between commands as it does for
// a person, and nothing touches the real keyring.
class CliTest : public ::testing::Test {
protected:
    // Runs before each test, and some tests call it again in a loop before they rebuild their
    // home. A skip here also keeps the test body from running, so tests need not look for the
    // daemon themselves.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The helpers read homePath and not home, so a test that points it at a second directory
        // carries on as a different user with an empty vault and keyring.
        homePath = home.path();
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()) {
            GTEST_SKIP() << "needs dbus-run-session and gnome-keyring-daemon";
        }
    }

    // The usage texts and help are written in English; the suite runs in Chinese.
    const QMap<QString, QString> english = {{QStringLiteral("QUILLMERE_LANG"), QStringLiteral("en")}};

    // Runs the program to its end inside a new private session. The input text is turned into
    // UTF-8 and holds one answer per line; extra changes the environment as userEnvironment
    // describes. The bus and the daemon go away with the session, while files below homePath stay
    // for the next call.
    CliRun cli(const QStringList& args, const QString& input = {}, const QMap<QString, QString>& extra = {}) {
        return cliBytes(args, input.toUtf8(), extra);
    }

    // The same with input given byte for byte (it need not be UTF-8).
    CliRun cliBytes(const QStringList& args, const QByteArray& input,
                    const QMap<QString, QString>& extra = {}) {
        QProcess process;
        // Shared with the other ways of starting the program, so that they all see the same user;
        // what differs is the bus and the window system.
        QProcessEnvironment env = userEnvironment(extra);
        // dbus-run-session sets this variable for the bus it starts. Removing the inherited value
        // first keeps the bus of the desktop that runs the tests out of reach.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(env);
        // The default of -1 leaves the child unlimited. A value set by a test applies to each
        // later cli call until the test sets it back.
        if (fileSizeLimit >= 0) {
            // Writes past the limit fail with EFBIG (SIGXFSZ would end the program instead).
            const auto limit = static_cast<rlim_t>(fileSizeLimit);
            // The modifier runs in the child between fork and exec, so this test process keeps its
            // own limit. Both the limit and the ignored signal survive exec, which carries them
            // through dbus-run-session and the shell to the program.
            process.setChildProcessModifier([limit] {
                // Soft and hard limit are the same, so an ordinary child process cannot raise the
                // limit again.
                const struct rlimit bytes { limit, limit };
                ::setrlimit(RLIMIT_FSIZE, &bytes);
                ::signal(SIGXFSZ, SIG_IGN);
            });
        }
        // The daemon takes its password from the pipe, so the lines meant for the program stay
        // unread on standard input. Its printed variable assignments are evaluated by the shell.
        // exec then puts the program in the shell's place, so the exit code and the streams that
        // come back are the program's.
        const QString script = QStringLiteral(
            "eval \"$(printf %s cli-test-keyring | gnome-keyring-daemon --unlock --components=secrets "
            "2>/dev/null)\"; exec \"$@\"");
        // With sh -c the word after the script becomes $0, so the second sh fills that place and
        // the program's path opens "$@". Without it the path would be swallowed and the first
        // argument run as a command. Arguments passed as separate words also need no shell
        // quoting.
        QStringList all = {QStringLiteral("--"), QStringLiteral("sh"),       QStringLiteral("-c"), script,
                           QStringLiteral("sh"), QStringLiteral(QM_CLI_PATH)};
        all += args;
        process.start(QStringLiteral("dbus-run-session"), all);
        return finish(process, input);
    }

    // The same user over SSH, in cron or a container: no session bus, no
    // Secret Service, no window system.
    CliRun offline(const QStringList& args, const QString& input = {}) {
        // Runs the program directly, with no shell or private bus around it. Tests use it for the
        // offline behaviour itself and where many quick commands need no keyring.
        QProcess process;
        startOffline(process, args, input);
        // startOffline has already written and closed the input, so finish gets none and just
        // waits and collects.
        return finish(process, {});
    }

    // offline without waiting for the end: the input is written and, unless
    // the test goes on writing, closed.
    void startOffline(QProcess& process, const QStringList& args, const QString& input,
                      bool closeInput = true) {
        // Starts from the same user environment as cli, so a vault made offline can be opened
        // later in a session with a keyring, and the other way round.
        QProcessEnvironment env = userEnvironment({});
        // An address where no bus answers is used instead of a missing variable, because a bus
        // client that finds none set may look for a bus in other places or try to start one.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(QM_CLI_PATH), args);
        // QProcess buffers what is written, so this returns at once whether or not the child is
        // reading yet.
        process.write(input.toUtf8());
        // The child sees the end of its input once the buffered text is sent. A test that passes
        // false writes more later and has to close the channel itself, or the program waits for
        // further lines.
        if (closeInput) {
            process.closeWriteChannel();
        }
    }

    // Takes the environment of the test run, redirects home, data, configuration and runtime
    // folders below homePath, and applies extra last, so a caller's value wins over the settings
    // made here.
    QProcessEnvironment userEnvironment(const QMap<QString, QString>& extra) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), homePath);
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(homePath).filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(homePath).filePath(QStringLiteral(".config")));
        // The runtime folder is private too, so sockets of the test's daemons do not mix with
        // those of the logged-in user.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        // A data directory set in the developer's shell would lead the program away from the
        // default folder that dataDir() names. Tests of this variable pass it in through extra.
        env.remove(QStringLiteral("QUILLMERE_DATA_DIR"));
        // An empty value takes the variable away.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (it.value().isEmpty()) {
                env.remove(it.key());
            } else {
                env.insert(it.key(), it.value());
            }
        }
        return env;
    }

    // Sends the input, waits at most 60 seconds and collects both streams. It works for a process
    // started by cliBytes or startOffline, running or already ended.
    CliRun finish(QProcess& process, const QByteArray& input) {
        process.write(input);
        process.closeWriteChannel();
        // Keep this process's event loop running: a test server may answer the command.
        QEventLoop loop;
        // Connected before the state is checked below, and no events are handled between the two,
        // so an end in that gap is still delivered once the loop runs.
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // A process that failed to start or has already ended sends no further finished signal;
        // entering the loop for it would wait out the whole timer.
        if (process.state() != QProcess::NotRunning) {
            loop.exec();
        }
        CliRun run;
        // Still running at this point means the timer won. The caller's QProcess then kills the
        // child when it is destroyed.
        run.exitCode = process.state() == QProcess::NotRunning ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        // The private bus daemon may complain about its own limits; only the program's lines count.
        QStringList lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
        // Whole lines are dropped by their prefix, so tests may compare the rest of standard error
        // exactly, for example against a single message.
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("dbus-daemon[")); });
        run.err = lines.join(QLatin1Char('\n'));
        return run;
    }

    // Starts a shell script inside one private session with this user's
    // keyring unlocked; QM_CLI names the program, QM_MASTER the password.
    void startSession(QProcess& process, const QString& body) {
        // Returns once the shell has started and leaves the process to the caller, who writes to
        // it, reads its lines and waits for its end. body is appended to the script unchanged, so
        // its quoting is the caller's business.
        QProcessEnvironment env = userEnvironment({});
        env.insert(QStringLiteral("QM_CLI"), QStringLiteral(QM_CLI_PATH));
        // The password travels in the private environment so that a script can print it into the
        // program's input; it does not appear in an argument list.
        env.insert(QStringLiteral("QM_MASTER"), master);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(env);
        const QString script = QStringLiteral(
                                   "eval \"$(printf %s cli-test-keyring | gnome-keyring-daemon --unlock "
                                   "--components=secrets 2>/dev/null)\"; ") +
                               body;
        // Here body is part of the script itself and no further words follow, unlike in cliBytes,
        // where the program and its arguments are handed over as "$@".
        process.start(QStringLiteral("dbus-run-session"),
                      {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        // A fatal assertion leaves this helper and not the calling test. The failure is still
        // recorded, so the test fails even if it goes on.
        ASSERT_TRUE(process.waitForStarted());
    }

    // The next line the process writes, or empty when it ended or took too long.
    static QString nextLine(QProcess& process, int timeoutMs = 60000) {
        // Reads the current read channel with blocking calls and without the event loop. timeoutMs
        // limits each single wait, so a process that sends a line in pieces can take longer in
        // total.
        while (!process.canReadLine()) {
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(timeoutMs)) {
                // The last line may arrive together with the exit, so the buffer is looked at once
                // more before giving up. An empty result can also be a blank line, since the text
                // is trimmed.
                return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
            }
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    // Creates the folder when it is missing and otherwise just sets its mode again. The XDG rules
    // want a runtime directory that its owner alone can enter.
    QString runtimeDir() {
        const QString dir = QDir(homePath).filePath(QStringLiteral("run"));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir;
    }

    // The folder the program uses by default below this HOME. It is computed from homePath at each
    // call, so it follows when a test changes homes.
    QString dataDir() const { return QDir(homePath).filePath(QStringLiteral("Documents/quill_mere_data")); }

    // init takes the new master password from one input line and asks for no confirmation there.
    // The assertion ends this helper alone, so a failure shows up again in the commands that
    // follow.
    void initVault() {
        const CliRun run = cli({QStringLiteral("init")}, master + QStringLiteral("\n"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    // Relies on add printing the new id alone on standard output. As the function returns a value
    // it can only record a failure and go on, perhaps with an empty id. Text after a line break in
    // secret feeds the next thing the command reads, which the test of long notes uses.
    QString add(const QStringList& options, const QString& secret) {
        const CliRun run = cli(QStringList{QStringLiteral("add")} + options, master + "\n" + secret + "\n");
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.trimmed();
    }

    // For commands that must succeed and print JSON. Output that is not JSON makes parse throw,
    // which fails the test, so listings expected to end with code 1 are run through cli and parsed
    // by hand.
    Json json(const QStringList& args, const QString& input) {
        const CliRun run = cli(args, input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return Json::parse(run.out.toStdString());
    }

    // Path of one box in the default vault: the box name plus the suffix, so "totp" becomes
    // totp.qmbox inside dataDir().
    QString box(const char* name) const {
        return QDir(dataDir()).filePath(QLatin1String(name) + QStringLiteral(".qmbox"));
    }

    // Gives empty bytes for a file that cannot be opened, so comparing two results means something
    // only while the file is known to exist.
    static QByteArray contentOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Deletes the directory with the vault and the keyring inside it when the test ends.
    QTemporaryDir home;
    QString homePath;
    const QString master = QStringLiteral("correct horse battery");
    qint64 fileSizeLimit = -1;  // >= 0: the largest file the command may write, in bytes
};

// The second init has to fail even with the same password and must leave the first vault usable,
// which the final list shows. An empty vault is an empty JSON array, not empty output.
TEST_F(CliTest, InitThenWrongAndRightPassword) {
    initVault();
    EXPECT_TRUE(QFileInfo::exists(dataDir()));
    const CliRun again = cli({QStringLiteral("init")}, master + "\n");
    EXPECT_EQ(again.exitCode, 1);
    // A wrong password gives code 1 and one fixed message on standard error; the exact comparison
    // also shows that nothing else was printed there.
    const CliRun wrong = cli({QStringLiteral("list")}, QStringLiteral("not the password\n"));
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err.trimmed(), QStringLiteral("密码错误"));
    const CliRun right = cli({QStringLiteral("list"), QStringLiteral("--json")}, master + "\n");
    EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
    EXPECT_EQ(right.out.trimmed(), QStringLiteral("[]"));
}

// Seven characters are one short of the least length of eight named in the message, so this checks
// the limit right at its edge.
TEST_F(CliTest, ShortMasterPasswordRefused) {
    const CliRun run = cli({QStringLiteral("init")}, QStringLiteral("1234567\n"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("密码至少需要 8 个字符"));
}

TEST_F(CliTest, UsageErrors) {
    // One field in a struct of its own, so that the first row below can be a plain empty list: the
    // program run with no arguments.
    struct Case {
        QStringList args;
    };
    const QList<Case> cases = {
        {{}},
        {{QStringLiteral("frobnicate")}},
        {{QStringLiteral("add")}},
        {{QStringLiteral("add"), QStringLiteral("--title"), QStringLiteral("x"), QStringLiteral("--type"),
          QStringLiteral("spaceship")}},
        {{QStringLiteral("show")}},
        {{QStringLiteral("list"), QStringLiteral("--sort"), QStringLiteral("sideways")}},
        {{QStringLiteral("group"), QStringLiteral("explode")}},
        {{QStringLiteral("totp"), QStringLiteral("code"), QStringLiteral("--secret"), QStringLiteral("A"),
          QStringLiteral("--digits"), QStringLiteral("11")}},
        {{QStringLiteral("list"), QStringLiteral("--password"), QStringLiteral("x")}},
    };
    // No input is given and no vault exists, so code 2 shows that the arguments are judged before
    // a password is read. A missing password would give code 1 instead.
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString() << " " << run.err.toStdString();
    }
    // The version needs no vault either; its text starts with the program's name, and the number
    // after it is left open here.
    const CliRun version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("quillmere-cli ")));
}

// The messages and the help follow the locale a shell gives, the language
// chosen in the settings, and QUILLMERE_LANG above both: every text in one
// language, Chinese or English.
TEST_F(CliTest, SpeaksTheLanguageOfTheLocaleTheSettingOrTheOverride) {
    // Covers Han characters, CJK punctuation and full-width forms, so a single full-width comma
    // left in an otherwise English text is caught as well.
    const QRegularExpression chinese(
        QStringLiteral("[\\x{4e00}-\\x{9fff}\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}]"));
    // One combination of the sources that decide the language, and the language that has to win.
    struct Case {
        QString name;
        QMap<QString, QString> environment;
        QString setting;  // the language stored by the settings page, if any
        bool inChinese;
    };
    // A null string, which userEnvironment turns into removing the variable, so a value from the
    // test run cannot slip into a case.
    const QString unset;
    // The rows set the sources against each other. LC_ALL=C beats a Chinese LANG; a LANGUAGE list
    // starting with zh_TW gives Chinese under a German LANG; a stored zh_CN beats the C locale;
    // the stored word system leaves the choice to the locale; and QUILLMERE_LANG beats both the
    // setting and the locale.
    const QList<Case> cases = {
        {"C locale", {{"QUILLMERE_LANG", unset}, {"LANG", "C.UTF-8"}}, {}, false},
        {"no locale at all", {{"QUILLMERE_LANG", unset}, {"LANG", unset}}, {}, false},
        {"Chinese locale", {{"QUILLMERE_LANG", unset}, {"LANG", "zh_CN.UTF-8"}}, {}, true},
        {"LC_ALL over LANG",
         {{"QUILLMERE_LANG", unset}, {"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "C"}},
         {},
         false},
        {"LANGUAGE list",
         {{"QUILLMERE_LANG", unset}, {"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "zh_TW:en"}},
         {},
         true},
        {"setting over locale", {{"QUILLMERE_LANG", unset}, {"LANG", "C.UTF-8"}}, "zh_CN", true},
        {"setting follows system", {{"QUILLMERE_LANG", unset}, {"LANG", "zh_CN.UTF-8"}}, "system", true},
        {"override over setting", {{"QUILLMERE_LANG", "en"}, {"LANG", "zh_CN.UTF-8"}}, "zh_CN", false},
        {"override over locale", {{"QUILLMERE_LANG", "zh_CN"}, {"LANG", "C.UTF-8"}}, {}, true},
    };
    // Lies below the XDG_CONFIG_HOME that userEnvironment sets. The test writes it as an INI file
    // with a General section, as the settings page would leave it.
    const QString settingsFile = QDir(homePath).filePath(QStringLiteral(".config/Quillmere/Quillmere.conf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Without this a language stored for one row would still decide the next row that names
        // none.
        QFile::remove(settingsFile);
        if (!c.setting.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile).path()));
            QFile file(settingsFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[General]\nlanguage=" + c.setting.toUtf8() + "\n");
        }
        QMap<QString, QString> environment = c.environment;
        // These variables take part in choosing the message language alongside LANG. Removing the
        // ones a row does not name keeps the result independent of the machine that runs the
        // suite.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
            if (!environment.contains(QString::fromLatin1(name))) {
                environment.insert(QString::fromLatin1(name), unset);
            }
        }
        // A usage error, a failure, a command's help and the program's help.
        const CliRun usage = cli({"add", "--frob"}, {}, environment);
        // This test creates no vault, so show fails for that reason in both languages and the same
        // two messages can be compared in each row.
        const CliRun failure = cli({"show", "x"}, QStringLiteral("\n"), environment);
        const CliRun help = cli({"help", "add"}, {}, environment);
        const CliRun programHelp = cli({"--help"}, {}, environment);
        EXPECT_EQ(usage.exitCode, 2);
        EXPECT_EQ(failure.exitCode, 1);
        if (c.inChinese) {
            // Just the first line is compared; a usage error may be followed by further help text.
            EXPECT_EQ(usage.err.section('\n', 0, 0), QStringLiteral("quillmere-cli: 未知选项 --frob"));
            EXPECT_EQ(failure.err.trimmed(), QStringLiteral("尚未设置主密码，请先运行 quillmere-cli init"));
            EXPECT_TRUE(help.out.startsWith(QStringLiteral("用法: quillmere-cli add")))
                << help.out.toStdString();
        } else {
            // Looking for a single Chinese character in four whole texts catches one forgotten
            // translation, which comparing the first lines would miss.
            for (const QString& text : {usage.err, failure.err, help.out, programHelp.out}) {
                EXPECT_FALSE(text.contains(chinese)) << text.toStdString();
            }
            EXPECT_EQ(usage.err.section('\n', 0, 0), QStringLiteral("quillmere-cli: unknown option --frob"));
            EXPECT_EQ(failure.err.trimmed(),
                      QStringLiteral("No master password is set yet. Run quillmere-cli init first."));
        }
    }
}

// Help wherever it is asked for, -V beside --version, and --quiet leaving
// only the requested data on standard output.
TEST_F(CliTest, HelpVersionAndQuietFollowTheUsualConventions) {
    // A command line and the beginning of the help it must print. Beginnings are enough here,
    // because the rest grows with the options.
    struct Case {
        QStringList args;
        QString startsWith;
    };
    // A request for help wins over the rest of the line: the row with a data directory that does
    // not exist still prints the help of show with code 0. The two-word row help group shows the
    // page of its subcommands, the first being group add.
    const QList<Case> cases = {
        {{"-h"}, "usage: quillmere-cli COMMAND [OPTIONS]"},
        {{"--help"}, "usage: quillmere-cli COMMAND [OPTIONS]"},
        {{"help"}, "usage: quillmere-cli COMMAND [OPTIONS]"},
        {{"help", "add"}, "usage: quillmere-cli add "},
        {{"add", "-h"}, "usage: quillmere-cli add "},
        {{"add", "--title", "x", "--help"}, "usage: quillmere-cli add "},
        {{"--data-dir", "/nonexistent", "show", "x", "-h"}, "usage: quillmere-cli show ID"},
        {{"help", "group", "add"}, "usage: quillmere-cli group add"},
        {{"help", "group"}, "usage: quillmere-cli group add"},
        {{"-V"}, "quillmere-cli "},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args, {}, english);
        EXPECT_EQ(run.exitCode, 0) << c.args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(c.startsWith))
            << c.args.join(' ').toStdString() << run.out.toStdString();
    }
    // Both spellings are run and compared with each other, so the version number need not be
    // written into the test.
    EXPECT_EQ(cli({"-V"}).out, cli({"--version"}).out);
    // An unknown command name after help is itself a usage error; it does not fall back to the
    // general help.
    EXPECT_EQ(cli({"help", "frobnicate"}).exitCode, 2);
    // After "--" a word is an argument, not an option.
    EXPECT_EQ(cli({"show", "--", "-h"}, QStringLiteral("\n")).exitCode, 1);

    initVault();
    const QString id = add({"--title", "Quiet"}, "s");
    // Given a folder, export chooses the file name itself and prints the path. With --quiet that
    // path is the whole output, whereas other tests take the last line because more may come
    // before it.
    const CliRun exported = cli({"--quiet", "export", "--out", homePath}, master + "\n");
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QStringList lines = exported.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << exported.out.toStdString();
    EXPECT_TRUE(QFileInfo(lines.first()).isFile()) << exported.out.toStdString();
    const CliRun removed = cli({"rm", id, "--quiet"}, master + "\n");
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    // Without --quiet rm reports what it did, which another test checks; here even that line has
    // to be gone.
    EXPECT_EQ(removed.out, QString());
}

// The completions and the manual page are made from the command table that
// prints the help, by the build next to the program and on request; each
// shell accepts its script, and bash and fish complete from it.
TEST_F(CliTest, CompletionsAndManualPageComeFromTheCommandTable) {
    // Filled from the program's own help, so a command added to the table is checked in each
    // generated file without a change here.
    QStringList names;
    // Two spaces, a name of one or two words, then at least two more spaces before the
    // description. A row such as "  group add  ..." yields "group add", because the single space
    // inside the name does not end it.
    const QRegularExpression row(QStringLiteral("^  (\\S+(?: [a-z-]+)?)  +\\S"));
    // Option rows can have the same shape as command rows. Matches count only from the line
    // "commands:" on.
    bool inCommands = false;
    for (const QString& line : cli({"--help"}, {}, english).out.split('\n')) {
        inCommands = inCommands || line == QLatin1String("commands:");
        if (const auto match = row.match(line); inCommands && match.hasMatch()) {
            names << match.captured(1);
        }
    }
    // An empty list would let the loops below pass without checking a single name, so the number
    // and two known entries are tested first.
    ASSERT_GT(names.size(), 20) << "the help lists the commands";
    ASSERT_TRUE(names.contains("group add") && names.contains("completion"));
    // The build puts the generated files beside the program, so their folder is found from the
    // program's path.
    const QDir binary = QFileInfo(QStringLiteral(QM_CLI_PATH)).dir();
    // One generated text: the command that prints it, the file the build wrote, and the shell that
    // can check it. The manual page has no shell.
    struct Output {
        QStringList args;
        QString builtFile;
        QString shell;  // checks the script's syntax with -n
    };
    const QList<Output> outputs = {
        {{"man"}, "quillmere-cli.1", {}},
        {{"completion", "bash"}, "quillmere-cli.bash", "bash"},
        {{"completion", "zsh"}, "_quillmere-cli", "zsh"},
        {{"completion", "fish"}, "quillmere-cli.fish", "fish"},
    };
    QStringList missingShells;
    for (const Output& output : outputs) {
        // The build writes them in English.
        const CliRun run = cli(output.args, {}, english);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The file and the fresh output must agree byte for byte, which also catches a built file
        // left over from before a change to the command table.
        EXPECT_EQ(QString::fromUtf8(contentOf(binary.filePath(output.builtFile))), run.out)
            << output.builtFile.toStdString();
        for (const QString& name : names) {
            // The manual page writes a hyphen as \-, so names are changed the same way before the
            // search. The scripts may treat the words of a command as separate levels, so just the
            // last word is looked for: "group add" is sought as "add".
            const QString shown =
                output.shell.isEmpty() ? QString(name).replace('-', "\\-") : name.section(' ', -1);
            EXPECT_TRUE(run.out.contains(shown))
                << output.builtFile.toStdString() << ": " << name.toStdString();
        }
        if (output.shell.isEmpty()) {
            continue;
        }
        if (QStandardPaths::findExecutable(output.shell).isEmpty()) {
            // Skipping at once would leave the test and drop the remaining checks, so missing
            // shells are collected and reported at the end.
            missingShells << output.shell;
            continue;
        }
        QProcess check;
        // With -n a shell parses the script without running it, so a syntax error shows in the
        // exit code.
        check.start(output.shell, {"-n", binary.filePath(output.builtFile)});
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0)
            << output.shell.toStdString() << ": " << check.readAllStandardError().constData();
    }
    // A shell the program has no script for is a usage error, not an empty script.
    EXPECT_EQ(cli({"completion", "tcsh"}).exitCode, 2);

    // What bash offers after "group a" and after "show x --fi".
    const QString script = binary.filePath("quillmere-cli.bash");
    // What a user has typed, with the cursor at its end, and the one completion expected for it.
    struct Typed {
        QString words;
        QString expected;
    };
    for (const Typed& typed :
         {Typed{"quillmere-cli group a", "add"}, Typed{"quillmere-cli show x --fi", "--field"},
          Typed{"quillmere-cli cl", "clip"}, Typed{"quillmere-cli health ig", "ignore"},
          Typed{"quillmere-cli health --js", "--json"}}) {
        QProcess bash;
        // Bash passes the typed words in COMP_WORDS and the index of the word to complete in
        // COMP_CWORD, and reads the answer from COMPREPLY. The script sets these by hand. For
        // "quillmere-cli group a" there are three words, so the index is 3 - 1 = 2, and the answer
        // has to be "add".
        bash.start("bash",
                   {"-c", QStringLiteral(". '%1'; COMP_WORDS=(%2); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                                         "_quillmere_cli; echo \"${COMPREPLY[*]}\"")
                              .arg(script, typed.words)});
        ASSERT_TRUE(bash.waitForFinished(60000));
        // COMPREPLY is joined with spaces, so an extra candidate would show up here and fail the
        // comparison.
        EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()).trimmed(), typed.expected)
            << typed.words.toStdString();
    }
    if (!QStandardPaths::findExecutable("fish").isEmpty()) {
        QProcess fish;
        // complete -C asks fish what it would offer for a command line. A candidate and its
        // description are separated by a tab, hence the tab in the expected beginning, and
        // --no-config keeps the user's own completions out.
        fish.start("fish", {"--no-config", "-c",
                            QStringLiteral("source '%1'; complete -C'quillmere-cli show x --fi'")
                                .arg(binary.filePath("quillmere-cli.fish"))});
        ASSERT_TRUE(fish.waitForFinished(60000));
        EXPECT_TRUE(fish.readAllStandardOutput().startsWith("--field\t"))
            << fish.readAllStandardError().constData();
    }
    // Comes last, so a machine without one of the shells has still run the other checks before the
    // test is marked as skipped.
    if (!missingShells.isEmpty()) {
        GTEST_SKIP() << "not installed, scripts not checked: " << missingShells.join(' ').toStdString();
    }
}

// One unlock, then one command per line with its secrets on the lines after
// it; a failing command is reported and the session goes on.
TEST_F(CliTest, ShellUnlocksOnceAndRunsOneCommandPerLine) {
    initVault();
    // The line after add is the secret and not a command. Later lines reach the same title through
    // double quotes and through a backslash before the space. The comment and the blank line have
    // to be passed over, and three lines fail on purpose: the unknown command, clip, and the
    // missing title.
    const CliRun run = cli({"shell"}, master +
                                          "\nadd --title 'Two words'\nfirst-secret\n"
                                          "show \"Two words\" --field password\n"
                                          "frobnicate\n"
                                          "show Two\\ words --field username\n"
                                          "# a comment\n"
                                          "\n"
                                          "clip 'Two words'\n"
                                          "show Missing\n"
                                          "list --json\n");
    // The last command decides the exit code. Here list succeeds after three failures, so it is 0;
    // further down a failing show comes last and the code is 1.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList out = run.out.trimmed().split('\n');
    // One line each from add, the two shows and list. The show of the missing user name prints an
    // empty line, which stays in place because trimming touches just the ends.
    ASSERT_EQ(out.size(), 4) << run.out.toStdString();
    EXPECT_EQ(out[1], QStringLiteral("first-secret"));
    EXPECT_EQ(out[2], QString());  // no user name
    const Json list = Json::parse(out[3].toStdString());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(QString::fromStdString(list[0]["id"].get<std::string>()), out[0]);
    // The failures are looked for on standard error one by one, which together with the complete
    // output above shows that the session went on after each of them.
    for (const QString& reported :
         {QStringLiteral("未知命令 \"frobnicate\""), QStringLiteral("clip 不能在 shell 中运行"),
          QStringLiteral("条目不存在: Missing")}) {
        EXPECT_TRUE(run.err.contains(reported)) << run.err.toStdString();
    }

    const CliRun last = cli({"shell"}, master + "\nlist\nshow Missing\n");
    EXPECT_EQ(last.exitCode, 1);
    // A wrong password ends the session before a command is run, so the list on the next line must
    // print nothing.
    const CliRun wrong = cli({"shell"}, QStringLiteral("not the password\nlist --json\n"));
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.out, QString());
    EXPECT_EQ(wrong.err.trimmed(), QStringLiteral("密码错误"));
}

// Another program changes the master password, or the window moves the vault,
// while a session is open: the session ends instead of sealing secrets the new
// password never opens or writing into a directory nobody reads, and says why.
TEST_F(CliTest, ShellEndsWhenTheVaultChangesElsewhere) {
    const QString changed = QStringLiteral("changed elsewhere 1");
    const QString target = QDir(homePath).filePath(QStringLiteral("Moved vault"));
    // One way for the vault to change under an open session, with the message the session must end
    // with and the command that opens the vault afterwards.
    struct Case {
        const char* name;
        // Called while the session waits for input. It must have finished its work when it
        // returns, because the test writes the next command straight away.
        std::function<void()> change;
        QString lastError;
        QStringList listArgs;  // what lists the vault afterwards
        QString password;
    };
    const QList<Case> cases = {
        {"password changed",
         [&] {
             // passwd reads the old password and then the new one twice, so the input has three
             // lines.
             const CliRun passwd = offline({"passwd"}, master + "\n" + changed + "\n" + changed + "\n");
             ASSERT_EQ(passwd.exitCode, 0) << passwd.err.toStdString();
         },
         QStringLiteral("主密码已在另一个程序中更改，此处已锁定，请用新的主密码重新解锁"),
         {"list", "--json"},
         changed},
        {"vault moved",
         [&] {
             // This process moves it, as the window does.
             StorageService mover;
             // The tasks are awaited one after the other: the move needs an opened vault, and
             // close lets go of the files before the session touches them again.
             testing::awaitTask(mover.init(dataDir()));
             testing::awaitTask(mover.changeDataDirectory(target));
             testing::awaitTask(mover.close());
         },
         StorageService::movedText(target),
         {"--data-dir", target, "list", "--json"},
         master},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh vault, because the first leaves behind another password and the
        // second moves the data to another folder.
        QDir(dataDir()).removeRecursively();
        QDir(target).removeRecursively();
        ASSERT_EQ(offline({"init"}, master + "\n").exitCode, 0);
        QProcess session;
        // The last argument keeps the input open, so the session stays alive after its first
        // command and waits for more.
        startOffline(session, {"shell"}, master + "\nadd --title Before\nbefore-secret\n", false);
        // Reading the id printed by add proves that the session is unlocked and has stored the
        // first item before the vault changes. Without this step the change could come before the
        // unlock and the case would test something else.
        ASSERT_FALSE(nextLine(session).isEmpty()) << session.readAllStandardError().constData();
        c.change();

        // The second line would become the new item's secret. The session has to end without
        // storing it.
        session.write("add --title After\nafter-secret\n");
        session.closeWriteChannel();
        ASSERT_TRUE(session.waitForFinished(60000));
        EXPECT_EQ(session.exitCode(), 1);
        // The id of the first item was already taken by nextLine, so empty output means that the
        // second add printed no id.
        EXPECT_EQ(session.readAllStandardOutput(), QByteArray());
        // Its last word (the first says it works without the system keyring).
        EXPECT_EQ(QString::fromUtf8(session.readAllStandardError()).trimmed().split('\n').last(),
                  c.lastError);

        // Everything stored opens (list fails on an unreadable item); the
        // refused item is nowhere.
        const CliRun list = offline(c.listArgs, c.password + "\n");
        EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
        EXPECT_TRUE(list.out.contains("Before"));
        EXPECT_FALSE(list.out.contains("After"));
    }
}

// A session left without input for the auto-lock time of the settings locks
// (said on standard error): the next command asks for the master password
// again, and a wrong one ends the session.
TEST_F(CliTest, ShellLocksAfterTheAutoLockTime) {
    initVault();
    // The lock time has to be in the keyring before the program reads it, so one private session
    // runs secret-tool first and the program after it. exec puts the program in the shell's place,
    // so the session's input and exit code are the program's.
    QProcess session;
    // One second, stored where the window keeps its settings.
    startSession(session,
                 QStringLiteral("printf 1 | secret-tool store --label=auto-lock user auto_lock_timeout "
                                "server Quillmere type plaintext && exec \"$QM_CLI\" shell"));
    QString err;
    // Collects standard error until the lock notice appears, then switches back to standard
    // output, which nextLine reads. Clearing err matters: otherwise the second call would find the
    // notice of the first and return at once. It gives false when the process ends or stays silent
    // for 60 seconds.
    const auto waitForLock = [&session, &err] {
        session.setReadChannel(QProcess::StandardError);
        while (!err.contains(QStringLiteral("已锁定")) && session.waitForReadyRead(60000)) {
            err += QString::fromUtf8(session.readAll());
        }
        session.setReadChannel(QProcess::StandardOutput);
        const bool locked = err.contains(QStringLiteral("已锁定"));
        err.clear();
        return locked;
    };
    session.write((master + "\nlist --json\n").toUtf8());
    EXPECT_EQ(nextLine(session), QStringLiteral("[]"));
    ASSERT_TRUE(waitForLock()) << err.toStdString();
    // After a lock the command line comes first and the password second: the session reads the
    // command, finds itself locked and takes the next line as the password before it runs the
    // command.
    session.write(("list --json\n" + master + "\n").toUtf8());
    EXPECT_EQ(nextLine(session), QStringLiteral("[]"));
    ASSERT_TRUE(waitForLock()) << err.toStdString();

    // The wrong password ends the session, so the list after it does not run and standard output
    // stays empty.
    session.write("list --json\nnot the password\nlist --json\n");
    session.closeWriteChannel();
    ASSERT_TRUE(session.waitForFinished(60000));
    EXPECT_EQ(session.exitCode(), 1);
    EXPECT_EQ(session.readAllStandardOutput(), QByteArray());
    EXPECT_TRUE(QString::fromUtf8(session.readAllStandardError()).contains(QStringLiteral("密码错误")));
}

// The window open while the command line adds: the new item reaches the
// window's list of items by itself, and what the window adds reaches the
// command line. The window's services and list holders run in this process
// as the window runs them; the command line is the real program.
TEST_F(CliTest, WindowListShowsWhatTheCommandLineAdds) {
    // Both sides work without the real keyring: the command line runs offline and the window side
    // gets a credential store in memory. What they share is the vault folder.
    ASSERT_EQ(offline({"init"}, master + "\n").exitCode, 0);
    AppStartup::Platform platform{std::make_shared<InMemoryCredentialStore>(),
                                  std::make_shared<ScriptedBiometricAuthenticator>(),
                                  std::make_shared<StandardFolders>()};
    AppStartup::Options options;
    // Points the window's services at the vault that the command line has just created.
    options.dataDirectory = dataDir();
    const AppStartup::Services window = testing::awaitTask(AppStartup::run(platform, options));
    // Unlocks the window's side with the same password, so that it can open items the other
    // process sealed.
    ASSERT_TRUE(testing::awaitTask(window.auth->verifyMasterPassword(master)));
    Registry registry;
    // The list holder read below gets its services from the registry, so the replacements go in
    // before it is read.
    registry.overrideWithValue(storageServiceProvider, window.storage);
    registry.overrideWithValue(authServiceProvider, window.auth);
    const auto entries = registry.read(passwordEntriesProvider);
    // The list is loaded while the vault is still empty. The item that appears later must
    // therefore come from the watcher's check.
    testing::awaitTask(entries->loadEntries());
    // With so long an interval the explicit checkNow below is what triggers the check, so the test
    // does not depend on timing.
    VaultChangeWatcher watcher(registry, std::chrono::hours(1));

    const CliRun added = offline({"add", "--title", "From the CLI"}, master + "\ncli-secret\n");
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // The result has to be true, meaning the check noticed that the other process had written.
    EXPECT_TRUE(testing::awaitTask(watcher.checkNow()));
    QStringList titles;
    for (const PasswordEntry& entry : entries->state().data()) {
        titles << entry.title;
    }
    EXPECT_EQ(titles, QStringList{QStringLiteral("From the CLI")});

    // Starts from the item already listed, so the fields are filled in, and gives it an id and a
    // title of its own. With the old id it would not be a second item.
    PasswordEntry own = entries->state().data().front();
    own.id = QStringLiteral("from-the-window");
    own.title = QStringLiteral("From the window");
    testing::awaitTask(entries->addEntry(own));
    const CliRun list = offline({"list", "--json"}, master + "\n");
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("From the window"));
}

TEST_F(CliTest, ItemsOfEveryTypeListSearchSortShowEditRemove) {
    initVault();
    // Each type accepted by --type is used once, so the list size and the positions below follow
    // from this one list.
    const QStringList types = {"website", "application", "wifi",    "bank_card",   "email", "database",
                               "server",  "ssh",         "api_key", "certificate", "other"};
    // Maps a type to the id of its item, so later steps can pick out one of them, here the ssh
    // item.
    QMap<QString, QString> ids;
    for (const QString& type : types) {
        ids[type] =
            add({"--title", "Item " + type, "--type", type, "--username", "user-" + type}, "secret-" + type);
    }
    const Json all = json({"list", "--json", "--sort", "nameAscending"}, master + "\n");
    ASSERT_EQ(all.size(), types.size());
    // Both "api_key" and "application" begin with "ap"; i sorts before p, so the api_key item
    // comes first.
    EXPECT_EQ(all[0]["title"], "Item api_key");
    for (const auto& item : all) {
        // The listing must not carry the secret. The exact field count beside it makes a newly
        // added field fail here, so that someone looks at whether it belongs in a listing.
        EXPECT_FALSE(item.contains("password"));
        EXPECT_EQ(item.size(), 8u);
    }
    // The search text is in capitals and the title is not, so this also checks that case is
    // ignored.
    const Json found = json({"list", "--json", "--search", "ITEM WIFI"}, master + "\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["type"], "wifi");

    // The secret is held back in three steps: plain show hides it, --json leaves the field out
    // altogether, and --reveal brings it in.
    const CliRun hidden = cli({"show", ids["ssh"]}, master + "\n");
    EXPECT_EQ(hidden.exitCode, 0);
    EXPECT_FALSE(hidden.out.contains("secret-ssh"));
    const Json revealed = json({"show", ids["ssh"], "--reveal", "--json"}, master + "\n");
    EXPECT_EQ(revealed["password"], "secret-ssh");
    EXPECT_TRUE(revealed.contains("notes"));
    EXPECT_FALSE(json({"show", ids["ssh"], "--json"}, master + "\n").contains("password"));

    // edit changes what it is told to change. The user name is not mentioned, so it has to survive
    // along with the new title and secret.
    ASSERT_EQ(
        cli({"edit", ids["ssh"], "--title", "Renamed", "--secret-stdin"}, master + "\nnew-secret\n").exitCode,
        0);
    const Json edited = json({"show", ids["ssh"], "--reveal", "--json"}, master + "\n");
    EXPECT_EQ(edited["title"], "Renamed");
    EXPECT_EQ(edited["password"], "new-secret");
    EXPECT_EQ(edited["username"], "user-ssh");

    ASSERT_EQ(cli({"rm", ids["ssh"]}, master + "\n").exitCode, 0);
    EXPECT_EQ(json({"list", "--json"}, master + "\n").size(), types.size() - 1);
    // A second rm finds no such item in the vault and fails, so a script cannot mistake a wrong id
    // for a removal.
    EXPECT_EQ(cli({"rm", ids["ssh"]}, master + "\n").exitCode, 1);
}

TEST_F(CliTest, GroupsLimitAndDuplicates) {
    initVault();
    // Five groups reach the limit, so the sixth is refused because of the number and not because
    // of its name.
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(cli({"group", "add", QStringLiteral("G%1").arg(i)}, master + "\n").exitCode, 0);
    }
    const CliRun sixth = cli({"group", "add", "G6"}, master + "\n");
    EXPECT_EQ(sixth.exitCode, 1);
    EXPECT_EQ(sixth.err.trimmed(), QStringLiteral("最多只能创建5个分组"));
    const Json groups = json({"group", "list", "--json"}, master + "\n");
    ASSERT_EQ(groups.size(), 5u);
    QString g5;
    // The id is looked up by name, as the order of the listing is not part of this test.
    for (const auto& group : groups) {
        if (group["name"] == "G5") {
            g5 = QString::fromStdString(group["id"].get<std::string>());
        }
    }
    // Makes room first. With five groups the limit alone would be reason enough to refuse, and the
    // message about the duplicate name could not be told from it.
    ASSERT_EQ(cli({"group", "rm", g5}, master + "\n").exitCode, 0);
    const CliRun duplicate = cli({"group", "add", "G1"}, master + "\n");
    EXPECT_EQ(duplicate.exitCode, 1);
    EXPECT_EQ(duplicate.err.trimmed(), QStringLiteral("分组\"G1\"已存在"));

    add({"--title", "In group", "--group", "G2"}, "s");
    add({"--title", "Loose"}, "s");
    // --group takes the group's name here. The second item, added without a group, must not
    // appear.
    const Json inGroup = json({"list", "--json", "--group", "G2"}, master + "\n");
    ASSERT_EQ(inGroup.size(), 1u);
    EXPECT_EQ(inGroup[0]["title"], "In group");
}

// Time 59 with steps of 30 seconds gives the counter floor(59 / 30) = 1. The key is the published
// test key in Base32, so the eight digits are known beforehand. This needs no vault, which is why
// initVault comes later.
TEST_F(CliTest, TotpCodesForFixedTime) {
    // RFC 6238 appendix B, SHA-1, 8 digits.
    const CliRun code = cli({"totp", "code", "--secret-stdin", "--time", "59", "--digits", "8"},
                            "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ\n");
    EXPECT_EQ(code.exitCode, 0) << code.err.toStdString();
    EXPECT_EQ(code.out.trimmed(), QStringLiteral("94287082"));

    initVault();
    ASSERT_EQ(
        cli({"totp", "add"},
            master + "\notpauth://totp/Example:alice@example.com?secret=JBFHX9CSUMMI2IFV&issuer=Example\n")
            .exitCode,
        0);
    // The other way to add an entry: issuer and account as options and the Base32 secret alone on
    // the input line.
    ASSERT_EQ(cli({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nGEZDGNBVGY3TQOJQ\n")
                  .exitCode,
              0);
    // Twelve digits are more than the program accepts, so the link is refused; the list of two
    // entries below shows that nothing was stored.
    EXPECT_EQ(cli({"totp", "add"}, master + "\notpauth://totp/x?secret=AAAA&digits=12\n").exitCode, 1);
    const Json list = json({"totp", "list", "--json"}, master + "\n");
    ASSERT_EQ(list.size(), 2u);
    for (const auto& entry : list) {
        EXPECT_FALSE(entry.contains("secret"));
    }
    // Neither entry names a digit count, so both give six digits and it does not matter which one
    // is listed first.
    const QString id = QString::fromStdString(list[0]["id"].get<std::string>());
    const CliRun live = cli({"totp", "code", id}, master + "\n");
    EXPECT_EQ(live.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(live.out.trimmed()).hasMatch())
        << live.out.toStdString();
    // Removing one of the two entries leaves exactly the other in the list.
    ASSERT_EQ(cli({"totp", "rm", id}, master + "\n").exitCode, 0);
    EXPECT_EQ(json({"totp", "list", "--json"}, master + "\n").size(), 1u);

    // The secret is sealed at rest: the raw box holds no Base32 text of it.
    const CliRun dump = cli({"box", "dump", dataDir(), "totp"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_FALSE(dump.out.contains("JBFHX9CSUMMI2IFV"));
    EXPECT_FALSE(dump.out.contains("GEZDGNBVGY3TQOJQ"));
}

// box dump is given no password, so what it prints is what the file holds as it stands: one JSON
// object per line, with the secrets still sealed.
TEST_F(CliTest, BoxDumpListsEveryKeyInOrder) {
    initVault();
    add({"--title", "A"}, "top-secret");
    add({"--title", "B"}, "top-secret");
    const CliRun dump = cli({"box", "dump", dataDir(), "passwords"});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    const QStringList lines = dump.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    QStringList keys;
    for (const QString& line : lines) {
        const Json record = Json::parse(line.toStdString());
        ASSERT_TRUE(record.contains("key"));
        ASSERT_TRUE(record["value"].is_object());
        keys << QString::fromStdString(record["key"].get<std::string>());
    }
    // Comparing with a sorted copy checks the order itself and does not depend on which ids the
    // program made up.
    QStringList sorted = keys;
    sorted.sort();
    EXPECT_EQ(keys, sorted);
    EXPECT_FALSE(dump.out.contains("top-secret"));
}

TEST_F(CliTest, ExportImportRoundTripAndForeignBackup) {
    initVault();
    add({"--title", "Bank", "--type", "bank_card"}, "pin-1234");
    const CliRun exported = cli({"export", "--out", homePath}, master + "\n");
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // The path stands on the last line of the output, after anything else the export prints.
    const QString path = exported.out.trimmed().split('\n').last();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // Re-importing merges by id: still one item.
    const CliRun again = cli({"import", path}, master + "\n");
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("导入成功"))) << again.out.toStdString();

    // Another installation (another master password) needs the backup's password.
    QTemporaryDir otherHome;
    // From here on the helpers work for a second user with no vault and no keyring. The backup can
    // still be read, because the first temporary home exists until the test ends.
    homePath = otherHome.path();
    initVault();
    const CliRun refused = cli({"import", path}, master + "\n");
    // Same password text, but a different salt: the vault key differs.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("请输入导出此备份时使用的密码")))
        << refused.err.toStdString();
    // Two passwords are read in order: that of the vault being written to, then the one the backup
    // was made with. Here they are the same text, yet they lead to different keys.
    const CliRun imported = cli({"import", path, "--backup-password-stdin"}, master + "\n" + master + "\n");
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const Json list = json({"list", "--json"}, master + "\n");
    ASSERT_EQ(list.size(), 1u);
    const QString id = QString::fromStdString(list[0]["id"].get<std::string>());
    // Shows that the secret was sealed again under the new vault's key. A title in the list alone
    // would not prove that.
    EXPECT_EQ(json({"show", id, "--reveal", "--json"}, master + "\n")["password"], "pin-1234");
}

// Writes fail as on a full disk (a file-size limit far below every box): every
// change exits 1 with the reason on standard error, prints nothing on
// standard output, and the vault is as it was.
TEST_F(CliTest, EveryChangeFailsLoudlyWhenItsWriteFails) {
    // All setup happens without a limit: one item, one group, one authenticator, a backup and a
    // foreign export, so that each kind of change below has something to work on.
    initVault();
    const QString id = add({"--title", "Kept"}, "kept-secret");
    ASSERT_EQ(cli({"group", "add", "Work"}, master + "\n").exitCode, 0);
    const CliRun totp =
        cli({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nGEZDGNBVGY3TQOJQ\n");
    ASSERT_EQ(totp.exitCode, 0) << totp.err.toStdString();
    const QString totpId = totp.out.trimmed();
    const CliRun exported = cli({"export", "--out", homePath}, master + "\n");
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QString backup = exported.out.trimmed().split('\n').last();
    // The name needs the .csv ending. Closing the file leaves it on disk, and it is deleted with
    // the object at the end of the test.
    QTemporaryFile csv(QDir(homePath).filePath(QStringLiteral("XXXXXX.csv")));
    ASSERT_TRUE(csv.open());
    csv.write("name,url,username,password\nMail,https://mail.example,me,mail-pw\n");
    csv.close();
    // The three lists are read through the program before the limit applies, so the comparison at
    // the end covers what a user would see.
    const Json items = json({"list", "--json"}, master + "\n");
    const Json groups = json({"group", "list", "--json"}, master + "\n");
    const Json entries = json({"totp", "list", "--json"}, master + "\n");

    // Takes effect with the next cli call. Helpers that must succeed cannot be used again until it
    // is lifted.
    fileSizeLimit = 16;
    for (const char* name : {"passwords", "groups", "totp"}) {
        // The limit has to be smaller than each box. If a box were shorter than 16 bytes, writing
        // it could succeed and its case would prove nothing.
        ASSERT_GT(QFileInfo(box(name)).size(), fileSizeLimit) << name;
    }
    // A complete, valid command with its input, so that the write is what makes it fail.
    struct Case {
        QStringList args;
        QString input;
    };
    const QString link = QStringLiteral("otpauth://totp/Other:me?secret=JBFHX9CSUMMI2IFV&issuer=Other");
    // The rows cover changes to items, groups and authenticators, both kinds of import, and an
    // export, whose target lies outside the vault.
    const QList<Case> cases = {
        {{"add", "--title", "New"}, master + "\nnew-secret\n"},
        {{"edit", id, "--title", "Changed"}, master + "\n"},
        {{"rm", id}, master + "\n"},
        {{"health", "ignore", id}, master + "\n"},
        {{"group", "add", "Home"}, master + "\n"},
        {{"group", "rm", "Work"}, master + "\n"},
        {{"totp", "add"}, master + "\n" + link + "\n"},
        {{"totp", "add", "--issuer", "Other", "--account", "me"}, master + "\nJBFHX9CSUMMI2IFV\n"},
        {{"totp", "rm", totpId}, master + "\n"},
        {{"import", backup}, master + "\n"},
        {{"import-from", csv.fileName()}, master + "\n"},
        {{"export", "--out", QDir(homePath).filePath(QStringLiteral("copy.json"))}, master + "\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args, c.input);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 1) << what << ": " << run.out.toStdString();
        // Scripts read an id or a path from standard output, so nothing that looks like success
        // may be printed there.
        EXPECT_TRUE(run.out.trimmed().isEmpty()) << what << ": " << run.out.toStdString();
        // This is the system's own text for the error, so it is English even among Chinese
        // messages. It proves that the real cause is passed on.
        EXPECT_TRUE(run.err.contains(QStringLiteral("File too large")))
            << what << ": " << run.err.toStdString();
    }

    // Lifted before the comparison, so that these reads run as in normal use.
    fileSizeLimit = -1;
    EXPECT_EQ(json({"list", "--json"}, master + "\n"), items);
    EXPECT_EQ(json({"group", "list", "--json"}, master + "\n"), groups);
    EXPECT_EQ(json({"totp", "list", "--json"}, master + "\n"), entries);
    // A failed export must not leave a cut-off file that could be taken for a backup.
    EXPECT_FALSE(QFileInfo::exists(QDir(homePath).filePath(QStringLiteral("copy.json"))));
}

TEST_F(CliTest, ExportNeverOverwritesUnlessForcedAndNeverWritesIntoTheDataDirectory) {
    initVault();
    add({"--title", "Bank"}, "pin-1234");
    const QString existing = QDir(homePath).filePath(QStringLiteral("existing.json"));
    {
        // The inner block closes the file, so its content is on disk before the program looks at
        // it.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const CliRun refused = cli({"export", "--out", existing}, master + "\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("文件已存在，未覆盖: ") + existing))
        << refused.err.toStdString();
    // The content is compared as well as the code, since a program could report the refusal after
    // it had already emptied the file.
    EXPECT_EQ(contentOf(existing), QByteArray("keep me"));
    // --force is about the file named by --out; without one it has no meaning and is a usage
    // error.
    EXPECT_EQ(cli({"export", "--force"}, master + "\n").exitCode, 2);

    const CliRun forced = cli({"export", "--out", existing, "--force"}, master + "\n");
    ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_EQ(forced.out.trimmed().split('\n').last(), existing);
    // A full parse proves that the old content was replaced as a whole, with nothing of it left at
    // the end.
    const Json written = Json::parse(contentOf(existing).toStdString());
    EXPECT_TRUE(written.contains("checksum"));
    // The result is empty when neither the group nor others have a permission bit, whatever the
    // owner's bits are.
    EXPECT_EQ(QFileInfo(existing).permissions() & othersAccess, QFileDevice::Permissions());

    // Every way of naming a place inside the data directory is refused, even with --force.
    const QDir homeDir(homePath);
    // The three links lead to a box, to the data directory and to a file in it that does not
    // exist. The last one matters because writing through such a link would create the file inside
    // the vault.
    ASSERT_TRUE(QFile::link(box("passwords"), homeDir.filePath(QStringLiteral("box-link"))));
    ASSERT_TRUE(QFile::link(dataDir(), homeDir.filePath(QStringLiteral("data-link"))));
    ASSERT_TRUE(QFile::link(QDir(dataDir()).filePath(QStringLiteral("fresh.json")),
                            homeDir.filePath(QStringLiteral("dangling"))));
    const QStringList inside = {
        box("passwords"),
        dataDir(),
        homeDir.filePath(QStringLiteral("Documents/../Documents/quill_mere_data/new.json")),
        homeDir.filePath(QStringLiteral("box-link")),
        homeDir.filePath(QStringLiteral("data-link/new.json")),
        homeDir.filePath(QStringLiteral("dangling")),
    };
    // Content and names are both recorded. Hidden entries are included, so a temporary file left
    // behind by a refused export would show as well.
    const QByteArray boxBefore = contentOf(box("passwords"));
    const QStringList filesBefore =
        QDir(dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& target : inside) {
        const CliRun run = cli({"export", "--out", target, "--force"}, master + "\n");
        EXPECT_EQ(run.exitCode, 1) << target.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("不能把备份写入数据目录"))) << run.err.toStdString();
        EXPECT_EQ(contentOf(box("passwords")), boxBefore) << target.toStdString();
        EXPECT_EQ(QDir(dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  filesBefore)
            << target.toStdString();
    }
    const Json list = json({"list", "--json"}, master + "\n");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["title"], "Bank");
}

// Both kinds of record, an item and an authenticator, are checked after the change, because each
// holds a sealed secret that has to be opened with the new password.
TEST_F(CliTest, PasswdKeepsEverySecret) {
    initVault();
    const QString id = add({"--title", "Mail", "--type", "email"}, "mail-secret");
    ASSERT_EQ(cli({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nJBFHX9CSUMMI2IFV\n")
                  .exitCode,
              0);
    // A wrong current password stops the change even though the new one was given twice correctly.
    EXPECT_EQ(cli({"passwd"}, QStringLiteral("wrong-password\nnew-password-1\nnew-password-1\n")).exitCode,
              1);
    const CliRun changed = cli({"passwd"}, master + "\nnew-password-1\nnew-password-1\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    // The old password must stop working, otherwise the change would merely have added a second
    // one.
    EXPECT_EQ(cli({"list"}, master + "\n").exitCode, 1);
    EXPECT_EQ(json({"show", id, "--reveal", "--json"}, QStringLiteral("new-password-1\n"))["password"],
              "mail-secret");
    const Json totp = json({"totp", "list", "--json"}, QStringLiteral("new-password-1\n"));
    ASSERT_EQ(totp.size(), 1u);
    // Computing a code needs the secret itself, so this goes further than listing the entry, which
    // shows no secret.
    EXPECT_EQ(cli({"totp", "code", QString::fromStdString(totp[0]["id"].get<std::string>())},
                  QStringLiteral("new-password-1\n"))
                  .exitCode,
              0);
}

// The server lives in this test process and answers while finish runs its event loop. A blocking
// wait there would leave the command without a reply.
TEST_F(CliTest, SyncAgainstLocalServer) {
    testing::TestSyncServer server;
    // The server asks for this header, so the steps below succeed when the stored token is sent
    // with each request.
    server.requireHeader("Authorization", "Bearer sync-token");
    initVault();
    add({"--title", "Synced"}, "synced-secret");
    // The token follows the master password on standard input. It is stored here, and the later
    // sync commands do not name it again.
    ASSERT_EQ(cli({"sync", "configure", "--url", server.url(), "--auth", "bearer", "--token-stdin"},
                  master + "\nsync-token\n")
                  .exitCode,
              0);
    const CliRun test = cli({"sync", "test"}, master + "\n");
    EXPECT_EQ(test.exitCode, 0) << test.err.toStdString();
    const CliRun upload = cli({"sync", "upload"}, master + "\n");
    ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    EXPECT_EQ(upload.out.trimmed(), QStringLiteral("数据上传成功"));
    ASSERT_TRUE(server.stored().has_value());
    // What reached the server must not contain the item's secret in readable form.
    EXPECT_FALSE(server.stored()->contains("synced-secret"));
    const CliRun download = cli({"sync", "download"}, master + "\n");
    EXPECT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_TRUE(download.out.startsWith(QStringLiteral("下载完成，导入成功"))) << download.out.toStdString();
}

// A change in progress elsewhere (its lock held): reading goes on, a change
// waits for it as long as --wait says and then fails in plain words.
TEST_F(CliTest, AChangeInProgressElsewhereDelaysOnlyChanges) {
    initVault();
    const QString id = add({"--title", "Kept"}, "kept-secret");
    // The bytes of the box before the blocked change, compared again once it has failed.
    const QByteArray stored = contentOf(box("passwords"));
    {
        // The lock belongs to this object and is released at the end of the block, so the lines
        // after it run against a free vault.
        const auto held = FileLock::acquire(QDir(dataDir()).filePath(QStringLiteral("passwords.lock")));
        const CliRun list = cli({"list", "--json"}, master + "\n");
        EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
        EXPECT_TRUE(list.out.contains(id));
        // Zero seconds makes the command give up at once, which keeps the test short and puts a
        // known number into the message.
        const CliRun run = cli({"--wait", "0", "add", "--title", "Blocked"}, master + "\nblocked\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(
            run.err.trimmed(),
            QStringLiteral(
                "quillmere-cli: 密码库正忙：另一个进程已将其锁定 0 秒（可用 --wait SECONDS 等待更久）"));
        EXPECT_EQ(contentOf(box("passwords")), stored);
    }
    // A wait time that is not a number is a usage error, whether or not the vault is busy.
    EXPECT_EQ(cli({"--wait", "ten", "list"}, master + "\n").exitCode, 2);
    // The same kind of command succeeds as soon as the lock is gone; with the first item that
    // makes two.
    add({"--title", "Later"}, "later");
    EXPECT_EQ(json({"list", "--json"}, master + "\n").size(), 2u);
}

// Readers and writers started together: every one succeeds, readers see whole
// lists, and nothing a writer reported is lost. The lock files stay.
TEST_F(CliTest, ParallelReadersAndWritersAllSucceed) {
    // Everything here runs offline, which avoids starting a bus and a keyring daemon for each of
    // the many processes.
    ASSERT_EQ(offline({"init"}, master + "\n").exitCode, 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(offline({"add", "--title", QStringLiteral("Before %1").arg(i)}, master + "\ns\n").exitCode,
                  0);
    }
    std::vector<std::unique_ptr<QProcess>> readers;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < 8; ++i) {
        readers.push_back(std::make_unique<QProcess>());
        // Started without waiting, so the readers run side by side with the writers started next.
        startOffline(*readers.back(), {"list", "--json"}, master + "\n");
    }
    for (int i = 0; i < 4; ++i) {
        writers.push_back(std::make_unique<QProcess>());
        // The writers queue for one lock, so each gets 120 seconds to wait its turn. The wait for
        // the process below is longer still, so that the program's own message would come first.
        startOffline(*writers.back(),
                     {"--wait", "120", "add", "--title", QStringLiteral("Parallel %1").arg(i)},
                     master + "\nparallel\n");
    }
    QStringList added;
    for (const auto& writer : writers) {
        ASSERT_TRUE(writer->waitForFinished(180000));
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().constData();
        // The printed id is the writer's promise that its item is stored; each one is looked for
        // in the final list.
        added << QString::fromUtf8(writer->readAllStandardOutput()).trimmed();
    }
    for (const auto& reader : readers) {
        ASSERT_TRUE(reader->waitForFinished(180000));
        EXPECT_EQ(reader->exitCode(), 0) << reader->readAllStandardError().constData();
        const Json list = Json::parse(reader->readAllStandardOutput().toStdString());
        // Three items exist before the start and four writers add one each, so a reader sees
        // between 3 and 3 + 4 = 7, depending on when it read. A half-written list would already
        // have failed to parse.
        EXPECT_GE(list.size(), 3u);
        EXPECT_LE(list.size(), 7u);
    }
    const QString all = offline({"list", "--json"}, master + "\n").out;
    EXPECT_EQ(Json::parse(all.toStdString()).size(), 7u);
    for (const QString& id : added) {
        EXPECT_TRUE(all.contains(id)) << id.toStdString();
    }
    // Lock files are left in place on purpose: the next process locks the same file, and deleting
    // it in between would let two processes hold different files under one name.
    for (const char* name : {"passwords", "groups", "settings", "totp"}) {
        EXPECT_TRUE(QFile::exists(QDir(dataDir()).filePath(QLatin1String(name) + ".lock"))) << name;
    }
}

TEST_F(CliTest, NoSecretInArgumentsOrOutput) {
    initVault();
    const QString id = add({"--title", "Quiet", "--username", "me"}, "never-printed");
    // show is used without --reveal, so the item's secret has no reason to appear. The master
    // password must appear on neither stream.
    for (const QStringList& args :
         {QStringList{"list"}, QStringList{"list", "--json"}, QStringList{"show", id}}) {
        const CliRun run = cli(args, master + "\n");
        EXPECT_FALSE(run.out.contains("never-printed"));
        EXPECT_FALSE(run.out.contains(master));
        EXPECT_FALSE(run.err.contains(master));
    }
}

TEST_F(CliTest, EditMovesAnItemIntoAGroupAndBackOut) {
    initVault();
    const QString groupId = cli({"group", "add", "Work"}, master + "\n").out.trimmed();
    const QString id = add({"--title", "Mail"}, "s");
    const CliRun moved = cli({"edit", id, "--group", "Work"}, master + "\n");
    ASSERT_EQ(moved.exitCode, 0) << moved.err.toStdString();
    // The item stores the group's id, which is what group add printed, while the readable view
    // below shows the group's name.
    EXPECT_EQ(json({"show", id, "--json"}, master + "\n")["groupId"], groupId.toStdString());
    EXPECT_TRUE(cli({"show", id}, master + "\n").out.contains(QStringLiteral("分组: Work")));

    ASSERT_EQ(cli({"edit", id, "--group", ""}, master + "\n").exitCode, 0);
    // An empty group name takes the item out of its group. In JSON that state has the id
    // "default", and the readable view says the item has no group.
    EXPECT_EQ(json({"show", id, "--json"}, master + "\n")["groupId"], "default");
    EXPECT_TRUE(cli({"show", id}, master + "\n").out.contains(QStringLiteral("分组: 无分组")));

    // Groups are removed by name as well as by id; items say so when removed.
    const CliRun removedGroup = cli({"group", "rm", "Work"}, master + "\n");
    EXPECT_EQ(removedGroup.exitCode, 0) << removedGroup.err.toStdString();
    EXPECT_EQ(json({"group", "list", "--json"}, master + "\n").size(), 0u);
    const CliRun removed = cli({"rm", id}, master + "\n");
    EXPECT_EQ(removed.exitCode, 0);
    EXPECT_FALSE(removed.out.trimmed().isEmpty());
}

TEST_F(CliTest, IdsMayBeShortenedWhileUnique) {
    // Starts with an empty vault, so the ids made below are the complete set that a prefix can
    // match.
    initVault();
    // Seventeen ids: at least two share their first hexadecimal digit.
    QMap<QChar, QStringList> byFirst;
    QString someId;
    for (int i = 0; i < 17; ++i) {
        someId = add({"--title", QStringLiteral("Item %1").arg(i)}, "s");
        byFirst[someId[0]] << someId;
    }
    // Thirteen characters leave practically no chance that two of seventeen ids share them, so
    // this prefix has to find one item.
    const CliRun shortened = cli({"show", someId.left(13), "--json"}, master + "\n");
    ASSERT_EQ(shortened.exitCode, 0) << shortened.err.toStdString();
    EXPECT_EQ(Json::parse(shortened.out.toStdString())["id"], someId.toStdString());
    for (auto it = byFirst.begin(); it != byFirst.end(); ++it) {
        // A first digit used by one id would be a valid short form and succeed, so the loop looks
        // for one that two or more ids share.
        if (it.value().size() < 2) {
            continue;
        }
        const CliRun ambiguous = cli({"show", QString(it.key())}, master + "\n");
        EXPECT_EQ(ambiguous.exitCode, 1);
        EXPECT_TRUE(ambiguous.err.startsWith(QStringLiteral("ID 前缀不唯一：")))
            << ambiguous.err.toStdString();
        // The message has to name each candidate, so that the user can pick a longer prefix from
        // it.
        for (const QString& id : it.value()) {
            EXPECT_TRUE(ambiguous.err.contains(id));
        }
        // One ambiguous digit is enough; trying the others would check the same thing again.
        break;
    }
}

// Scripts name an item by its exact title and take one value out of it, with
// nothing else on standard output.
TEST_F(CliTest, ItemsAreNamedByTitleAndOneFieldIsPrintedAlone) {
    initVault();
    const QString mail = add({"--title", "Mail", "--username", "me@example.com", "--url",
                              "https://mail.example", "--notes", "first note"},
                             "mail-secret");
    // Two items share this title on purpose. They serve the ambiguous cases further down, so their
    // ids are kept.
    const QString bank1 = add({"--title", "Bank"}, "b1");
    const QString bank2 = add({"--title", "Bank"}, "b2");
    ASSERT_EQ(cli({"totp", "add", "--issuer", "Forge", "--account", "bob"}, master + "\nGEZDGNBVGY3TQOJQ\n")
                  .exitCode,
              0);
    struct Case {
        QStringList args;
        QString out;  // empty: checked below
    };
    // The output is compared untrimmed: the value and one line break, nothing else. The last two
    // rows use a full id and a short one in place of the title.
    const QList<Case> cases = {
        {{"show", "Mail", "--field", "password"}, "mail-secret\n"},
        {{"show", "Mail", "--field", "username"}, "me@example.com\n"},
        {{"show", "Mail", "--field", "url"}, "https://mail.example\n"},
        {{"show", "Mail", "--field", "notes"}, "first note\n"},
        {{"show", mail, "--field", "password"}, "mail-secret\n"},
        {{"show", mail.left(12), "--field", "username"}, "me@example.com\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args, master + "\n");
        EXPECT_EQ(run.exitCode, 0) << c.args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << c.args.join(' ').toStdString();
    }
    // Six digits and one line break make up the whole output. The code itself depends on the time
    // of the run and cannot be written down.
    const QRegularExpression code(QStringLiteral("^\\d{6}\n$"));
    // Two commands lead to the same kind of answer, and both find the authenticator by its issuer.
    for (const QStringList& args :
         {QStringList{"show", "Forge", "--field", "totp"}, QStringList{"totp", "code", "Forge"}}) {
        const CliRun run = cli(args, master + "\n");
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(code.match(run.out).hasMatch()) << run.out.toStdString();
    }

    // A shared title names no item: every candidate is listed, nothing changes.
    for (const QStringList& args : {QStringList{"show", "Bank"}, QStringList{"rm", "Bank"},
                                    QStringList{"edit", "Bank", "--title", "Other"}}) {
        const CliRun run = cli(args, master + "\n");
        EXPECT_EQ(run.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(bank1) && run.err.contains(bank2)) << run.err.toStdString();
    }
    // Both items are still there after the refused rm and edit.
    EXPECT_EQ(json({"list", "--json", "--search", "Bank"}, master + "\n").size(), 2u);

    // edit and rm reach an item by its title too.
    ASSERT_EQ(cli({"edit", "Mail", "--title", "Post"}, master + "\n").exitCode, 0);
    EXPECT_EQ(cli({"show", "Post", "--field", "password"}, master + "\n").out, "mail-secret\n");
    // The old title leads nowhere after the rename, so the title is looked up in the current data.
    EXPECT_EQ(cli({"show", "Mail"}, master + "\n").exitCode, 1);
    ASSERT_EQ(cli({"rm", "Post"}, master + "\n").exitCode, 0);
    EXPECT_EQ(cli({"show", mail}, master + "\n").exitCode, 1);

    // The title is the ambiguous one, which by itself gives code 1. Code 2 shows that the unknown
    // field and the clash of --field with --json are found before an item is looked up.
    for (const QStringList& args : {QStringList{"show", "Bank", "--field", "pin"},
                                    QStringList{"show", "Bank", "--field", "password", "--json"}}) {
        EXPECT_EQ(cli(args, master + "\n").exitCode, 2) << args.join(' ').toStdString();
    }
}

// What scripts feed add and edit: an empty secret line is refused unless asked
// for, notes of any length come from the input, bytes that are not UTF-8 are
// refused instead of being stored changed, and an edit that changes nothing
// writes nothing.
TEST_F(CliTest, AddAndEditTakeTheirInputAsGiven) {
    initVault();
    const QByteArray before = contentOf(box("passwords"));
    // A command that must be refused, with its input as raw bytes and a piece of the message that
    // tells the user why.
    struct Refused {
        QStringList args;
        QByteArray input;
        QString error;
    };
    const QByteArray m = master.toUtf8() + "\n";
    // The bad bytes stand in turn in the secret, in the notes and in the master password itself.
    // The first row has an empty secret line, and its message names the option that would allow
    // it.
    const QList<Refused> refused = {
        {{"add", "--title", "Empty"}, m + "\n", "--allow-empty"},
        {{"add", "--title", "Latin-1"}, m + "caf\xe9\n", "UTF-8"},
        {{"add", "--title", "Notes", "--notes-stdin"}, m + "s\nbad \xff\xfe notes\n", "UTF-8"},
        {{"list"}, "correct horse \xff\n", "UTF-8"},
    };
    for (const Refused& c : refused) {
        // cliBytes is needed here, because a QString would turn the invalid bytes into replacement
        // characters before the program saw them.
        const CliRun run = cliBytes(c.args, c.input);
        EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    }
    // A single comparison after the loop covers the four refusals together: none of them touched
    // the box.
    EXPECT_EQ(contentOf(box("passwords")), before);
    // The two ways of giving notes exclude each other, so using both is a usage error.
    EXPECT_EQ(cli({"add", "--title", "x", "--notes", "a", "--notes-stdin"}, master + "\ns\n").exitCode, 2);

    const QString empty = add({"--title", "Empty", "--allow-empty"}, "");
    // An empty value still prints its line break, so a script reads one empty line and not an
    // error.
    EXPECT_EQ(cli({"show", empty, "--field", "password"}, master + "\n").out, "\n");

    // Longer than one command-line argument may be (128 KiB on Linux).
    QString notes;
    // A line has 45 bytes plus its number in UTF-8, so 4000 lines come to about 195,000 bytes,
    // well above the 131,072 that one argument may have.
    for (int line = 0; line < 4000; ++line) {
        notes += QStringLiteral("line %1 of the notes, with \"quotes\" and 中文\n").arg(line);
    }
    // The helper adds a line break of its own at the end, and the program drops one final break
    // from the notes. Without the chop the text sent and the text read back would differ by one.
    notes.chop(1);
    const QString id = add({"--title", "Long", "--notes-stdin"}, "long-secret\n" + notes);
    Json shown = json({"show", id, "--json", "--reveal"}, master + "\n");
    EXPECT_EQ(QString::fromStdString(shown["notes"].get<std::string>()), notes);
    EXPECT_EQ(shown["password"], "long-secret");
    // The order is fixed: the secret takes one line and the notes take the rest. The closing CR LF
    // is dropped as well, so "short" is stored without it.
    ASSERT_EQ(
        cli({"edit", id, "--secret-stdin", "--notes-stdin"}, master + "\nnew-secret\nshort\r\n").exitCode, 0);
    shown = json({"show", id, "--json", "--reveal"}, master + "\n");
    EXPECT_EQ(shown["notes"], "short");
    EXPECT_EQ(shown["password"], "new-secret");

    // Setting what is already there is no change: same update time, same file.
    const QByteArray stored = contentOf(box("passwords"));
    // One call names no field at all, the other repeats the present values. Both have to succeed
    // and print the id, as a changing edit would.
    for (const QStringList& args :
         {QStringList{"edit", id}, QStringList{"edit", id, "--title", "Long", "--notes", "short"}}) {
        const CliRun run = cli(args, master + "\n");
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.trimmed(), id);
    }
    // Equal bytes show that the file was not rewritten with the same values, which a comparison of
    // the listed data could not tell.
    EXPECT_EQ(contentOf(box("passwords")), stored);
    EXPECT_EQ(json({"show", id, "--json"}, master + "\n")["updatedAt"], shown["updatedAt"]);
    ASSERT_EQ(cli({"edit", id, "--title", "Longer"}, master + "\n").exitCode, 0);
    // The counter-check: a real change does alter the file, so the equality above was not an
    // accident of how the box is read here.
    EXPECT_NE(contentOf(box("passwords")), stored);
}

// A new keyring, a reset one, a new machine: the folder keeps its own proof,
// so the vault opens with its password alone and is never set up again.
TEST_F(CliTest, AVaultFolderOpensWithItsPasswordAfterTheKeyringIsReset) {
    // Writes the proof to the folder as well as to the keyring; the next steps remove the
    // keyring's side and rely on the folder's.
    initVault();
    const QString id = add({"--title", "Kept"}, "kept-secret");
    ASSERT_TRUE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("vault_credentials.json"))));
    // The keyring daemon keeps its files here, below the private home. The next session starts
    // with an empty keyring, as on a new machine.
    ASSERT_TRUE(QDir(QDir(homePath).filePath(QStringLiteral(".local/share/keyrings"))).removeRecursively());

    EXPECT_EQ(json({"show", id, "--reveal", "--json"}, master + "\n")["password"], "kept-secret");
    // init must recognise the vault by its folder even though the keyring knows nothing of it. A
    // second set-up would make the stored items unreadable.
    const CliRun again = cli({QStringLiteral("init")}, QStringLiteral("another password\n"));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err.trimmed(), QStringLiteral("主密码已存在"));
    EXPECT_EQ(cli({"list"}, QStringLiteral("another password\n")).exitCode, 1);
}

// A folder from before it kept its own proof, whose password this keyring
// lacks: a new password would leave its records unreadable, whatever they are.
TEST_F(CliTest, InitRefusesAVaultWhosePasswordThisKeyringLacks) {
    // A kind of record that alone has to be enough to make init refuse: one row has items but no
    // authenticators, the other has the reverse.
    struct Case {
        const char* name;
        QStringList args;
        QString secret;
    };
    const Case cases[] = {
        {"password items", {"add", "--title", "Kept"}, QStringLiteral("kept-secret")},
        {"authenticator entries only",
         {"totp", "add", "--issuer", "Acme", "--account", "bob"},
         QStringLiteral("JBFHX9CSUMMI2IFV")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty home. Deleting the whole directory also removes the keyring
        // files, so the case before leaves nothing behind.
        SetUp();
        QDir(homePath).removeRecursively();
        QDir().mkpath(homePath);
        initVault();
        ASSERT_EQ(cli(c.args, master + "\n" + c.secret + "\n").exitCode, 0);
        // With the proof gone from the folder and, in the next step, from the keyring, the sealed
        // records are the only sign that a password was ever set.
        ASSERT_TRUE(QFile::remove(QDir(dataDir()).filePath(QStringLiteral("vault_credentials.json"))));
        ASSERT_TRUE(
            QDir(QDir(homePath).filePath(QStringLiteral(".local/share/keyrings"))).removeRecursively());
        const CliRun refused = cli({QStringLiteral("init")}, QStringLiteral("another password\n"));
        EXPECT_EQ(refused.exitCode, 1);
        // The keyring daemon, started again once its folder is gone, may first
        // write a line of its own to the error output it shares with the program.
        EXPECT_TRUE(refused.err.trimmed().endsWith(QStringLiteral(
            "此目录中已有密码库，但本机的凭据存储中没有它的主密码。请在新目录中初始化后导入备份。")))
            << refused.err.toStdString();
    }
}

// Over SSH, in cron or a container: every vault command works from the
// folder, and what keeps its values in the keyring says so in words.
TEST_F(CliTest, VaultCommandsWorkWithoutASecretService) {
    // The password changes halfway through, so the commands after the change also show that a
    // vault changed offline opens with the new one.
    const QString changed = QStringLiteral("changed offline 1");
    const CliRun init = offline({"init"}, master + "\n");
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    // The chosen folder is named in the message, because without the keyring the program cannot
    // know whether another one was set there.
    EXPECT_TRUE(init.err.contains(QStringLiteral("无法连接系统密钥环，使用默认数据目录: ") + dataDir()))
        << init.err.toStdString();
    const CliRun added = offline({"add", "--title", "Offline"}, master + "\noffline-secret\n");
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const QString id = added.out.trimmed();
    ASSERT_EQ(
        offline({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nJBFHX9CSUMMI2IFV\n")
            .exitCode,
        0);
    // Changing the password works from the folder alone; the keyring is brought up to date when
    // the vault is next opened in a session that has one.
    const CliRun passwd = offline({"passwd"}, master + "\n" + changed + "\n" + changed + "\n");
    ASSERT_EQ(passwd.exitCode, 0) << passwd.err.toStdString();

    // Keeps the results of the offline commands, so that one loop at the end can search their
    // error output for technical wording.
    QList<CliRun> runs = {init, added, passwd};
    for (const QStringList& args : {QStringList{"list", "--json"}, QStringList{"show", id, "--reveal"},
                                    QStringList{"totp", "list"}, QStringList{"export", "--out", homePath}}) {
        runs << offline(args, changed + "\n");
        EXPECT_EQ(runs.last().exitCode, 0) << args.join(' ').toStdString() << runs.last().err.toStdString();
    }
    // Index 4 is the show command: three results were in the list already, and the first pass of
    // the loop added number 3.
    EXPECT_TRUE(runs[4].out.contains(QStringLiteral("offline-secret")));
    EXPECT_EQ(offline({"list"}, master + "\n").err.trimmed().split('\n').last(), QStringLiteral("密码错误"));

    // Storing a token needs the keyring, so configure has to fail. Its message names the keyring
    // and the option that gives the token for a single run.
    const CliRun sync = offline(
        {"sync", "configure", "--url", "https://sync.example/vault", "--auth", "bearer", "--token-stdin"},
        changed + "\nsync-token\n");
    EXPECT_EQ(sync.exitCode, 1);
    EXPECT_TRUE(sync.err.contains(QStringLiteral("系统密钥环"))) << sync.err.toStdString();
    EXPECT_TRUE(sync.err.contains(QStringLiteral("--token-stdin"))) << sync.err.toStdString();
    runs << sync;
    // The server and its token given for one run need no keyring.
    testing::TestSyncServer server;
    server.requireHeader("Authorization", "Bearer sync-token");
    // Appended to upload and download alike. The token follows the vault password on standard
    // input in both calls.
    const QStringList serverArgs = {"--url", server.url(), "--auth", "bearer", "--token-stdin"};
    runs << offline(QStringList{"sync", "upload"} + serverArgs, changed + "\nsync-token\n");
    EXPECT_EQ(runs.last().exitCode, 0) << runs.last().err.toStdString();
    EXPECT_EQ(runs.last().out.trimmed(), QStringLiteral("数据上传成功"));
    runs << offline(QStringList{"sync", "download"} + serverArgs, changed + "\nsync-token\n");
    EXPECT_EQ(runs.last().exitCode, 0) << runs.last().err.toStdString();
    for (const CliRun& run : runs) {
        // Words from inside the bus and window system libraries. A user without a desktop should
        // get plain sentences instead.
        for (const char* raw : {"D-Bus", "DISPLAY", "autolaunch", "org.freedesktop"}) {
            EXPECT_FALSE(run.err.contains(QLatin1String(raw))) << run.err.toStdString();
        }
    }

    // Back in a session with a keyring, the same vault opens and the keyring learns it.
    EXPECT_EQ(json({"show", id, "--reveal", "--json"}, changed + "\n")["password"], "offline-secret");
}

// --data-dir and QUILLMERE_DATA_DIR name a vault folder for one run: it
// opens with its own password only, and the user's own vault is untouched.
TEST_F(CliTest, ADataDirectoryForOneRunOpensItsOwnVaultOnly) {
    initVault();
    add({"--title", "Home item"}, "home-secret");
    const QString other = QDir(homePath).filePath(QStringLiteral("elsewhere/vault"));
    const QString otherPassword = QStringLiteral("other password 2");
    // The folder does not exist yet. init creates it, prints its path and puts the proof file
    // inside.
    const CliRun init = cli({"--data-dir", other, "init"}, otherPassword + "\n");
    ASSERT_EQ(init.exitCode, 0) << init.err.toStdString();
    EXPECT_EQ(init.out.trimmed(), QStringLiteral("密码库已创建: ") + other);
    EXPECT_TRUE(QFileInfo::exists(QDir(other).filePath(QStringLiteral("vault_credentials.json"))));

    // Never checked against the user's vault, whose proof the keyring holds.
    const CliRun wrong = cli({"list", "--data-dir", other}, master + "\n");
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err.trimmed(), QStringLiteral("密码错误"));
    const QMap<QString, QString> inEnvironment = {{QStringLiteral("QUILLMERE_DATA_DIR"), other}};
    // Names the same folder through the environment variable, while the other calls use the
    // option, with a space or with an equals sign.
    const CliRun added =
        cli({"add", "--title", "Other item"}, otherPassword + "\nother-secret\n", inEnvironment);
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    // Here the variable names the user's own vault while the option names the other one. If the
    // variable won, the other password would fail.
    const QMap<QString, QString> misleading = {{QStringLiteral("QUILLMERE_DATA_DIR"), dataDir()}};
    // A lambda is used because the json helper takes no environment. It repeats that helper's
    // steps with the variable set.
    const Json listed = [&] {
        const CliRun run = cli({"--data-dir=" + other, "list", "--json"}, otherPassword + "\n", misleading);
        EXPECT_EQ(run.exitCode, 0) << "the option wins: " << run.err.toStdString();
        return Json::parse(run.out.toStdString());
    }();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["title"], "Other item");

    // The user's own vault still holds its one item, and the last check shows that the other
    // vault's password does not open it.
    const Json home = json({"list", "--json"}, master + "\n");
    ASSERT_EQ(home.size(), 1u);
    EXPECT_EQ(home[0]["title"], "Home item");
    EXPECT_EQ(cli({"list"}, otherPassword + "\n").exitCode, 1);

    // A copy of the user's folder opens with its password alone, offline too.
    const QString copy = QDir(homePath).filePath(QStringLiteral("copy"));
    QDir().mkpath(copy);
    // Just the boxes and the proof file are copied, without lock files. That has to be enough to
    // open the copy.
    for (const QString& name :
         QDir(dataDir()).entryList({"*.qmbox", "vault_credentials.json"}, QDir::Files)) {
        ASSERT_TRUE(QFile::copy(QDir(dataDir()).filePath(name), QDir(copy).filePath(name)));
    }
    const CliRun copied = offline({"--data-dir", copy, "list", "--json"}, master + "\n");
    ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    EXPECT_EQ(Json::parse(copied.out.toStdString())[0]["title"], "Home item");
    EXPECT_FALSE(copied.err.contains(QStringLiteral("系统密钥环"))) << "the keyring is never asked";
}

// Records sealed under another vault's key are listed with a mark and a
// warning, never left out, and give no secret.
TEST_F(CliTest, RecordsThatDoNotOpenAreListedMarkedAndFailTheListing) {
    initVault();
    const QString id = add({"--title", "Foreign"}, "foreign-secret");
    ASSERT_EQ(cli({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nJBFHX9CSUMMI2IFV\n")
                  .exitCode,
              0);
    const QString other = QDir(homePath).filePath(QStringLiteral("other"));
    const QString otherPassword = QStringLiteral("other password 3");
    // The second vault has a key of its own. Its boxes are swapped below, but its proof stays, so
    // its password is accepted while the records inside do not open.
    ASSERT_EQ(cli({"--data-dir", other, "init"}, otherPassword + "\n").exitCode, 0);
    for (const QString& box : {QStringLiteral("passwords.qmbox"), QStringLiteral("totp.qmbox")}) {
        // QFile::copy refuses to replace an existing file, so a box already there is removed
        // first. A missing one is no problem.
        QFile::remove(QDir(other).filePath(box));
        ASSERT_TRUE(QFile::copy(QDir(dataDir()).filePath(box), QDir(other).filePath(box)));
    }

    // Title and id can still be shown, as they are not part of what is sealed with the item's
    // secret. The listing is printed in full and fails nevertheless, so a script notices.
    const CliRun list = cli({"--data-dir", other, "list"}, otherPassword + "\n");
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_TRUE(list.out.contains(id + QStringLiteral("  Foreign"))) << list.out.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("[无法用当前主密码解密]"))) << list.out.toStdString();
    EXPECT_EQ(list.err.trimmed(),
              QStringLiteral("警告: 有 1 个密码条目无法用当前主密码解密，已在列表中标出"));
    const CliRun listJson = cli({"--data-dir", other, "list", "--json"}, otherPassword + "\n");
    EXPECT_EQ(listJson.exitCode, 1);
    // In JSON the mark is a field of the record, since the warning itself goes to standard error
    // and would break the output.
    EXPECT_EQ(Json::parse(listJson.out.toStdString())[0]["unreadable"], true);

    const CliRun totp = cli({"--data-dir", other, "totp", "list", "--json"}, otherPassword + "\n");
    EXPECT_EQ(totp.exitCode, 1);
    const Json entries = Json::parse(totp.out.toStdString());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["unreadable"], true);
    EXPECT_EQ(totp.err.trimmed(), QStringLiteral("警告: 有 1 个验证器无法用当前主密码解密，已在列表中标出"));
    const QString totpId = QString::fromStdString(entries[0]["id"].get<std::string>());
    // Both commands need the sealed value itself, so here the record fails with its own message
    // instead of a warning.
    for (const QStringList& args :
         {QStringList{"totp", "code", totpId}, QStringList{"show", id, "--reveal"}}) {
        const CliRun run = cli(QStringList{"--data-dir", other} + args, otherPassword + "\n");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("无法用当前主密码解密: "))) << run.err.toStdString();
    }
}

// No vault is created in this test, so each of these pages has to come from the program alone.
TEST_F(CliTest, EachCommandExplainsItself) {
    struct Case {
        QStringList args;
        QStringList shown;
    };
    // Each row gives texts that must appear somewhere in the page, such as the accepted values of
    // --sort and --type. sync --help names a command group and has to show its subcommands.
    const QList<Case> cases = {
        {{"list", "--help"},
         {"usage: quillmere-cli list", "--sort ORDER", "nameAscending", "createdAtDescending"}},
        {{"add", "--help"}, {"usage: quillmere-cli add", "--type TYPE", "bank_card", "api_key"}},
        {{"group", "rm", "--help"}, {"usage: quillmere-cli group rm ID|NAME"}},
        {{"totp", "code", "--help"}, {"--secret-stdin", "SHA256"}},
        {{"sync", "--help"}, {"quillmere-cli sync upload", "quillmere-cli sync download"}},
        {{"--help"}, {"usage: quillmere-cli COMMAND", "box dump"}},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args, {}, english);
        EXPECT_EQ(run.exitCode, 0) << c.args.join(' ').toStdString();
        for (const QString& text : c.shown) {
            EXPECT_TRUE(run.out.contains(text))
                << c.args.join(' ').toStdString() << ": " << text.toStdString();
        }
    }
}

TEST_F(CliTest, MissingInputIsNamedInWords) {
    initVault();
    struct Case {
        QStringList args;
        QString input;
        QString error;
    };
    // The rows stop the input one line earlier than the command needs: before the master password,
    // before the item's secret, and before the repeated new password. The last row gives all
    // lines, but the two new passwords differ.
    const QList<Case> cases = {
        {{"list"}, "", "标准输入中缺少主密码"},
        {{"add", "--title", "x"}, master + "\n", "标准输入中缺少密码"},
        {{"passwd"}, master + "\nnew-password-1\n", "标准输入中缺少确认新密码"},
        {{"passwd"}, master + "\nnew-password-1\nnew-password-2\n", "两次输入的密码不一致"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.args, c.input);
        EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString();
        // The exact comparison shows that one message is printed for the missing line and nothing
        // after it.
        EXPECT_EQ(run.err.trimmed(), c.error) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(cli({"list"}, master + "\n").exitCode, 0);  // the password did not change
}

TEST_F(CliTest, TotpSecretsNeverTravelAsArguments) {
    struct Case {
        QStringList args;
        QString pointer;
    };
    // Both rows put a secret where other users of the machine could read it in the process list.
    // The answer has to point to the way through standard input.
    const QList<Case> refused = {
        {{"totp", "add", "otpauth://totp/x?secret=JBFHX9CSUMMI2IFV"}, "quillmere-cli totp add"},
        {{"totp", "code", "--secret", "JBFHX9CSUMMI2IFV"}, "--secret-stdin"},
    };
    for (const Case& c : refused) {
        // No vault exists yet, so code 2 comes from reading the arguments alone.
        const CliRun run = cli(c.args, master + "\n");
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.pointer)) << run.err.toStdString();
    }
    // A code for a secret on input needs no vault at all.
    const CliRun code =
        cli({"totp", "code", "--secret-stdin", "--time", "59", "--algorithm", "SHA256", "--digits", "8"},
            "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQGEZA\n");
    EXPECT_EQ(code.exitCode, 0) << code.err.toStdString();
    // The same time as in the SHA-1 check but with another algorithm and a longer key, so a
    // program that ignored --algorithm would print a different code.
    EXPECT_EQ(code.out.trimmed(), QStringLiteral("46119246"));  // RFC 6238 appendix B

    initVault();
    const CliRun added = cli({"totp", "add"}, master + "\notpauth://totp/Acme:me?secret=JBFHX9CSUMMI2IFV\n");
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const Json list = json({"totp", "list", "--json"}, master + "\n");
    ASSERT_EQ(list.size(), 1u);
    // The id that add prints is the one the list shows, so a script can use it directly.
    EXPECT_EQ(added.out.trimmed().toStdString(), list[0]["id"].get<std::string>());
}

TEST_F(CliTest, NoCodeFromASecretOrAlgorithmThatAddWouldRefuse) {
    struct Case {
        QStringList args;
        QString input;
        QString reason;
    };
    const QString key = QStringLiteral("GEZDGNBVGY3TQOJQ\n");
    const QStringList code = {"totp", "code", "--secret-stdin"};
    // A Base32 text uses A to Z and 2 to 7. That rules out the first and third rows, and the
    // hyphen in the fourth is not skipped the way spaces are. The last two rows have a good key
    // and an algorithm that is not offered.
    const QList<Case> refused = {
        {code, "!!!\n", "无效的密钥"},
        {code, "\n", "无效的密钥"},
        {code, "0189\n", "无效的密钥"},  // no Base32 letter: the code of an empty key
        {code, "JBSWY3DP-EHPK3PXP\n", "无效的密钥"},
        {code + QStringList{"--algorithm", "MD5"}, key, "--algorithm 必须是 SHA1、SHA256 或 SHA512"},
        {code + QStringList{"--algorithm", "foo"}, key, "--algorithm 必须是 SHA1、SHA256 或 SHA512"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE((c.args.join(' ') + " < " + c.input).toStdString());
        const CliRun run = cli(c.args, c.input);
        // Code 2 and empty output: a code computed from a misread key would look valid and fail
        // later at the site, where the cause is hard to see.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    }
    // Lower case, spaces and padding, and the algorithm in any case, are fine.
    const CliRun lenient = cli(code + QStringList{"--time", "59", "--digits", "8", "--algorithm", "sha1"},
                               "gezd gnbv gy3t qojq gezd gnbv gy3t qojq====\n");
    EXPECT_EQ(lenient.exitCode, 0) << lenient.err.toStdString();
    // Time, digits and key match the published SHA-1 check used earlier in the suite, so getting
    // the same code proves that spaces and padding were dropped and lower case was read as upper
    // case.
    EXPECT_EQ(lenient.out.trimmed(), QStringLiteral("94287082"));

    initVault();
    const CliRun added = cli({"totp", "add", "--issuer", "Acme", "--account", "me"}, master + "\n!!!\n");
    EXPECT_EQ(added.exitCode, 2);
    EXPECT_TRUE(added.err.contains("无效的密钥")) << added.err.toStdString();
}

TEST_F(CliTest, ControlCharactersAreShownEscaped) {
    initVault();
    // The title mixes a line break, an escape sequence that would colour the terminal, a tab and a
    // carriage return. Each would change what a listing looks like if printed as it is.
    const QString title = QStringLiteral("line\nfake row\x1b[31m\tend\r");
    const QString id = add({"--title", title, "--username", QStringLiteral("me\x07")}, "s");
    // Line break, tab and carriage return have short forms; other control characters appear as \x
    // with two hexadecimal digits, such as \x1b.
    const QString escaped = QStringLiteral("line\\nfake row\\x1b[31m\\tend\\r");
    const CliRun listed = cli({"list"}, master + "\n");
    // One item has to stay one row. A raw line break would make the title look like a second
    // entry.
    EXPECT_EQ(listed.out.trimmed().split('\n').size(), 1) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(escaped)) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("me\\x07")));
    EXPECT_FALSE(listed.out.contains(QChar(0x1b)));
    const CliRun shown = cli({"show", id}, master + "\n");
    EXPECT_TRUE(shown.out.contains(QStringLiteral("标题: ") + escaped)) << shown.out.toStdString();
    EXPECT_FALSE(shown.out.contains(QChar(0x1b)));
    // JSON keeps the text as it is (its own escaping is exact).
    EXPECT_EQ(json({"show", id, "--json"}, master + "\n")["title"], title.toStdString());
}

TEST_F(CliTest, InvisibleAndDirectionChangingCharactersAreShownEscaped) {
    initVault();
    // A character that cannot be seen, or that reorders the text around it, and the escape it must
    // be shown as.
    struct Case {
        char32_t character;
        QString shown;
    };
    // The last row needs two escapes, as the character lies past U+FFFF. 0xE0001 - 0x10000 is
    // 0xD0001; its upper ten bits are 0x340, giving 0xDB40, and its lower ten are 1, giving
    // 0xDC01.
    const Case cases[] = {
        {U'\u202e', "\\u202e"},             // right-to-left override (Cf)
        {U'\u2066', "\\u2066"},             // left-to-right isolate (Cf)
        {U'\u200b', "\\u200b"},             // zero width space (Cf)
        {U'\u200f', "\\u200f"},             // right-to-left mark (Cf)
        {U'\u2028', "\\u2028"},             // line separator (Zl)
        {U'\u2029', "\\u2029"},             // paragraph separator (Zp)
        {U'\U000e0001', "\\udb40\\udc01"},  // language tag (Cf), past U+FFFF
    };
    QString title = QStringLiteral("txt.");
    QString escaped = title;
    for (const Case& c : cases) {
        // An ordinary letter after each character separates the escapes and shows that escaping
        // stops right after the character concerned.
        title += QString::fromUcs4(&c.character, 1) + QStringLiteral("x");
        escaped += c.shown + QStringLiteral("x");
    }
    title += QStringLiteral("é中");  // ordinary letters stay as they are
    escaped += QStringLiteral("é中");
    const QString id = add({"--title", title}, "s");
    for (const QStringList& args : {QStringList{"list"}, QStringList{"show", id}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliRun run = cli(args, master + "\n");
        EXPECT_TRUE(run.out.contains(escaped)) << run.out.toStdString();
        // Finding the escaped title is not enough: the raw character must also be absent from the
        // rest of the output.
        for (const Case& c : cases) {
            EXPECT_FALSE(run.out.contains(QString::fromUcs4(&c.character, 1))) << c.shown.toStdString();
        }
    }
    EXPECT_EQ(json({"show", id, "--json"}, master + "\n")["title"], title.toStdString());
}

TEST_F(CliTest, BoxDumpOnlyReads) {
    initVault();
    // Asking for a box that does not exist must fail without creating an empty one, which opening
    // it for writing would do.
    const CliRun missing = cli({"box", "dump", dataDir(), "nosuchbox"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(dataDir()).filePath(QStringLiteral("nosuchbox.qmbox"))));
    // A box name is not a path. Names with a slash or made of dots could lead out of the folder,
    // so they are refused as usage errors.
    for (const QString& name :
         {QStringLiteral("../passwords"), QStringLiteral("a/b"), QStringLiteral("..")}) {
        const CliRun run = cli({"box", "dump", dataDir(), name});
        EXPECT_EQ(run.exitCode, 2) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(homePath).filePath(QStringLiteral("Documents/b.qmbox"))));
}

// Runs against the real server program in a process of its own. Besides the transfer itself it
// checks that two devices cannot overwrite each other's data unnoticed.
TEST_F(CliTest, SyncAgainstTheSyncServer) {
    QProcessEnvironment serverEnv = QProcessEnvironment::systemEnvironment();
    // The server takes its password from its environment, so it does not stand in its argument
    // list.
    serverEnv.insert(QStringLiteral("QUILLMERE_SYNC_PASSWORD"), QStringLiteral("server-pw"));
    testing::SyncServerProcess server(
        QStringLiteral(QM_SERVER_PATH),
        {QStringLiteral("--auth"), QStringLiteral("basic"), QStringLiteral("--user"), QStringLiteral("alice"),
         QStringLiteral("--data"), QDir(homePath).filePath(QStringLiteral("server"))},
        serverEnv);
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    initVault();
    add({"--title", "Synced"}, "synced-secret");

    // Wrong server password first: the connection test fails, nothing is stored.
    ASSERT_EQ(cli({"sync", "configure", "--url", server.url(), "--auth", "basic", "--username", "alice",
                   "--password-stdin"},
                  master + "\nnot-it\n")
                  .exitCode,
              0);
    EXPECT_NE(cli({"sync", "test"}, master + "\n").exitCode, 0);
    const CliRun refused = cli({"sync", "upload"}, master + "\n");
    EXPECT_NE(refused.exitCode, 0);
    // The server's status code has to reach the user, because it tells a wrong password from an
    // unreachable host.
    EXPECT_TRUE(refused.err.contains(QStringLiteral("401"))) << refused.err.toStdString();

    // Configuring a second time replaces the stored password. The wrong one must not be kept
    // beside it.
    ASSERT_EQ(cli({"sync", "configure", "--url", server.url(), "--auth", "basic", "--username", "alice",
                   "--password-stdin"},
                  master + "\nserver-pw\n")
                  .exitCode,
              0);
    const CliRun test = cli({"sync", "test"}, master + "\n");
    EXPECT_EQ(test.exitCode, 0) << test.err.toStdString();
    // A server that has no document yet answers without data. The download fails with a message of
    // its own and must not be taken for an empty vault.
    const CliRun empty = cli({"sync", "download"}, master + "\n");
    EXPECT_NE(empty.exitCode, 0);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("服务器返回空数据"))) << empty.err.toStdString();

    const CliRun upload = cli({"sync", "upload"}, master + "\n");
    ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    EXPECT_EQ(upload.out.trimmed(), QStringLiteral("数据上传成功"));
    // What the server keeps is the encrypted document only.
    const QStringList files =
        QDir(QDir(homePath).filePath(QStringLiteral("server/uploads"))).entryList(QDir::Files);
    // One upload leaves one file, so files.front() below is the document just sent.
    ASSERT_EQ(files.size(), 1);
    QFile stored(QDir(homePath).filePath(QStringLiteral("server/uploads/")) + files.front());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    EXPECT_TRUE(bytes.contains("quillmere-encrypted"));
    EXPECT_FALSE(bytes.contains("synced-secret"));
    // The title must be missing too. The local list can show titles of items it cannot open, but
    // the uploaded document hides them along with the secrets.
    EXPECT_FALSE(bytes.contains("Synced"));

    const CliRun download = cli({"sync", "download"}, master + "\n");
    EXPECT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_TRUE(download.out.startsWith(QStringLiteral("下载完成，导入成功"))) << download.out.toStdString();
    // Searches the server's whole output so far, which includes the refused and the accepted
    // requests.
    EXPECT_FALSE(server.output().contains(QStringLiteral("server-pw")));

    // Another device (knowing no ETags) uploads a document of its own meanwhile.
    InMemoryCredentialStore otherDevice;
    // The second device is a SyncService in this process with a credential store of its own in
    // memory, so it shares nothing with the program except the server.
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = server.url();
    config.authType = SyncAuthType::basic;
    config.username = QStringLiteral("alice");
    config.password = QStringLiteral("server-pw");
    SyncService other(otherDevice);
    other.init(config);
    const auto current = testing::awaitTask(other.downloadData());
    ASSERT_TRUE(current);
    // Just the time stamp changes, which is enough to make it a different document. Json keeps the
    // order of the members, so dump() gives text that can be compared with what the server
    // returns.
    Json changed = Json::parse(current->documentJson.toStdString());
    changed["exportedAt"] = "2030-01-01T00:00:00.000";
    // Fetches what the server holds at the moment of the call, so it shows after each step whose
    // document is there.
    const auto served = [&other] {
        return testing::awaitTask(other.downloadData())->documentJson.toStdString();
    };
    ASSERT_TRUE(testing::awaitTask(other.uploadData(QString::fromStdString(changed.dump()))));

    // This installation last saw the earlier document: no silent overwrite.
    const CliRun conflict = cli({"sync", "upload"}, master + "\n");
    EXPECT_NE(conflict.exitCode, 0);
    EXPECT_TRUE(conflict.err.contains(QStringLiteral("上传失败：服务器上的数据已被其他设备更新，请先下载")))
        << conflict.err.toStdString();
    // The refused upload must have left the other device's document in place, not merely reported
    // an error.
    EXPECT_EQ(served(), changed.dump());
    // On purpose it may.
    const CliRun forced = cli({"sync", "upload", "--force"}, master + "\n");
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    // With --force the server holds this vault's document again, so the text no longer equals the
    // other device's.
    EXPECT_NE(served(), changed.dump());

    // After a download that merged the other device's document, uploads go through again.
    ASSERT_TRUE(testing::awaitTask(other.uploadData(QString::fromStdString(changed.dump()))));
    // The other device has written again just before, so a plain upload is refused once more. The
    // download that follows is what lets the last upload through.
    EXPECT_NE(cli({"sync", "upload"}, master + "\n").exitCode, 0);
    const CliRun merged = cli({"sync", "download"}, master + "\n");
    EXPECT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    const CliRun after = cli({"sync", "upload"}, master + "\n");
    EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
}

TEST_F(CliTest, AFirstUploadDoesNotReplaceADocumentItNeverSaw) {
    QProcessEnvironment serverEnv = QProcessEnvironment::systemEnvironment();
    serverEnv.insert(QStringLiteral("QUILLMERE_SYNC_TOKEN"), QStringLiteral("t0ken"));
    testing::SyncServerProcess server(
        QStringLiteral(QM_SERVER_PATH),
        {QStringLiteral("--auth"), QStringLiteral("bearer"), QStringLiteral("--data"),
         QDir(homePath).filePath(QStringLiteral("server"))},
        serverEnv);
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    // Another device's vault is on the server before this installation is set up.
    InMemoryCredentialStore otherDevice;
    // Set up without the command line, so that the document is on the server before this home even
    // has a vault.
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = server.url();
    config.authType = SyncAuthType::bearer;
    config.token = QStringLiteral("t0ken");
    SyncService other(otherDevice);
    other.init(config);
    // Has the outer form of an uploaded document. The test uploads it and compares it as text, and
    // does not open it.
    const QString theirs = QStringLiteral(
        R"({"version":"1.0","exportedAt":"2030-01-01T00:00:00.000","data":{"nonce":"","ciphertext":"","tag":""}})");
    ASSERT_TRUE(testing::awaitTask(other.uploadData(theirs)));
    const auto served = [&other] { return testing::awaitTask(other.downloadData())->documentJson; };

    initVault();
    ASSERT_EQ(cli({"sync", "configure", "--url", server.url(), "--auth", "bearer", "--token-stdin"},
                  master + "\nt0ken\n")
                  .exitCode,
              0);
    const CliRun conflict = cli({"sync", "upload"}, master + "\n");
    // This installation has no earlier state to compare with. It must treat the unknown document
    // as newer and not as an empty server.
    EXPECT_EQ(conflict.exitCode, 1);
    EXPECT_TRUE(conflict.err.contains(QStringLiteral("上传失败：服务器上的数据已被其他设备更新，请先下载")))
        << conflict.err.toStdString();
    EXPECT_EQ(served(), theirs);
    const CliRun forced = cli({"sync", "upload", "--force"}, master + "\n");
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_NE(served(), theirs);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// keepassxc-cli as a peer: runs one of its commands with the lines given on
// standard input; empty when it is not installed.
QString keepassxc(const QString& dir, const QStringList& args, const QString& input) {
    QProcess process;
    // The peer runs inside its own folder, so the tests can name databases by bare file names.
    process.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A Qt program can fail to start without a display; the offscreen platform lets this one run
    // on a machine without a desktop.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("keepassxc-cli"), args);
    process.write(input.toUtf8());
    process.closeWriteChannel();
    // A blocking wait is enough here, as no server in this process has to answer the peer
    // meanwhile.
    process.waitForFinished(60000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A vault beside a KeePassXC database that keepassxc-cli made.
class KeePassXcPeerTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // A skip in the base set-up leaves that function alone, so it has to be asked for here.
        // Otherwise a vault would be created on a machine that lacks the keyring daemon.
        if (IsSkipped()) {
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("keepassxc-cli")).isEmpty()) {
            GTEST_SKIP() << "needs keepassxc-cli";
        }
        initVault();
        // The new database password is asked for twice. pw already ends with a line break, so
        // joining it to itself answers both questions.
        keepassxc(peer.path(), {"db-create", "-p", db}, pw + pw);
    }

    // The peer's CSV export of its database, written to a file beside it.
    QString exportCsv(const QString& name, const QString& database = QStringLiteral("peer.kdbx")) {
        // Opens the database with its one password line. The export arrives on standard output and
        // is written to a file because import-from reads one.
        const QString csv = keepassxc(peer.path(), {"export", "--format", "csv", database}, pw);
        const QString file = peer.filePath(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(csv.toUtf8());
        return file;
    }

    // "Email/Mail" with awkward fields, and "Top" in the root group.
    void addPeerMailAndTop() {
        // The group has to exist before an entry is added to it. For the entries below, the first
        // input line opens the database and the second becomes the entry's password.
        keepassxc(peer.path(), {"mkdir", db, "Email"}, pw);
        keepassxc(peer.path(),
                  {"add", "-u", "ann@example.com", "--url", "https://mail.example", "-p", "--notes",
                   "line1\nline2", db, "Email/Mail"},
                  pw + "mail,pa\"ss\n");
        keepassxc(peer.path(), {"add", "-u", "root", "-p", db, "Top"}, pw + "toppw\n");
    }

    // A database the peer reads from KeePass XML (what its own export writes),
    // for what its command line cannot set, such as an entry's authenticator.
    QString databaseFromXml(const QByteArray& xml) {
        QFile file(peer.filePath(QStringLiteral("in.xml")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        // Closed before the peer starts, so the buffered XML is on disk when it reads the file.
        file.close();
        keepassxc(peer.path(), {"import", "-p", file.fileName(), "xml.kdbx"}, pw + pw);
        return QStringLiteral("xml.kdbx");
    }

    // Holds the peer's databases and exports, away from the vault's home, and is deleted after the
    // test.
    QTemporaryDir peer;
    const QString db = QStringLiteral("peer.kdbx");
    // Includes the line break, so it is one complete answer and can be joined directly with the
    // next one.
    const QString pw = QStringLiteral("peer-password\n");
};

TEST_F(KeePassXcPeerTest, KeePassXcExportImportsFieldByField) {
    addPeerMailAndTop();
    const QString file = exportCsv(QStringLiteral("export.csv"));

    // The preview shares its reading with the real import but must store nothing, which the empty
    // list afterwards proves.
    const CliRun preview = cli({"import-from", file, "--dry-run"}, master + "\n");
    ASSERT_EQ(preview.exitCode, 0) << preview.err.toStdString();
    // A preview row is type, title and group, separated by tabs. The type comes from the import,
    // as the CSV of the peer has none.
    EXPECT_TRUE(preview.out.contains(QStringLiteral("网站\tMail\tEmail"))) << preview.out.toStdString();
    EXPECT_TRUE(preview.out.endsWith(QStringLiteral(
        "预览（未保存任何内容）：将新增 2 个密码、0 个验证器，跳过 0 个重复、0 个不支持，失败 0 个\n")))
        << preview.out.toStdString();
    EXPECT_TRUE(json({"list", "--json"}, master + "\n").empty()) << "a dry run stores nothing";

    const CliRun imported = cli({"import-from", file}, master + "\n");
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const Json list = json({"list", "--json"}, master + "\n");
    ASSERT_EQ(list.size(), 2u);
    // The order of the two items is not fixed, so each is recognised by its title. The size check
    // before the loop makes sure that neither is missing.
    for (const Json& item : list) {
        const Json shown =
            json({"show", QString::fromStdString(item["id"]), "--reveal", "--json"}, master + "\n");
        if (shown["title"] == "Mail") {
            EXPECT_EQ(shown["username"], "ann@example.com");
            EXPECT_EQ(shown["website"], "https://mail.example");
            // Line break, comma and quotation mark all need quoting in CSV. They show that the
            // fields are read by the rules of the format and not split at each comma.
            EXPECT_EQ(shown["notes"], "line1\nline2");
            EXPECT_EQ(shown["password"], "mail,pa\"ss");
            // The entry from the group Email has to land in a group of its own, while the entry
            // from the root below keeps the id for no group.
            EXPECT_NE(shown["groupId"], "default");
        } else {
            EXPECT_EQ(shown["title"], "Top");
            EXPECT_EQ(shown["username"], "root");
            EXPECT_EQ(shown["password"], "toppw");
            EXPECT_EQ(shown["groupId"], "default");
        }
    }
    // The same file a second time adds nothing: both entries are recognised as already present.
    const CliRun again = cli({"import-from", file}, master + "\n");
    EXPECT_TRUE(again.out.contains(QStringLiteral("跳过 2 个重复"))) << again.out.toStdString();

    QFile encrypted(peer.filePath(QStringLiteral("bw.json")));
    ASSERT_TRUE(encrypted.open(QIODevice::WriteOnly));
    // The file has the marks of an encrypted export and no readable items. The message has to send
    // the user back for an unencrypted one.
    encrypted.write(R"({"encrypted":true,"passwordProtected":true,"data":"x"})");
    encrypted.close();
    const CliRun refused = cli({"import-from", encrypted.fileName()}, master + "\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(
        refused.err.contains(QStringLiteral("这是加密的导出文件，请在原应用中导出未加密的文件后再导入")));
}

TEST_F(KeePassXcPeerTest, ItemsDifferingOnlyInSecretOrGroupAllComeIn) {
    // Both entries have the same title, user name and address and differ in group and password.
    // Treating them as duplicates by name would lose one password.
    for (const char* group : {"Work", "Home"}) {
        keepassxc(peer.path(), {"mkdir", db, group}, pw);
        keepassxc(peer.path(),
                  {"add", "-u", "ann", "--url", "https://mail.example", "-p", db,
                   QString::fromUtf8(group) + "/Mail"},
                  pw + QString::fromUtf8(group).toLower() + "-pw\n");
    }
    const QString first = exportCsv(QStringLiteral("first.csv"));
    const CliRun imported = cli({"import-from", first}, master + "\n");
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.contains(QStringLiteral("新增 2 个密码"))) << imported.out.toStdString();
    // Two entries come in, and one of them is counted as having the same name as the other, so the
    // user can look at both.
    EXPECT_TRUE(imported.out.contains(QStringLiteral("另有 1 个同名条目（密码不同）已作为新条目导入")))
        << imported.out.toStdString();

    // The password changed in the other app: the new one comes in beside the old.
    keepassxc(peer.path(), {"edit", "-p", db, "Work/Mail"}, pw + "work-pw-2\n");
    const QString second = exportCsv(QStringLiteral("second.csv"));
    const CliRun again = cli({"import-from", second}, master + "\n");
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The second file has the changed Work entry, which is new, and the unchanged Home entry,
    // which is skipped. The old Work password stays in the vault.
    EXPECT_TRUE(again.out.contains(QStringLiteral("新增 1 个密码、0 个验证器，跳过 1 个重复")))
        << again.out.toStdString();
    QStringList secrets;
    for (const Json& item : json({"list", "--json"}, master + "\n")) {
        const Json shown =
            json({"show", QString::fromStdString(item["id"]), "--reveal", "--json"}, master + "\n");
        secrets << QString::fromStdString(shown["password"]);
    }
    secrets.sort();
    // Three passwords in the end: two from the first import and the changed one from the second.
    // They are sorted, as the list order is not fixed.
    EXPECT_EQ(secrets, (QStringList{"home-pw", "work-pw", "work-pw-2"}));
}

TEST_F(KeePassXcPeerTest, GroupTreeKeepsItsShapeAndTheRecycleBinStaysBehind) {
    // Parents come before their children, as the peer creates one level at a time. Two groups
    // share the name Sub0, so importing just the last part of the path would merge them.
    for (const char* group : {"Social", "Social/Sub0", "Finance", "Finance/Sub0"}) {
        keepassxc(peer.path(), {"mkdir", db, group}, pw);
    }
    keepassxc(peer.path(), {"add", "-p", db, "Social/Sub0/Chat"}, pw + "chat-pw\n");
    keepassxc(peer.path(), {"add", "-p", db, "Finance/Sub0/Bank"}, pw + "bank-pw\n");
    keepassxc(peer.path(), {"add", "-p", db, "Finance/Old"}, pw + "old-pw\n");
    // Removing an entry in the peer moves it to its recycle bin group, which is still part of the
    // database and can turn up in an export.
    keepassxc(peer.path(), {"rm", db, "Finance/Old"}, pw);
    const QString file = exportCsv(QStringLiteral("tree.csv"));

    const CliRun imported = cli({"import-from", file}, master + "\n");
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // Two and not three: the removed entry has to stay out, and its bin must not become a group in
    // the list below.
    EXPECT_TRUE(imported.out.contains(QStringLiteral("新增 2 个密码"))) << imported.out.toStdString();
    const QString groups = cli({"group", "list"}, master + "\n").out;
    EXPECT_TRUE(groups.contains(QStringLiteral("Social/Sub0"))) << groups.toStdString();
    EXPECT_TRUE(groups.contains(QStringLiteral("Finance/Sub0"))) << groups.toStdString();
    EXPECT_FALSE(groups.contains(QStringLiteral("Recycle Bin"))) << groups.toStdString();
}

TEST_F(KeePassXcPeerTest, SteamAuthenticatorsAreUnsupportedAndColonsKeepTheAccount) {
    // The first entry has a standard authenticator link, the second a Steam one, which is marked
    // in its settings field. The names in the first contain colons, the character that separates
    // issuer and account in such links.
    const QString xml = databaseFromXml(R"(<?xml version="1.0" encoding="utf-8" standalone="yes"?>
<KeePassFile><Meta><Generator>test</Generator></Meta><Root>
 <Group><UUID>AAAAAAAAAAAAAAAAAAAAAQ==</UUID><Name>Root</Name>
  <Entry><UUID>AAAAAAAAAAAAAAAAAAAAAg==</UUID>
   <String><Key>Title</Key><Value>Colon: in title</Value></String>
   <String><Key>UserName</Key><Value>colon:user</Value></String>
   <String><Key>Password</Key><Value>pw1</Value></String>
   <String><Key>otp</Key><Value>otpauth://totp/x:y?secret=JBSWY3DPEHPK3PXP&amp;issuer=x</Value></String>
  </Entry>
  <Entry><UUID>AAAAAAAAAAAAAAAAAAAAAw==</UUID>
   <String><Key>Title</Key><Value>Steam</Value></String>
   <String><Key>UserName</Key><Value>gamer</Value></String>
   <String><Key>Password</Key><Value>pw2</Value></String>
   <String><Key>TOTP Seed</Key><Value>GEZDGNBVGY3TQOJQ</Value></String>
   <String><Key>TOTP Settings</Key><Value>30;S</Value></String>
  </Entry>
 </Group></Root></KeePassFile>)");
    const QString file = exportCsv(QStringLiteral("otp.csv"), xml);
    const CliRun imported = cli({"import-from", file}, master + "\n");
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    // Both passwords come in. One authenticator is added, and the Steam one is counted as
    // unsupported instead of giving wrong codes later.
    EXPECT_TRUE(imported.out.contains(QStringLiteral("新增 2 个密码、1 个验证器，跳过 0 个重复、1 个不支持")))
        << imported.out.toStdString();
    const Json totp = json({"totp", "list", "--json"}, master + "\n");
    ASSERT_EQ(totp.size(), 1u) << totp.dump();
    // Issuer and account come from the entry's title and user name, with their colons intact, and
    // not from the link, whose label says x and y.
    EXPECT_EQ(totp[0]["issuer"], "Colon: in title");
    EXPECT_EQ(totp[0]["account"], "colon:user");
}

// Every item that does not come in is named on standard error with its
// reason, in a dry run and in the import itself.
TEST_F(CliTest, ImportNamesEachItemThatDoesNotComeIn) {
    initVault();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bitwarden.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three items, each with something that cannot come in: a login whose authenticator key has a
    // character outside Base32, an identity, and a login with a Steam token.
    file.write(R"({"encrypted":false,"items":[
        {"type":1,"name":"Mail","login":{"username":"ann","password":"pw","totp":"not*base32"}},
        {"type":4,"name":"Passport","identity":{}},
        {"type":1,"name":"Steam","login":{"username":"gamer","password":"pw2","totp":"steam://JBFHX9CSUMMI2IFV"}}]})");
    file.close();
    // Each line gives the kind of problem, the item and the reason. For the Steam item it names
    // just the authenticator, because its password does come in.
    const QStringList named = {QStringLiteral("失败：“Mail”：验证器密钥无效"),
                               QStringLiteral("不支持：“Passport”：身份信息不支持"),
                               QStringLiteral("不支持：“Steam”的验证器：Steam 令牌不支持")};

    const CliRun preview = cli({"import-from", file.fileName(), "--dry-run"}, master + "\n");
    ASSERT_EQ(preview.exitCode, 0) << preview.err.toStdString();
    for (const QString& line : named) {
        EXPECT_TRUE(preview.err.contains(line)) << line.toStdString() << "\n" << preview.err.toStdString();
    }
    EXPECT_FALSE(preview.out.contains(QStringLiteral("导入完成"))) << preview.out.toStdString();
    // The counts follow from the three items: the passwords of Mail and Steam are new, the
    // identity and the Steam token are unsupported, and the bad key of Mail is the one failure.
    EXPECT_TRUE(preview.out.endsWith(QStringLiteral(
        "预览（未保存任何内容）：将新增 2 个密码、0 个验证器，跳过 0 个重复、2 个不支持，失败 1 个\n")))
        << preview.out.toStdString();
    // The messages name items, and the authenticator key of the skipped token must not be printed
    // with them.
    EXPECT_FALSE(preview.err.contains(QStringLiteral("JBFHX9CSUMMI2IFV")));

    const CliRun imported = cli({"import-from", file.fileName()}, master + "\n");
    EXPECT_EQ(imported.exitCode, 1) << "a failed item makes the import a failure";
    for (const QString& line : named) {
        EXPECT_TRUE(imported.err.contains(line)) << line.toStdString() << "\n" << imported.err.toStdString();
    }
}

// The rows of a KeePassXC CSV without the two time columns, sorted: what two
// exports of the same items share.
QList<QStringList> rowsWithoutTimes(const QString& text) {
    QList<QStringList> rows;
    for (QStringList row : csv::read(text.toUtf8())) {
        // The last two columns hold the times. They differ between two programs run one after the
        // other, so they are cut off before the comparison.
        row.resize(row.size() - 2);
        rows.append(row);
    }
    // The first row is the header and stays in front; the rows after it are sorted because the two
    // programs may list items in a different order. The text must have at least that one row.
    std::sort(rows.begin() + 1, rows.end());
    return rows;
}

// The way out: the same items written by this program and by keepassxc-cli
// give the same CSV (header, quoting, group paths), and the file is new,
// owner-only and never over another or into the data directory.
TEST_F(KeePassXcPeerTest, ExportToKeePassXcCsvMatchesThePeersOwnExport) {
    addPeerMailAndTop();
    // The peer's own export is the expected result, so the test follows the peer's format without
    // a fixed sample.
    const QString theirs = keepassxc(peer.path(), {"export", "--format", "csv", db}, pw);

    // add takes the name of a group that exists, so the group comes first.
    ASSERT_EQ(cli({"group", "add", "Email"}, master + "\n").exitCode, 0);
    add({"--title", "Mail", "--username", "ann@example.com", "--url", "https://mail.example", "--notes",
         "line1\nline2", "--group", "Email"},
        "mail,pa\"ss");
    add({"--title", "Top", "--username", "root"}, "toppw");
    const QString file = peer.filePath(QStringLiteral("ours.csv"));
    const CliRun exported = cli({"export-to", file, "--format", "keepassxc-csv"}, master + "\n");
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // The warning about the unencrypted file goes to standard error, so standard output still
    // holds the path alone.
    EXPECT_TRUE(exported.err.contains(QStringLiteral("导出的文件未加密"))) << exported.err.toStdString();
    EXPECT_EQ(exported.out.trimmed(), QFileInfo(file).absoluteFilePath());
    EXPECT_EQ(QFile::permissions(file) & othersAccess, QFileDevice::Permissions());
    const QString ours = QString::fromUtf8(contentOf(file));
    // The rows are compared after parsing, so differences in quoting that mean the same do not
    // count, while each field does.
    EXPECT_EQ(rowsWithoutTimes(ours), rowsWithoutTimes(theirs)) << ours.toStdString() << theirs.toStdString();

    // Another format does not make it another file: an existing target is left as it is, and its
    // content is compared afterwards.
    const CliRun again = cli({"export-to", file, "--format", "bitwarden-json"}, master + "\n");
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("文件已存在，未覆盖"))) << again.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(contentOf(file)), ours);
    const CliRun inside =
        cli({"export-to", QDir(dataDir()).filePath(QStringLiteral("out.json")), "--format", "bitwarden-json"},
            master + "\n");
    EXPECT_EQ(inside.exitCode, 1);
    EXPECT_TRUE(inside.err.contains(QStringLiteral("不能把导出文件写入数据目录")))
        << inside.err.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(dataDir()).filePath(QStringLiteral("out.json"))));
    // The target name is new, so the refusal can come from nothing but the unknown format, and it
    // is a usage error.
    EXPECT_EQ(cli({"export-to", file + ".x", "--format", "aegis-json"}, master + "\n").exitCode, 2);
}

TEST_F(CliTest, HealthReportsAndIgnores) {
    initVault();
    const QString weak = add({"--title", "Weak", "--url", "https://w.example"}, "password");
    // A and B get the same long random password, so they are reported for reuse and not for
    // strength. The fourth item has a strong password of its own and has to stay out of the
    // report.
    const QString a = add({"--title", "A", "--url", "https://a.example"}, "Wq9!zX7#pL3$nM5%rT");
    add({"--title", "B", "--url", "https://b.example"}, "Wq9!zX7#pL3$nM5%rT");
    add({"--title", "Fine", "--url", "https://f.example"}, "tT8#jK2@vN6!qP4%sZ");
    QTemporaryDir dir;
    QFile breaches(dir.filePath(QStringLiteral("breaches.txt")));
    ASSERT_TRUE(breaches.open(QIODevice::WriteOnly));
    // SHA-1 of "password", in the published layout.
    breaches.write(
        "0000000000000000000000000000000000000001:3\r\n"
        "5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8:9659365\r\n"
        "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF:1\r\n");
    breaches.close();
    // The breach file is a local list of hashes, each with a count. The program looks the
    // passwords up in it, so the test needs no network.
    Json report = json({"health", "--json", "--breach-file", breaches.fileName()}, master + "\n");
    // Three of the four items have findings: the weak one and the two that share a password.
    ASSERT_EQ(report.size(), 3u) << report.dump();
    // The report is indexed by title, so the checks do not depend on its order.
    std::map<std::string, Json> byTitle;
    for (const Json& item : report) {
        byTitle[item["title"]] = item;
    }
    EXPECT_EQ(byTitle["Weak"]["findings"], Json::parse(R"(["weak","breached"])"));
    // The number is the count that stands beside the hash in the file, passed through unchanged.
    EXPECT_EQ(byTitle["Weak"]["details"]["breached"], 9659365);
    EXPECT_EQ(byTitle["A"]["findings"], Json::parse(R"(["reused"])"));
    EXPECT_EQ(byTitle["A"]["details"]["reused"], 2);

    // ignore takes a shortened id as well. With A out of the count, B shares its password with no
    // other item, so both leave the report.
    ASSERT_EQ(cli({"health", "ignore", a.left(8)}, master + "\n").exitCode, 0);
    report = json({"health", "--json"}, master + "\n");
    // Run without the breach file this time. The remaining item is still reported, because it is
    // weak in itself.
    ASSERT_EQ(report.size(), 1u) << "the ignored item shares nothing any more";
    EXPECT_EQ(report[0]["id"], weak.toStdString());
    ASSERT_EQ(cli({"health", "unignore", a}, master + "\n").exitCode, 0);
    // unignore restores the earlier result: A counts again, and B is reported for reuse with it.
    EXPECT_EQ(json({"health", "--json"}, master + "\n").size(), 3u);
}

TEST_F(CliTest, GeneratorOptionsAndPassphrases) {
    const CliRun password =
        cli({"generate", "--length", "32", "--no-symbols", "--exclude-similar", "--every-class"});
    ASSERT_EQ(password.exitCode, 0) << password.err.toStdString();
    const QString text = password.out.trimmed();
    EXPECT_EQ(text.size(), 32);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Za-km-z2-9]+$")).match(text).hasMatch())
        << text.toStdString();
    const CliRun phrase = cli({"generate", "--words", "5", "--separator", "-"});
    ASSERT_EQ(phrase.exitCode, 0);
    // Five words joined by hyphens split into five parts, so the words themselves must contain no
    // hyphen.
    EXPECT_EQ(phrase.out.trimmed().split(QLatin1Char('-')).size(), 5);
    EXPECT_TRUE(phrase.err.contains(QStringLiteral("64.6"))) << phrase.err.toStdString();
    // Three characters cannot hold one from each class, so the request is refused instead of being
    // met halfway.
    EXPECT_EQ(cli({"generate", "--length", "3", "--every-class"}).exitCode, 2);
    EXPECT_EQ(cli({"generate", "--length", "x"}).exitCode, 2);
}

// A writer killed with SIGKILL in the middle of a burst of saves: every item
// it acknowledged (printed its id, exit 0) is there afterwards with its secret.
TEST_F(CliTest, WriterKilledDuringABurstLosesNothingAcknowledged) {
    initVault();
    QMap<QString, QString> acknowledged;  // id -> secret
    // The number of the last item started. It carries on over the rounds, so no title or secret is
    // used twice.
    int next = 0;
    // Each round kills the writer of a later item, at a different moment of its run.
    for (int killAfterMs : {0, 30, 60, 100}) {
        QProcess writer;
        // Each turn of the loop starts one add in the background, prints a PID line at once and an
        // ACK line with the new id after it succeeded. wait fails when the add was killed, and the
        // loop then ends. Input and output go through files, so the add itself holds no pipe of
        // the test.
        startSession(
            writer,
            QStringLiteral("i=%1; while :; do i=$((i+1)); "
                           "printf '%s\\nsecret-%s\\n' \"$QM_MASTER\" \"$i\" > \"$HOME/in\"; "
                           "\"$QM_CLI\" add --title \"item-$i\" < \"$HOME/in\" > \"$HOME/out\" & pid=$!; "
                           "echo \"PID $i $pid\"; wait $pid || exit 0; "
                           "echo \"ACK $i $(cat \"$HOME/out\")\"; done")
                .arg(next));
        int acksThisRound = 0;
        bool killed = false;
        while (!killed) {
            // Both kinds of line have three words: the kind, the item's number, and the process id
            // or the new item's id. An empty line from nextLine has one, which the size check
            // catches.
            const QStringList words = nextLine(writer).split(QLatin1Char(' '));
            ASSERT_GE(words.size(), 3) << "the writer stopped on its own";
            next = words[1].toInt();
            if (words[0] == QLatin1String("ACK")) {
                // The secret is rebuilt from the item's number by the rule the script uses, so the
                // pair can be compared with what the vault returns.
                acknowledged.insert(words[2], QStringLiteral("secret-") + words[1]);
                ++acksThisRound;
            } else if (acksThisRound >= 2) {
                // Reached just on a PID line after two items were acknowledged in this round, so
                // there is always something that could be lost. The delay moves the kill to
                // another point of the save in each round.
                QThread::msleep(killAfterMs);
                // A writer that finished first is acknowledged below; the next one is
                // killed sooner (an add takes about a tenth of a second here).
                killed = ::kill(pid_t(words[2].toLongLong()), SIGKILL) == 0;
                // ESRCH means the add had already ended. That is no failure: its ACK line follows,
                // and the loop tries the next add.
                ASSERT_TRUE(killed || errno == ESRCH);
                // Halved after each try: a round that starts with 100 waits 50 and then 25, so the
                // kill comes before the add ends sooner or later.
                killAfterMs /= 2;
            }
        }
        writer.waitForFinished(60000);
    }
    // Four rounds with at least two acknowledged items each make eight. Fewer would mean that a
    // round ended early and proved little.
    ASSERT_GE(acknowledged.size(), 8);

    // A killed add may have stored its item without living to report it. The list may therefore
    // hold one extra item per round, four in all, but no acknowledged one may be missing.
    const Json all = json({"list", "--json"}, master + "\n");
    QSet<QString> listed;
    for (const Json& item : all) {
        listed.insert(QString::fromStdString(item["id"].get<std::string>()));
    }
    // Only the killed writes may be missing; every listed one reads back.
    EXPECT_LE(qsizetype(listed.size()), acknowledged.size() + 4);
    // The reads are put into one script that runs in a single session, instead of starting a bus
    // and a keyring daemon for each item.
    QString checks;
    for (auto it = acknowledged.begin(); it != acknowledged.end(); ++it) {
        EXPECT_TRUE(listed.contains(it.key())) << it.key().toStdString();
        checks += QStringLiteral("echo \"$QM_MASTER\" | \"$QM_CLI\" show %1 --reveal --json; ").arg(it.key());
    }
    QProcess reader;
    startSession(reader, checks);
    ASSERT_TRUE(reader.waitForFinished(300000));
    QMap<QString, QString> read;
    for (const QByteArray& line : reader.readAllStandardOutput().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            const Json item = Json::parse(line.toStdString());
            read.insert(QString::fromStdString(item["id"].get<std::string>()),
                        QString::fromStdString(item["password"].get<std::string>()));
        }
    }
    // Compares ids and secrets of the whole map at once, so a missing item, an extra one and a
    // wrong secret each fail here.
    EXPECT_EQ(read, acknowledged);
}

// A password change killed with SIGKILL as soon as its journal exists (so
// in the middle of re-sealing the secrets or writing the new salt and
// verifier): the next unlock with either password finishes it and opens
// every secret. One vault per password, since the first unlock decides.
TEST_F(CliTest, PasswordChangeKilledMidwayOpensWithEitherPassword) {
    const QString newPassword = QStringLiteral("new-password-1");
    // One pass opens the interrupted vault with the old password, the other with the new one.
    for (const QString& typed : {master, newPassword}) {
        SCOPED_TRACE(typed.toStdString());
        // A fresh home for each pass, because the first pass leaves a finished change with its own
        // password behind.
        SetUp();
        QDir(homePath).removeRecursively();
        QDir().mkpath(homePath);
        initVault();
        QMap<QString, QString> secrets;
        for (int i = 0; i < 3; ++i) {
            const QString secret = QStringLiteral("secret-%1").arg(i);
            secrets.insert(add({"--title", QStringLiteral("item-%1").arg(i)}, secret), secret);
        }
        ASSERT_EQ(
            cli({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nJBFHX9CSUMMI2IFV\n")
                .exitCode,
            0);

        // The program writes this file before it changes the vault, and its appearance is the
        // signal to kill.
        const QString journal = QDir(dataDir()).filePath(QStringLiteral("master_password_change.journal"));
        QProcess change;
        // A shell without job control gives a background command an empty standard input, so the
        // script saves its own as descriptor 3 and hands that to the program. $! is then the id of
        // the program itself and not of a shell around it, so the signal reaches the right
        // process.
        startSession(change,
                     QStringLiteral("exec 3<&0; \"$QM_CLI\" passwd <&3 3<&- & echo \"PID $!\"; wait $!"));
        change.write((master + "\n" + newPassword + "\n" + newPassword + "\n").toUtf8());
        change.closeWriteChannel();
        const QStringList words = nextLine(change).split(QLatin1Char(' '));
        ASSERT_EQ(words.size(), 2);
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 microseconds, because the change may last just a moment. It also stops
        // when the process ends or a minute has passed.
        while (!QFileInfo::exists(journal) && change.state() != QProcess::NotRunning &&
               waited.elapsed() < 60000) {
            QThread::usleep(100);
        }
        // Looked at once more before the kill. If the file is already gone, the change finished
        // unseen and the pass would not test an interruption.
        const bool journalSeen = QFileInfo::exists(journal);
        ::kill(pid_t(words[1].toLongLong()), SIGKILL);
        change.waitForFinished(60000);
        EXPECT_TRUE(journalSeen) << "the change wrote its journal first";

        // The first show finds the journal and finishes the change with the password typed; the
        // others read a vault that is whole again.
        for (auto it = secrets.begin(); it != secrets.end(); ++it) {
            const Json shown = json({"show", it.key(), "--reveal", "--json"}, typed + "\n");
            EXPECT_EQ(QString::fromStdString(shown["password"].get<std::string>()), it.value());
        }
        // A finished change removes its journal. If it stayed, the next unlock would start the
        // work again.
        EXPECT_FALSE(QFileInfo::exists(journal));
        const Json totp = json({"totp", "list", "--json"}, typed + "\n");
        ASSERT_EQ(totp.size(), 1u);
        EXPECT_EQ(
            cli({"totp", "code", QString::fromStdString(totp[0]["id"].get<std::string>())}, typed + "\n")
                .exitCode,
            0);
        // The password not typed must be refused now, so the vault ends with exactly one password.
        const QString other = typed == master ? newPassword : master;
        EXPECT_EQ(cli({"list"}, other + "\n").exitCode, 1) << "finished towards the typed password";
    }
}

TEST_F(CliTest, DamagedBoxIsReportedOnStandardErrorAndTheCommandGoesOn) {
    initVault();
    const QString first = add({"--title", "first"}, "one");
    const QString second = add({"--title", "second"}, "two");
    add({"--title", "third"}, "three");
    const QString box = QDir(dataDir()).filePath(QStringLiteral("passwords.qmbox"));
    QFile file(box);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The id is stored as readable text in the file because it is the record's key. Searching for
    // it finds the second record without knowing the file format.
    const qsizetype at = bytes.indexOf(second.toUtf8());
    ASSERT_GT(at, 0);
    // Flips a single bit and keeps the length, so the record that follows stays where it was. Just
    // this record no longer matches what was written.
    bytes[at] = char(bytes[at] ^ 0x20);  // the key of the middle record
    file.seek(0);
    file.write(bytes);
    file.close();

    // The names in the folder are compared after the dump, because reading a damaged box with
    // other commands saves a copy of it.
    const QStringList before = QDir(dataDir()).entryList(QDir::Files);
    const CliRun dump = cli({"box", "dump", dataDir(), "passwords"});
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_TRUE(dump.err.contains(QStringLiteral("部分数据已损坏：1 条记录无法读取")))
        << dump.err.toStdString();
    // Two of three lines: the record after the damaged one is still read.
    EXPECT_EQ(dump.out.trimmed().split(QLatin1Char('\n')).size(), 2);
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), before) << "a dump changes nothing";

    const CliRun list = cli({"list", "--json"}, master + "\n");
    EXPECT_EQ(list.exitCode, 0);
    // The same notice with the path of the saved original behind it. The group captures that path,
    // so the copy can be looked for.
    const QRegularExpression notice(QStringLiteral("部分数据已损坏：1 条记录无法读取，原文件已保存到 (.+)"));
    const auto match = notice.match(list.err);
    ASSERT_TRUE(match.hasMatch()) << list.err.toStdString();
    EXPECT_TRUE(QFileInfo(match.captured(1).trimmed()).isFile());
    // The damage costs one item. The command still succeeds with the other two, and the first of
    // them opens with its secret below.
    EXPECT_EQ(Json::parse(list.out.toStdString()).size(), 2u);
    EXPECT_EQ(json({"show", first, "--reveal", "--json"}, master + "\n")["password"], "one");
    // The repair was made by the earlier list, so the next command finds a whole box and has
    // nothing to report.
    const CliRun again = cli({"list"}, master + "\n");
    EXPECT_FALSE(again.err.contains(QStringLiteral("部分数据已损坏"))) << "shown once";
}

TEST_F(CliTest, ImportWritesASafetyBackupFirst) {
    initVault();
    add({"--title", "before import"}, "kept");
    const CliRun exportRun = cli({"export", "--out", homePath}, master + "\n");
    ASSERT_EQ(exportRun.exitCode, 0) << exportRun.err.toStdString();
    const QString exported = exportRun.out.trimmed().split('\n').last();
    ASSERT_EQ(cli({"import", exported}, master + "\n").exitCode, 0);
    // The folder appears inside the data directory with the first import; nothing in this test
    // creates it by hand.
    const QDir safety(QDir(dataDir()).filePath(QStringLiteral("safety_backups")));
    const QStringList files = safety.entryList({QStringLiteral("quillmere_safety_*.json")}, QDir::Files);
    // One import, one backup: the count goes up by one with each import that stores something.
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFile::permissions(safety.filePath(files[0])) & othersAccess, QFileDevice::Permissions());
    // It opens like any backup of this vault.
    ASSERT_EQ(cli({"import", safety.filePath(files[0])}, master + "\n").exitCode, 0);
    // Importing a safety backup is an import like any other, so it writes a second backup first
    // and leaves the one being read alone.
    EXPECT_EQ(safety.entryList({QStringLiteral("quillmere_safety_*.json")}, QDir::Files).size(), 2);
    // An import from another app's export too; its preview writes nothing.
    QFile csv(QDir(homePath).filePath(QStringLiteral("chrome.csv")));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("name,url,username,password,note\nForum,https://forum.example,bob,pw,\n");
    csv.close();
    ASSERT_EQ(cli({"import-from", csv.fileName(), "--dry-run"}, master + "\n").exitCode, 0);
    // Still two files: a preview changes nothing, so there is nothing to protect with a backup.
    EXPECT_EQ(safety.entryList({QStringLiteral("quillmere_safety_*.json")}, QDir::Files).size(), 2);
    ASSERT_EQ(cli({"import-from", csv.fileName()}, master + "\n").exitCode, 0);
    EXPECT_EQ(safety.entryList({QStringLiteral("quillmere_safety_*.json")}, QDir::Files).size(), 3);
}

// An authenticator app's export link adds every TOTP account it carries.
TEST_F(CliTest, TotpAddTakesAnAuthenticatorAppExportLink) {
    initVault();
    // Three accounts in one link: two time-based ones, the second with another algorithm and eight
    // digits, and a counter-based one that the program does not take.
    test::MigrationLinkBuilder batch;
    batch.add("12345678901234567890", QStringLiteral("Acme:alice@example.com"), QStringLiteral("Acme"))
        .add("abcdefghijabcdefghij", QStringLiteral("bob"), QStringLiteral("Mail"),
             test::MigrationLinkBuilder::totp, test::MigrationLinkBuilder::sha256,
             test::MigrationLinkBuilder::eight)
        .add("counter-based-secret", QStringLiteral("carol"), QStringLiteral("Bank"),
             test::MigrationLinkBuilder::hotp);
    const CliRun first = cli({"totp", "add"}, master + "\n" + batch.link() + "\n");
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // One id per added account and nothing for the skipped one; the summary goes to standard
    // error.
    EXPECT_EQ(first.out.trimmed().split(QLatin1Char('\n')).size(), 2);
    EXPECT_TRUE(first.err.contains(QStringLiteral("已导入 2 个验证器，跳过 1 个")))
        << first.err.toStdString();
    const Json listed = json({"totp", "list", "--json"}, master + "\n");
    ASSERT_EQ(listed.size(), 2u);
    QStringList accounts;
    // Issuer and account are joined for the comparison. The first account was given with its
    // issuer in front, and the expected text shows that the prefix was taken off.
    for (const Json& entry : listed) {
        accounts << QString::fromStdString(entry["issuer"].get<std::string>() + "/" +
                                           entry["account"].get<std::string>());
    }
    accounts.sort();
    EXPECT_EQ(accounts, (QStringList{"Acme/alice@example.com", "Mail/bob"}));

    const CliRun again = cli({"totp", "add"}, master + "\n" + batch.link() + "\n");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.trimmed().isEmpty());
    // Three are skipped the second time: the two that are already there and the counter-based one,
    // which is unsupported as before.
    EXPECT_TRUE(again.err.contains(QStringLiteral("已导入 0 个验证器，跳过 3 个")))
        << again.err.toStdString();

    // The bytes behind this link are cut off in the middle of a field. Such a link must fail as a
    // whole, and the list below still has two entries.
    const CliRun damaged =
        cli({"totp", "add"}, master + "\n" + test::MigrationLinkBuilder::linkFor("\x0a\xff\xff") + "\n");
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_EQ(json({"totp", "list", "--json"}, master + "\n").size(), 2u);
}

// clip needs a window system; without one it says so and puts nothing anywhere.
TEST_F(CliTest, ClipWithoutAGraphicalSessionSaysSo) {
    initVault();
    const QString id = add({"--title", "Mail"}, "clip-secret");
    const CliRun run = cli({"clip", id}, master + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("没有可用的剪贴板（需要图形界面）")))
        << run.err.toStdString();
    // The secret must not be printed in place of being copied, neither as output nor inside the
    // error message.
    EXPECT_FALSE(run.out.contains(QStringLiteral("clip-secret")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("clip-secret")));
}

// clip keeps running until it clears the clipboard, but the vault is free as
// soon as the clipboard is set: other commands read and write meanwhile.
TEST_F(CliTest, ClipLetsGoOfTheVaultOnceTheClipboardIsSet) {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        GTEST_SKIP() << "needs Xvfb";
    }
    initVault();
    add({"--title", "Mail", "--username", "me@example.com"}, "clip-secret");
    // 301 is refused while 300 is accepted further down, so the upper end is checked right at its
    // edge. The word shows that the value has to be a number.
    for (const char* timeout : {"0", "301", "ten"}) {
        EXPECT_EQ(cli({"clip", "Mail", "--timeout", timeout}, master + "\n").exitCode, 2) << timeout;
    }
    // clip offers a narrower choice of fields than show does; notes can be printed there but not
    // copied here.
    EXPECT_EQ(cli({"clip", "Mail", "--field", "notes"}, master + "\n").exitCode, 2);

    QProcess x;
    // With -displayfd the server picks a free display by itself and writes its number to standard
    // output, so tests running in parallel do not fight over a fixed one.
    x.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The number is written once the server is ready, so reading it also waits for the start.
    const QString display = nextLine(x);
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    QProcess clip;
    // Both streams come in through nextLine, so the message is found whichever stream it is on,
    // and a crash report is seen as well.
    clip.setProcessChannelMode(QProcess::MergedChannels);
    // The here-document feeds the password without a further process, and exec puts the program in
    // the shell's place, so the state checked below is that of the program.
    startSession(
        clip, QStringLiteral(
                  "DISPLAY=:%1 QT_QPA_PLATFORM=xcb exec \"$QM_CLI\" clip Mail --field username --timeout 300 "
                  "<<EOF\n$QM_MASTER\nEOF\n")
                  .arg(display));
    // The session's own daemons may speak first.
    QString line = nextLine(clip);
    while (line.startsWith(QLatin1String("dbus-daemon[")) ||
           line.startsWith(QLatin1String("QStandardPaths"))) {
        line = nextLine(clip);
    }
    if (line.startsWith(QLatin1String("=="))) {
        // A sanitizer's report: all of it, not its first line.
        clip.waitForFinished(60000);
        const QString report = line + QString::fromUtf8(clip.readAll());
        // FAIL leaves the test at once, so the display server is stopped first.
        x.terminate();
        x.waitForFinished();
        FAIL() << report.toStdString();
    }
    EXPECT_EQ(line, QStringLiteral("已复制到剪贴板，300 秒后清除"));
    // The program has to stay alive to own the clipboard. Its message has been printed by now, so
    // the vault must already be free.
    EXPECT_EQ(clip.state(), QProcess::Running);
    // A write and a read succeed while clip is still running, which shows that it holds no lock.
    add({"--title", "Second"}, "second-secret");
    EXPECT_EQ(json({"list", "--json"}, master + "\n").size(), 2u);
    // Without its window system the clip process ends.
    x.terminate();
    x.waitForFinished();
    clip.waitForFinished();
}

// What `sync configure` refuses or warns about; nothing refused is saved.
TEST_F(CliTest, SyncConfigureRefusesUnsafeSettingsAndWarnsAboutPlainHttp) {
    initVault();
    const QString warning = QStringLiteral("警告：凭据将以明文 HTTP 发送");
    // The secret has a default, so most rows leave it out. One row replaces it with a header value
    // containing a carriage return, which must be refused because it could begin a header line of
    // its own.
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        bool warns;
        QString secret = QStringLiteral("secret-token");  // the line after the master password
    } cases[] = {
        {"ftp address", {"--url", "ftp://sync.example.org/x", "--auth", "bearer", "--token-stdin"}, 2, false},
        {"no host", {"--url", "https:///x", "--auth", "bearer", "--token-stdin"}, 2, false},
        {"header value with CR",
         {"--url", "https://sync.example.org", "--auth", "custom", "--header", "X-Key",
          "--header-value-stdin"},
         2,
         false,
         QStringLiteral("a\rEvil: 1")},
        {"plain http to another host",
         {"--url", "http://sync.example.org", "--auth", "bearer", "--token-stdin"},
         0,
         true},
        {"plain http to the loopback",
         {"--url", "http://127.0.0.1:8080", "--auth", "bearer", "--token-stdin"},
         0,
         false},
        {"https", {"--url", "https://sync.example.org", "--auth", "bearer", "--token-stdin"}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args{"sync", "configure"};
        for (QString arg : c.args) {
            args << arg.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
        }
        const CliRun run = cli(args, master + "\n" + c.secret + "\n");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // Compared in both directions: the warning has to appear for the remote plain address and
        // must not appear for the loopback address or for https.
        EXPECT_EQ(run.err.contains(warning), c.warns) << run.err.toStdString();
        const CliRun shown = cli({"sync", "test"}, master + "\n");
        // Holds because the refused rows come before the accepted ones. Once a row has been
        // accepted a server stays configured in this home, so a refused row added after it would
        // not see this message.
        if (c.exitCode != 0) {
            EXPECT_TRUE(shown.err.contains(QStringLiteral("未配置同步服务器"))) << "nothing saved";
        }
    }
}

// Header values are secrets like tokens: they come from input, never from
// the argument list, and reach a server that wants them.
TEST_F(CliTest, CustomHeaderValuesComeFromInputAndAuthenticate) {
    QProcessEnvironment serverEnv = QProcessEnvironment::systemEnvironment();
    // The server asks for this value in the header named below and takes it from its environment,
    // not from its arguments.
    serverEnv.insert(QStringLiteral("QUILLMERE_SYNC_HEADER_VALUE"), QStringLiteral("header-secret"));
    testing::SyncServerProcess server(
        QStringLiteral(QM_SERVER_PATH),
        {QStringLiteral("--auth"), QStringLiteral("custom"), QStringLiteral("--header"),
         QStringLiteral("X-Sync-Key"), QStringLiteral("--data"),
         QDir(homePath).filePath(QStringLiteral("server"))},
        serverEnv);
    ASSERT_TRUE(server.start()) << server.output().toStdString();
    initVault();
    // The server is named in the command itself, so nothing has to be stored between the cases.
    const QStringList test = {"sync", "test", "--url", server.url(), "--auth", "custom"};
    // Two names and one option that says their values follow on standard input. The first header
    // is of no interest to the server; it is there to test the pairing.
    const QStringList headers = {"--header", "X-Other", "--header", "X-Sync-Key", "--header-value-stdin"};
    struct Case {
        const char* name;
        QStringList args;
        QString input;
        int exitCode;
    };
    // Values are matched to names by position. In the swapped row the key header carries the wrong
    // value, so the server refuses it with code 1. A missing value also gives 1, while a value in
    // an argument, or names and the option without each other, give 2.
    const Case cases[] = {
        {"values in the order of the names", test + headers, master + "\nother\nheader-secret\n", 0},
        {"values swapped", test + headers, master + "\nheader-secret\nother\n", 1},
        {"a value missing from input", test + headers, master + "\nother\n", 1},
        {"a value on the command line", test + QStringList{"--header", "X-Sync-Key=header-secret"},
         master + "\n", 2},
        {"names without --header-value-stdin", test + QStringList{"--header", "X-Sync-Key"}, master + "\n",
         2},
        {"--header-value-stdin without names", test + QStringList{"--header-value-stdin"}, master + "\nx\n",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    }
}

TEST_F(CliTest, DataDirectoryIsPrivateAndTheProgramCannotDumpCore) {
    initVault();
    add({"--title", "x"}, "y");
    EXPECT_EQ(QFile::permissions(dataDir()) & othersAccess, QFileDevice::Permissions());
    // The boxes are found by pattern, so one added later is covered too.
    for (const QString& name : QDir(dataDir()).entryList({QStringLiteral("*.qmbox")}, QDir::Files)) {
        EXPECT_EQ(QFile::permissions(QDir(dataDir()).filePath(name)) & othersAccess,
                  QFileDevice::Permissions())
            << name.toStdString();
    }
    // Looser modes left by an earlier version are tightened at the next start.
    const QString box = QDir(dataDir()).filePath(QStringLiteral("passwords.qmbox"));
    // Opens one box and then the folder to others, to see whether a plain read command sets both
    // right again.
    QFile::setPermissions(box, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QFile::setPermissions(dataDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
    ASSERT_EQ(cli({"list"}, master + "\n").exitCode, 0);
    EXPECT_EQ(QFile::permissions(box) & othersAccess, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(dataDir()) & othersAccess, QFileDevice::Permissions());

    // While it waits for the master password, the program's core limit is zero.
    QProcess waiting;
    // Passes the session's input through descriptor 3, as a background command would otherwise get
    // an empty one and end at once. The program now waits for a password, which gives time to look
    // at it.
    startSession(waiting, QStringLiteral("exec 3<&0; \"$QM_CLI\" list <&3 3<&- & echo \"PID $!\"; wait $!"));
    const QStringList words = nextLine(waiting).split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 2);
    // A slow start (a sanitizer build under load) may not have reached main
    // yet: wait for the limit rather than a fixed time.
    const QRegularExpression zeroCore(QStringLiteral("Max core file size\\s+0\\s+0"));
    // Keeps the last text that was read, so a failure message shows the limits as they were.
    QString text;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The kernel lists soft and hard limit in two columns, and both must be zero; a zero
            // soft limit alone could be raised again.
            QFile limits(QStringLiteral("/proc/%1/limits").arg(words[1]));
            text = limits.open(QIODevice::ReadOnly) ? QString::fromUtf8(limits.readAll()) : QString();
            return text.contains(zeroCore);
        },
        20000))
        << text.toStdString();
    // Gives the waiting program its password, so that the session ends by itself instead of being
    // killed.
    waiting.write((master + "\n").toUtf8());
    waiting.closeWriteChannel();
    EXPECT_TRUE(waiting.waitForFinished(60000));
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Deleting moves to the recycle bin; restore, purge and --forever; every
// edit keeps a version; expiry runs at the command line's unlock too.
TEST_F(CliTest, RecycleBinAndItemHistory) {
    initVault();
    const QString id = add({"--title", "Mail"}, "one");
    ASSERT_EQ(cli({"edit", id, "--secret-stdin"}, master + "\ntwo\n").exitCode, 0);
    // One edit leaves one version, which holds the state from before it. The listing says which
    // fields changed and leaves out their values.
    const Json versions = json({"history", id, "--json"}, master + "\n");
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0]["version"], 1);
    EXPECT_EQ(versions[0]["changedFields"], Json::array({"password"}));
    EXPECT_FALSE(versions[0].contains("password"));  // no secret in the listing
    // There is no version 2 yet, so the request fails with code 1. A word in place of the number
    // is a usage error with code 2.
    EXPECT_EQ(cli({"history", "restore", id, "2"}, master + "\n").exitCode, 1);
    EXPECT_EQ(cli({"history", "restore", id, "first"}, master + "\n").exitCode, 2);
    ASSERT_EQ(cli({"history", "restore", id, "1"}, master + "\n").exitCode, 0);
    EXPECT_EQ(json({"show", id, "--reveal", "--json"}, master + "\n")["password"], "one");
    // Restoring is itself a change that keeps the state it replaces, so the history grows from one
    // version to two. The item is named by its title here.
    EXPECT_EQ(json({"history", "Mail", "--json"}, master + "\n").size(), 2u);

    const CliRun removed = cli({"rm", id}, master + "\n");
    EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
    EXPECT_TRUE(removed.out.contains(QStringLiteral("已移到回收站"))) << removed.out.toStdString();
    EXPECT_EQ(json({"list", "--json"}, master + "\n").size(), 0u);
    const Json binned = json({"trash", "list", "--json"}, master + "\n");
    ASSERT_EQ(binned.size(), 1u);
    EXPECT_EQ(binned[0]["kind"], "password");
    EXPECT_EQ(binned[0]["name"], "Mail");
    EXPECT_EQ(cli({"trash", "restore", "no-such-id"}, master + "\n").exitCode, 1);
    // The bin accepts a shortened id, as the other commands do. Once back, the item has its secret
    // and its history.
    ASSERT_EQ(cli({"trash", "restore", id.left(8)}, master + "\n").exitCode, 0);
    EXPECT_EQ(json({"show", id, "--reveal", "--json"}, master + "\n")["password"], "one");
    EXPECT_EQ(json({"history", id, "--json"}, master + "\n").size(), 2u);  // came back with it

    ASSERT_EQ(cli({"totp", "add"}, master + "\notpauth://totp/Site:me?secret=JBFHX9CSUMMI2IFV&issuer=Site\n")
                  .exitCode,
              0);
    const QString totpId =
        QString::fromStdString(json({"totp", "list", "--json"}, master + "\n")[0]["id"].get<std::string>());
    ASSERT_EQ(cli({"totp", "rm", totpId}, master + "\n").exitCode, 0);
    ASSERT_EQ(cli({"rm", id}, master + "\n").exitCode, 0);
    // An item and an authenticator lie in the bin together, which is why an entry carries its
    // kind.
    EXPECT_EQ(json({"trash", "list", "--json"}, master + "\n").size(), 2u);
    // purge takes one id or none. Two are refused, so that a slip does not delete more than was
    // meant.
    EXPECT_EQ(cli({"trash", "purge", "a", "b"}, master + "\n").exitCode, 2);
    // With an id it removes that entry alone; the call without one that follows empties the rest.
    ASSERT_EQ(cli({"trash", "purge", totpId}, master + "\n").exitCode, 0);
    ASSERT_EQ(cli({"trash", "purge"}, master + "\n").exitCode, 0);
    EXPECT_EQ(json({"trash", "list", "--json"}, master + "\n").size(), 0u);

    // --forever skips the bin, history and all.
    const QString gone = add({"--title", "Gone"}, "x");
    const CliRun pastBin = cli({"rm", gone, "--forever"}, master + "\n");
    EXPECT_EQ(pastBin.exitCode, 0);
    EXPECT_TRUE(pastBin.out.contains(QStringLiteral("已永久删除"))) << pastBin.out.toStdString();
    EXPECT_EQ(json({"trash", "list", "--json"}, master + "\n").size(), 0u);
    EXPECT_EQ(cli({"trash", "restore", gone}, master + "\n").exitCode, 1);
    // After --forever the item is neither in the vault nor in the bin, so a second removal fails
    // even with the same option.
    EXPECT_EQ(cli({"rm", gone, "--forever"}, master + "\n").exitCode, 1);

    // Something deleted 31 days ago is gone at the next unlock.
    const QString old = add({"--title", "Old"}, "x");
    ASSERT_EQ(cli({"rm", old}, master + "\n").exitCode, 0);
    {
        // Changes the record directly in the box file, since the program has no command for
        // setting the time of a deletion. No command is running meanwhile.
        BoxStore store;
        store.setHome(dataDir());
        const std::shared_ptr<Box> bin = store.openBox(QStringLiteral("recycle_bin"));
        // The key in the bin is the kind, a slash and the item's id, so entries of different kinds
        // are kept apart.
        const BoxKey key(QStringLiteral("password/") + old);
        BoxValue::Map record = bin->get(key)->toMap();
        // The map is a copy: the new time is put into it here and reaches the box with the put
        // below.
        for (auto& [name, value] : record) {
            if (name.toText() == QLatin1String("deletedAt")) {
                value = BoxValue(toTimeText(QDateTime::currentDateTime().addDays(-31)));
            }
        }
        bin->put(key, BoxValue(record));
        // Closed before the next command runs, so that the program reads the changed record.
        store.closeAll();
    }
    // This list is the unlock that clears the expired entry. The item must not turn up in the
    // vault again, and the bin is empty in the next check.
    EXPECT_EQ(json({"list", "--json"}, master + "\n").size(), 0u);
    EXPECT_EQ(json({"trash", "list", "--json"}, master + "\n").size(), 0u);
}

}  // namespace
}  // namespace qm
