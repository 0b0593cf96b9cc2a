/*
 * Checks how command line, environment and secret files become one ServerOptions, and which
 * combinations are refused with an OptionsError. parseServerOptions gets the environment as an
 * argument, so the tests build their own and do not depend on the machine's variables. Secrets
 * come from a file or from a variable. The refusal tests look for a telling part of the message,
 * not its whole text.
 */
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace qm::server {
namespace {

// Splits at spaces and drops empty parts, so "" gives an empty list. An argument that itself
// contains a space cannot be written this way.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(ServerOptionsTest, ReadsListenAddressesPathsAndSecrets) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QUILLMERE_SYNC_TOKEN"), QStringLiteral("env-token"));
    environment.insert(QStringLiteral("QUILLMERE_SYNC_PASSWORD"), QStringLiteral("env-password"));

    // --auth bearer is the least that is accepted here, since an empty command line is refused;
    // everything else shows its default.
    ServerOptions defaults = parseServerOptions(words("--auth bearer"), environment);
    EXPECT_EQ(defaults.address, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(defaults.port, 8787);
    EXPECT_EQ(defaults.path, "/api/v1/sync");
    EXPECT_EQ(defaults.keep, 20);
    // 64 * 1024 * 1024 is 67108864 bytes.
    EXPECT_EQ(defaults.limits.maxBodyBytes, 64LL * 1024 * 1024);
    EXPECT_EQ(defaults.auth.secret, "env-token");
    EXPECT_EQ(defaults.maxConnections, 512);
    EXPECT_EQ(defaults.maxConnectionsPerAddress, 32);
    EXPECT_EQ(defaults.limits.headTimeout, std::chrono::seconds(10));

    // Covers both spellings, "--auth=basic" and "--user bob", and the forms that are rewritten:
    // "/sync/" loses its last slash and 2M becomes 2097152 bytes.
    ServerOptions custom = parseServerOptions(
        words("--listen [::]:9000 --path /sync/ --auth=basic --user bob --keep 5 --max-body-size 2M "
              "--max-connections 64 --max-connections-per-address 4 --head-timeout 3"),
        environment);
    EXPECT_EQ(custom.address, QHostAddress(QHostAddress::Any));  // both IPv4 and IPv6
    EXPECT_EQ(custom.port, 9000);
    EXPECT_EQ(custom.path, "/sync");
    EXPECT_EQ(custom.auth.type, AuthSettings::Type::basic);
    EXPECT_EQ(custom.auth.user, "bob");
    // The environment holds a token as well as a password; the authentication type decides which
    // one is taken.
    EXPECT_EQ(custom.auth.secret, "env-password");
    EXPECT_EQ(custom.keep, 5);
    EXPECT_EQ(custom.limits.maxBodyBytes, 2 * 1024 * 1024);
    EXPECT_EQ(custom.maxConnections, 64);
    EXPECT_EQ(custom.maxConnectionsPerAddress, 4);
    EXPECT_EQ(custom.limits.headTimeout, std::chrono::seconds(3));

    // A file's first line wins over the environment; its line end is not part of the secret.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("token")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("file-token\r\nsecond line\n");
    file.close();
    // Built as a list and not with words(), because the path of the temporary folder could contain
    // a space.
    const ServerOptions fromFile = parseServerOptions(
        {QStringLiteral("--auth"), QStringLiteral("bearer"), QStringLiteral("--token-file"), file.fileName()},
        environment);
    EXPECT_EQ(fromFile.auth.secret, "file-token");

    // restore needs no --auth: it works on the data folder and does not serve.
    const ServerOptions restore = parseServerOptions(words("restore 3 --data /tmp/x"), environment);
    EXPECT_EQ(restore.command, ServerOptions::Command::restore);
    EXPECT_EQ(restore.restoreNumber, 3);
    EXPECT_EQ(restore.dataFolder, QStringLiteral("/tmp/x"));
}

TEST(ServerOptionsTest, TakesASecretWithoutItsLineEndAndRefusesOnesThatCouldNeverMatch) {
    // In each case exactly one of secret and message is set, and the null one tells which outcome
    // is expected.
    struct Case {
        QByteArray value;
        bool inFile;
        const char* secret;   // what is kept, or nullptr when refused
        const char* message;  // why it is refused
    };
    // One line end is taken off and the rest is judged: "t0ken\n" becomes "t0ken", but "t0ken\n\n"
    // keeps a line break and is refused as a control character. Spaces are fine inside a secret,
    // not at its ends, and a tab counts as a control character even at the end.
    const Case cases[] = {
        {"t0ken\n", false, "t0ken", nullptr},
        {"t0ken\r\n", false, "t0ken", nullptr},
        {"t0ken\r\n", true, "t0ken", nullptr},
        {"two words\n", true, "two words", nullptr},
        {"t0ken\n\n", false, nullptr, "control character"},
        {"\xEF\xBB\xBFt0ken\n", true, nullptr, "byte-order mark"},
        {"   \n", true, nullptr, "only spaces"},
        {" t0ken", false, nullptr, "begins or ends with a space"},
        {"t0ken \n", true, nullptr, "begins or ends with a space"},
        {"t0ken\t", false, nullptr, "control character"},
        {"t0\x1bken", true, nullptr, "control character"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QProcessEnvironment environment;
        QStringList args = words("--auth bearer");
        if (c.inFile) {
            QFile file(dir.filePath(QStringLiteral("token")));
            // The cases share one file name, so the value of the case before has to go first.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.value);
            file.close();
            args << QStringLiteral("--token-file") << file.fileName();
        } else {
            environment.insert(QStringLiteral("QUILLMERE_SYNC_TOKEN"), QString::fromUtf8(c.value));
        }
        try {
            const ServerOptions options = parseServerOptions(args, environment);
            // The placeholder makes the comparison fail when a secret that should be refused is
            // accepted, for none of the values equals it.
            EXPECT_EQ(options.auth.secret, QByteArray(c.secret ? c.secret : "(refused)"));
        } catch (const OptionsError& error) {
            EXPECT_EQ(c.secret, nullptr);
            // Likewise here: an empty search text would be found in any message, so a wrongly
            // refused secret is looked up under a text the message should not have.
            EXPECT_TRUE(error.message().contains(QLatin1String(c.message ? c.message : "(accepted)")))
                << error.message().toStdString();
        }
    }
}

TEST(ServerOptionsTest, RefusesCommandLinesThatCannotBeServedSafely) {
    QProcessEnvironment environment;
    // With a header value present, the custom cases fail over the header's name and not over a
    // lacking secret. There is no token, which "--auth bearer" needs for its "no secret" case.
    environment.insert(QStringLiteral("QUILLMERE_SYNC_HEADER_VALUE"), QStringLiteral("v"));
    struct Case {
        const char* args;
        const char* message;
    };
    // Several cases name no authentication and still expect the complaint about their own option,
    // as "--keep 0" does. So a bad option has to be reported before the lack of authentication. In
    // "/a/%2e%2e/b" the dots are percent-encoded and must be refused like plain ones.
    const Case cases[] = {
        {"", "refusing to serve without authentication"},
        {"--no-auth --listen 192.168.1.5:8787", "only on a loopback address"},
        {"--no-auth --auth bearer", "exclude each other"},
        {"--auth bearer", "no secret"},
        {"--auth token", "bearer, basic or custom"},
        {"--auth custom", "--header NAME"},
        {"--auth custom --header Content-Type", "--header NAME"},
        {"--auth basic --user a:b", "without a colon"},
        {"--auth custom --header X-Key --token-file f", "belongs to --auth bearer"},
        {"--password pw", "never taken from the command line"},
        {"--listen 8787", "ADDRESS:PORT"},
        {"--listen 127.0.0.1:70000", "ADDRESS:PORT"},
        {"--keep 0", "--keep wants a number"},
        {"--max-body-size lots", "--max-body-size wants a size"},
        {"--max-connections 0", "--max-connections wants a number"},
        {"--head-timeout 0", "--head-timeout wants a number"},
        {"--path api", "absolute path"},
        {"--path /a/../b", "absolute path"},
        {"--path /a/./b", "absolute path"},
        {"--path /a//b", "absolute path"},
        {"--path /a/%2e%2e/b", "absolute path"},
        {"--bogus", "unknown option"},
        {"restore", "number of an upload"},
        {"restore 2 --listen 127.0.0.1:1", "restore takes only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        try {
            parseServerOptions(words(c.args), environment);
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted";
        } catch (const OptionsError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(c.message))) << error.message().toStdString();
        }
    }
}

}  // namespace
}  // namespace qm::server
