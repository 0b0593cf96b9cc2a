#include <gtest/gtest.h>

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
#include <QThread>
#include <QTimer>
#include <csignal>
#include <nlohmann/json.hpp>

#include "boxstore/BoxStore.h"
#include "support/TestSyncServer.h"

namespace qm {
namespace {

// Any access by the group or others.
const QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                              QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                              QFileDevice::WriteOther | QFileDevice::ExeOther;

using Json = nlohmann::ordered_json;

struct CliRun {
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
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        homePath = home.path();
        if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty()) {
            GTEST_SKIP() << "needs dbus-run-session and gnome-keyring-daemon";
        }
    }

    CliRun cli(const QStringList& args, const QString& input = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), homePath);
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(homePath).filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(homePath).filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(env);
        const QString script = QStringLiteral(
            "eval \"$(printf %s cli-test-keyring | gnome-keyring-daemon --unlock --components=secrets "
            "2>/dev/null)\"; exec \"$@\"");
        QStringList all = {QStringLiteral("--"), QStringLiteral("sh"),       QStringLiteral("-c"), script,
                           QStringLiteral("sh"), QStringLiteral(QM_CLI_PATH)};
        all += args;
        process.start(QStringLiteral("dbus-run-session"), all);
        process.write(input.toUtf8());
        process.closeWriteChannel();
        // Keep this process's event loop running: a test server may answer the command.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (process.state() != QProcess::NotRunning) {
            loop.exec();
        }
        CliRun run;
        run.exitCode = process.state() == QProcess::NotRunning ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        // The private bus daemon may complain about its own limits; only the program's lines count.
        QStringList lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("dbus-daemon[")); });
        run.err = lines.join(QLatin1Char('\n'));
        return run;
    }

    // Starts a shell script inside one private session with this user's
    // keyring unlocked; QM_CLI names the program, QM_MASTER the password.
    void startSession(QProcess& process, const QString& body) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), homePath);
        env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(homePath).filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(homePath).filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        env.insert(QStringLiteral("QM_CLI"), QStringLiteral(QM_CLI_PATH));
        env.insert(QStringLiteral("QM_MASTER"), master);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        process.setProcessEnvironment(env);
        const QString script = QStringLiteral(
                                   "eval \"$(printf %s cli-test-keyring | gnome-keyring-daemon --unlock "
                                   "--components=secrets 2>/dev/null)\"; ") +
                               body;
        process.start(QStringLiteral("dbus-run-session"),
                      {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        ASSERT_TRUE(process.waitForStarted());
    }

    // The next line the process writes, or empty when it ended or took too long.
    static QString nextLine(QProcess& process, int timeoutMs = 60000) {
        while (!process.canReadLine()) {
            if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(timeoutMs)) {
                return process.canReadLine() ? QString::fromUtf8(process.readLine()).trimmed() : QString();
            }
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    QString runtimeDir() {
        const QString dir = QDir(homePath).filePath(QStringLiteral("run"));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir;
    }

    QString dataDir() const { return QDir(homePath).filePath(QStringLiteral("Documents/quill_mere_data")); }

    void initVault() {
        const CliRun run = cli({QStringLiteral("init")}, master + QStringLiteral("\n"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }

    QString add(const QStringList& options, const QString& secret) {
        const CliRun run = cli(QStringList{QStringLiteral("add")} + options, master + "\n" + secret + "\n");
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return run.out.trimmed();
    }

    Json json(const QStringList& args, const QString& input) {
        const CliRun run = cli(args, input);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return Json::parse(run.out.toStdString());
    }

    QTemporaryDir home;
    QString homePath;
    const QString master = QStringLiteral("correct horse battery");
};

TEST_F(CliTest, InitThenWrongAndRightPassword) {
    initVault();
    EXPECT_TRUE(QFileInfo::exists(dataDir()));
    const CliRun again = cli({QStringLiteral("init")}, master + "\n");
    EXPECT_EQ(again.exitCode, 1);
    const CliRun wrong = cli({QStringLiteral("list")}, QStringLiteral("not the password\n"));
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_EQ(wrong.err.trimmed(), QStringLiteral("密码错误"));
    const CliRun right = cli({QStringLiteral("list"), QStringLiteral("--json")}, master + "\n");
    EXPECT_EQ(right.exitCode, 0) << right.err.toStdString();
    EXPECT_EQ(right.out.trimmed(), QStringLiteral("[]"));
}

TEST_F(CliTest, ShortMasterPasswordRefused) {
    const CliRun run = cli({QStringLiteral("init")}, QStringLiteral("1234567\n"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.trimmed(), QStringLiteral("密码至少需要 8 个字符"));
}

TEST_F(CliTest, UsageErrors) {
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
    for (const Case& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(' ').toStdString() << " " << run.err.toStdString();
    }
    const CliRun version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("quillmere-cli ")));
}

TEST_F(CliTest, ItemsOfEveryTypeListSearchSortShowEditRemove) {
    initVault();
    const QStringList types = {"website", "application", "wifi",    "bank_card",   "email", "database",
                               "server",  "ssh",         "api_key", "certificate", "other"};
    QMap<QString, QString> ids;
    for (const QString& type : types) {
        ids[type] =
            add({"--title", "Item " + type, "--type", type, "--username", "user-" + type}, "secret-" + type);
    }
    const Json all = json({"list", "--json", "--sort", "nameAscending"}, master + "\n");
    ASSERT_EQ(all.size(), types.size());
    EXPECT_EQ(all[0]["title"], "Item api_key");
    for (const auto& item : all) {
        EXPECT_FALSE(item.contains("password"));
        EXPECT_EQ(item.size(), 8u);
    }
    const Json found = json({"list", "--json", "--search", "ITEM WIFI"}, master + "\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["type"], "wifi");

    const CliRun hidden = cli({"show", ids["ssh"]}, master + "\n");
    EXPECT_EQ(hidden.exitCode, 0);
    EXPECT_FALSE(hidden.out.contains("secret-ssh"));
    const Json revealed = json({"show", ids["ssh"], "--reveal", "--json"}, master + "\n");
    EXPECT_EQ(revealed["password"], "secret-ssh");
    EXPECT_TRUE(revealed.contains("notes"));
    EXPECT_FALSE(json({"show", ids["ssh"], "--json"}, master + "\n").contains("password"));

    ASSERT_EQ(
        cli({"edit", ids["ssh"], "--title", "Renamed", "--secret-stdin"}, master + "\nnew-secret\n").exitCode,
        0);
    const Json edited = json({"show", ids["ssh"], "--reveal", "--json"}, master + "\n");
    EXPECT_EQ(edited["title"], "Renamed");
    EXPECT_EQ(edited["password"], "new-secret");
    EXPECT_EQ(edited["username"], "user-ssh");

    ASSERT_EQ(cli({"rm", ids["ssh"]}, master + "\n").exitCode, 0);
    EXPECT_EQ(json({"list", "--json"}, master + "\n").size(), types.size() - 1);
    EXPECT_EQ(cli({"rm", ids["ssh"]}, master + "\n").exitCode, 1);
}

TEST_F(CliTest, GroupsLimitAndDuplicates) {
    initVault();
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(cli({"group", "add", QStringLiteral("G%1").arg(i)}, master + "\n").exitCode, 0);
    }
    const CliRun sixth = cli({"group", "add", "G6"}, master + "\n");
    EXPECT_EQ(sixth.exitCode, 1);
    EXPECT_EQ(sixth.err.trimmed(), QStringLiteral("最多只能创建5个分组"));
    const Json groups = json({"group", "list", "--json"}, master + "\n");
    ASSERT_EQ(groups.size(), 5u);
    QString g5;
    for (const auto& group : groups) {
        if (group["name"] == "G5") {
            g5 = QString::fromStdString(group["id"].get<std::string>());
        }
    }
    ASSERT_EQ(cli({"group", "rm", g5}, master + "\n").exitCode, 0);
    const CliRun duplicate = cli({"group", "add", "G1"}, master + "\n");
    EXPECT_EQ(duplicate.exitCode, 1);
    EXPECT_EQ(duplicate.err.trimmed(), QStringLiteral("分组\"G1\"已存在"));

    add({"--title", "In group", "--group", "G2"}, "s");
    add({"--title", "Loose"}, "s");
    const Json inGroup = json({"list", "--json", "--group", "G2"}, master + "\n");
    ASSERT_EQ(inGroup.size(), 1u);
    EXPECT_EQ(inGroup[0]["title"], "In group");
}

TEST_F(CliTest, TotpCodesForFixedTime) {
    // RFC 6238 appendix B, SHA-1, 8 digits.
    const CliRun code = cli(
        {"totp", "code", "--secret", "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", "--time", "59", "--digits", "8"});
    EXPECT_EQ(code.exitCode, 0) << code.err.toStdString();
    EXPECT_EQ(code.out.trimmed(), QStringLiteral("94287082"));

    initVault();
    ASSERT_EQ(cli({"totp", "add",
                   "otpauth://totp/Example:alice@example.com?secret=JBSWY3DPEHPK3PXP&issuer=Example"},
                  master + "\n")
                  .exitCode,
              0);
    ASSERT_EQ(cli({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nGEZDGNBVGY3TQOJQ\n")
                  .exitCode,
              0);
    EXPECT_EQ(cli({"totp", "add", "otpauth://totp/x?secret=AAAA&digits=12"}, master + "\n").exitCode, 1);
    const Json list = json({"totp", "list", "--json"}, master + "\n");
    ASSERT_EQ(list.size(), 2u);
    for (const auto& entry : list) {
        EXPECT_FALSE(entry.contains("secret"));
    }
    const QString id = QString::fromStdString(list[0]["id"].get<std::string>());
    const CliRun live = cli({"totp", "code", id}, master + "\n");
    EXPECT_EQ(live.exitCode, 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(live.out.trimmed()).hasMatch())
        << live.out.toStdString();
    ASSERT_EQ(cli({"totp", "rm", id}, master + "\n").exitCode, 0);
    EXPECT_EQ(json({"totp", "list", "--json"}, master + "\n").size(), 1u);

    // The secret is sealed at rest: the raw box holds no Base32 text of it.
    const CliRun dump = cli({"box", "dump", dataDir(), "totp"});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_FALSE(dump.out.contains("JBSWY3DPEHPK3PXP"));
    EXPECT_FALSE(dump.out.contains("GEZDGNBVGY3TQOJQ"));
}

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
    const QString path = exported.out.trimmed().split('\n').last();
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // Re-importing merges by id: still one item.
    const CliRun again = cli({"import", path}, master + "\n");
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.startsWith(QStringLiteral("导入成功"))) << again.out.toStdString();

    // Another installation (another master password) needs the backup's password.
    QTemporaryDir otherHome;
    homePath = otherHome.path();
    initVault();
    const CliRun refused = cli({"import", path}, master + "\n");
    // Same password text, but a different salt: the vault key differs.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("请输入导出此备份时使用的密码")))
        << refused.err.toStdString();
    const CliRun imported = cli({"import", path, "--backup-password-stdin"}, master + "\n" + master + "\n");
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const Json list = json({"list", "--json"}, master + "\n");
    ASSERT_EQ(list.size(), 1u);
    const QString id = QString::fromStdString(list[0]["id"].get<std::string>());
    EXPECT_EQ(json({"show", id, "--reveal", "--json"}, master + "\n")["password"], "pin-1234");
}

TEST_F(CliTest, PasswdKeepsEverySecret) {
    initVault();
    const QString id = add({"--title", "Mail", "--type", "email"}, "mail-secret");
    ASSERT_EQ(cli({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nJBSWY3DPEHPK3PXP\n")
                  .exitCode,
              0);
    EXPECT_EQ(cli({"passwd"}, QStringLiteral("wrong-password\nnew-password-1\n")).exitCode, 1);
    const CliRun changed = cli({"passwd"}, master + "\nnew-password-1\n");
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    EXPECT_EQ(cli({"list"}, master + "\n").exitCode, 1);
    EXPECT_EQ(json({"show", id, "--reveal", "--json"}, QStringLiteral("new-password-1\n"))["password"],
              "mail-secret");
    const Json totp = json({"totp", "list", "--json"}, QStringLiteral("new-password-1\n"));
    ASSERT_EQ(totp.size(), 1u);
    EXPECT_EQ(cli({"totp", "code", QString::fromStdString(totp[0]["id"].get<std::string>())},
                  QStringLiteral("new-password-1\n"))
                  .exitCode,
              0);
}

TEST_F(CliTest, SyncAgainstLocalServer) {
    testing::TestSyncServer server;
    server.requireHeader("Authorization", "Bearer sync-token");
    initVault();
    add({"--title", "Synced"}, "synced-secret");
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
    EXPECT_FALSE(server.stored()->contains("synced-secret"));
    const CliRun download = cli({"sync", "download"}, master + "\n");
    EXPECT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_TRUE(download.out.startsWith(QStringLiteral("下载完成，导入成功"))) << download.out.toStdString();
}

TEST_F(CliTest, VaultHeldByAnotherProgramIsReported) {
    initVault();
    BoxStore holder;
    holder.setHome(dataDir());
    holder.openBox(QStringLiteral("passwords"));
    const CliRun run = cli({"list"}, master + "\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("locked by another process"))) << run.err.toStdString();
    holder.closeAll();
}

TEST_F(CliTest, NoSecretInArgumentsOrOutput) {
    initVault();
    const QString id = add({"--title", "Quiet", "--username", "me"}, "never-printed");
    for (const QStringList& args :
         {QStringList{"list"}, QStringList{"list", "--json"}, QStringList{"show", id}}) {
        const CliRun run = cli(args, master + "\n");
        EXPECT_FALSE(run.out.contains("never-printed"));
        EXPECT_FALSE(run.out.contains(master));
        EXPECT_FALSE(run.err.contains(master));
    }
}

// A writer killed with SIGKILL in the middle of a burst of saves: every item
// it acknowledged (printed its id, exit 0) is there afterwards with its secret.
TEST_F(CliTest, WriterKilledDuringABurstLosesNothingAcknowledged) {
    initVault();
    QMap<QString, QString> acknowledged;  // id -> secret
    int next = 0;
    // Each round kills the writer of a later item, at a different moment of its run.
    for (const int killAfterMs : {0, 40, 120, 250}) {
        QProcess writer;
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
            const QStringList words = nextLine(writer).split(QLatin1Char(' '));
            ASSERT_GE(words.size(), 3) << "the writer stopped on its own";
            next = words[1].toInt();
            if (words[0] == QLatin1String("ACK")) {
                acknowledged.insert(words[2], QStringLiteral("secret-") + words[1]);
                ++acksThisRound;
            } else if (acksThisRound >= 2) {
                QThread::msleep(killAfterMs);
                ASSERT_EQ(::kill(pid_t(words[2].toLongLong()), SIGKILL), 0);
                killed = true;
            }
        }
        writer.waitForFinished(60000);
    }
    ASSERT_GE(acknowledged.size(), 8);

    const Json all = json({"list", "--json"}, master + "\n");
    QSet<QString> listed;
    for (const Json& item : all) {
        listed.insert(QString::fromStdString(item["id"].get<std::string>()));
    }
    // Only the killed writes may be missing; every listed one reads back.
    EXPECT_LE(qsizetype(listed.size()), acknowledged.size() + 4);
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
    EXPECT_EQ(read, acknowledged);
}

// A password change killed with SIGKILL as soon as its journal exists (so
// in the middle of re-sealing the secrets or writing the new salt and
// verifier): the next unlock with either password finishes it and opens
// every secret. One vault per password, since the first unlock decides.
TEST_F(CliTest, PasswordChangeKilledMidwayOpensWithEitherPassword) {
    const QString newPassword = QStringLiteral("new-password-1");
    for (const QString& typed : {master, newPassword}) {
        SCOPED_TRACE(typed.toStdString());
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
            cli({"totp", "add", "--issuer", "Acme", "--account", "bob"}, master + "\nJBSWY3DPEHPK3PXP\n")
                .exitCode,
            0);

        const QString journal = QDir(dataDir()).filePath(QStringLiteral("master_password_change.journal"));
        QProcess change;
        startSession(change,
                     QStringLiteral("exec 3<&0; \"$QM_CLI\" passwd <&3 3<&- & echo \"PID $!\"; wait $!"));
        change.write((master + "\n" + newPassword + "\n" + newPassword + "\n").toUtf8());
        change.closeWriteChannel();
        const QStringList words = nextLine(change).split(QLatin1Char(' '));
        ASSERT_EQ(words.size(), 2);
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(journal) && change.state() != QProcess::NotRunning &&
               waited.elapsed() < 60000) {
            QThread::usleep(100);
        }
        const bool journalSeen = QFileInfo::exists(journal);
        ::kill(pid_t(words[1].toLongLong()), SIGKILL);
        change.waitForFinished(60000);
        EXPECT_TRUE(journalSeen) << "the change wrote its journal first";

        for (auto it = secrets.begin(); it != secrets.end(); ++it) {
            const Json shown = json({"show", it.key(), "--reveal", "--json"}, typed + "\n");
            EXPECT_EQ(QString::fromStdString(shown["password"].get<std::string>()), it.value());
        }
        EXPECT_FALSE(QFileInfo::exists(journal));
        const Json totp = json({"totp", "list", "--json"}, typed + "\n");
        ASSERT_EQ(totp.size(), 1u);
        EXPECT_EQ(
            cli({"totp", "code", QString::fromStdString(totp[0]["id"].get<std::string>())}, typed + "\n")
                .exitCode,
            0);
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
    const qsizetype at = bytes.indexOf(second.toUtf8());
    ASSERT_GT(at, 0);
    bytes[at] = char(bytes[at] ^ 0x20);  // the key of the middle record
    file.seek(0);
    file.write(bytes);
    file.close();

    const QStringList before = QDir(dataDir()).entryList(QDir::Files);
    const CliRun dump = cli({"box", "dump", dataDir(), "passwords"});
    EXPECT_EQ(dump.exitCode, 0);
    EXPECT_TRUE(dump.err.contains(QStringLiteral("部分数据已损坏：1 条记录无法读取")))
        << dump.err.toStdString();
    EXPECT_EQ(dump.out.trimmed().split(QLatin1Char('\n')).size(), 2);
    EXPECT_EQ(QDir(dataDir()).entryList(QDir::Files), before) << "a dump changes nothing";

    const CliRun list = cli({"list", "--json"}, master + "\n");
    EXPECT_EQ(list.exitCode, 0);
    const QRegularExpression notice(QStringLiteral("部分数据已损坏：1 条记录无法读取，原文件已保存到 (.+)"));
    const auto match = notice.match(list.err);
    ASSERT_TRUE(match.hasMatch()) << list.err.toStdString();
    EXPECT_TRUE(QFileInfo(match.captured(1).trimmed()).isFile());
    EXPECT_EQ(Json::parse(list.out.toStdString()).size(), 2u);
    EXPECT_EQ(json({"show", first, "--reveal", "--json"}, master + "\n")["password"], "one");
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
    const QDir safety(QDir(dataDir()).filePath(QStringLiteral("safety_backups")));
    const QStringList files = safety.entryList({QStringLiteral("quillmere_safety_*.json")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFile::permissions(safety.filePath(files[0])) & othersAccess, QFileDevice::Permissions());
    // It opens like any backup of this vault.
    ASSERT_EQ(cli({"import", safety.filePath(files[0])}, master + "\n").exitCode, 0);
    EXPECT_EQ(safety.entryList({QStringLiteral("quillmere_safety_*.json")}, QDir::Files).size(), 2);
}

TEST_F(CliTest, DataDirectoryIsPrivateAndTheProgramCannotDumpCore) {
    initVault();
    add({"--title", "x"}, "y");
    EXPECT_EQ(QFile::permissions(dataDir()) & othersAccess, QFileDevice::Permissions());
    for (const QString& name : QDir(dataDir()).entryList({QStringLiteral("*.qmbox")}, QDir::Files)) {
        EXPECT_EQ(QFile::permissions(QDir(dataDir()).filePath(name)) & othersAccess,
                  QFileDevice::Permissions())
            << name.toStdString();
    }
    // Looser modes left by an earlier version are tightened at the next start.
    const QString box = QDir(dataDir()).filePath(QStringLiteral("passwords.qmbox"));
    QFile::setPermissions(box, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    QFile::setPermissions(dataDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
    ASSERT_EQ(cli({"list"}, master + "\n").exitCode, 0);
    EXPECT_EQ(QFile::permissions(box) & othersAccess, QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(dataDir()) & othersAccess, QFileDevice::Permissions());

    // While it waits for the master password, the program's core limit is zero.
    QProcess waiting;
    startSession(waiting, QStringLiteral("exec 3<&0; \"$QM_CLI\" list <&3 3<&- & echo \"PID $!\"; wait $!"));
    const QStringList words = nextLine(waiting).split(QLatin1Char(' '));
    ASSERT_EQ(words.size(), 2);
    QThread::msleep(300);
    QFile limits(QStringLiteral("/proc/%1/limits").arg(words[1]));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(limits.readAll());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Max core file size\\s+0\\s+0"))))
        << text.toStdString();
    waiting.write((master + "\n").toUtf8());
    waiting.closeWriteChannel();
    EXPECT_TRUE(waiting.waitForFinished(60000));
}

}  // namespace
}  // namespace qm
