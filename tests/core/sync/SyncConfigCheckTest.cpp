/*
 * Runs checkSyncConfig on addresses, credentials and custom headers, and looks at the two optional
 * results it returns, an error and a warning. An error means the configuration is refused; a
 * warning leaves it usable but says that credentials would travel over plain HTTP. The tests need
 * no server, since the check works on the configuration alone.
 */
#include <gtest/gtest.h>

#include "core/sync/SyncConfigCheck.h"

namespace qm {
namespace {

// Also the starting point for the basic case below, which switches authType and fills in the user
// name and password afterwards.
SyncConfig bearer(const QString& url, const QString& token) {
    SyncConfig c;
    c.enabled = true;
    c.endpointUrl = url;
    c.authType = SyncAuthType::bearer;
    c.token = token;
    return c;
}

struct AddressCase {
    const char* url;
    const char* token;
    bool accepted;
    bool warned;
};

TEST(SyncConfigCheckTest, AddressesAndThePlainHttpWarning) {
    const AddressCase cases[] = {
        {"https://sync.example.org/api/v1/sync", "t", true, false},
        {"http://sync.example.org/api/v1/sync", "t", true, true},
        {"HTTP://sync.example.org/x", "t", true, true},
        {"http://sync.example.org/x", "", true, false},  // nothing secret travels
        {"http://127.0.0.1:8787/api/v1/sync", "t", true, false},
        {"http://127.8.9.10/x", "t", true, false},
        {"http://localhost:8787/x", "t", true, false},
        {"http://[::1]:8787/x", "t", true, false},
        {"ftp://sync.example.org/x", "t", false, false},
        {"file:///etc/passwd", "t", false, false},
        {"sync.example.org/x", "t", false, false},
        {"", "t", false, false},
        {"https://sync.example.org/x\r\nX-Evil: 1", "t", false, false},
    };
    for (const auto& c : cases) {
        const auto check = checkSyncConfig(bearer(QString::fromUtf8(c.url), QString::fromUtf8(c.token)));
        EXPECT_EQ(!check.error.has_value(), c.accepted) << c.url;
        // Refused addresses are expected without a warning, so an error and a warning do not come
        // together in these cases.
        EXPECT_EQ(check.warning.has_value(), c.warned) << c.url;
        if (c.warned) {
            EXPECT_EQ(*check.warning, QStringLiteral("警告：凭据将以明文 HTTP 发送"));
        }
    }
}

TEST(SyncConfigCheckTest, ControlCharactersInCredentialsAndHeadersAreRefused) {
    SyncConfig custom;
    custom.endpointUrl = QStringLiteral("https://sync.example.org/x");
    custom.authType = SyncAuthType::custom;
    const QList<QPair<QString, QString>> bad = {
        {QStringLiteral("X-Key"), QStringLiteral("v\r\nX-Other: 1")},
        {QStringLiteral("X-Key\n"), QStringLiteral("v")},
        {QStringLiteral("X:Key"), QStringLiteral("v")},
        {QStringLiteral(" "), QStringLiteral("v")},
    };
    for (const auto& header : bad) {
        // Each round replaces the whole list, so the header under test is the only possible cause
        // of the error. A line break would start another header, and a colon would end the name
        // early.
        custom.customHeaders = SyncHeaders{header};
        EXPECT_TRUE(checkSyncConfig(custom).error.has_value()) << header.first.toStdString();
    }
    // A tab inside a value is accepted although it is a control character, so the rule is narrower
    // than refusing them all.
    custom.customHeaders = SyncHeaders{{QStringLiteral("X-Key"), QStringLiteral("a b\tc")}};
    EXPECT_FALSE(checkSyncConfig(custom).error.has_value());

    EXPECT_TRUE(
        checkSyncConfig(bearer(QStringLiteral("https://h/x"), QStringLiteral("t\n"))).error.has_value());
    SyncConfig basic = bearer(QStringLiteral("http://h.example/x"), QString());
    basic.authType = SyncAuthType::basic;
    basic.username = QStringLiteral("me");
    basic.password = QStringLiteral("pa\rss");
    EXPECT_TRUE(checkSyncConfig(basic).error.has_value());
    // With the carriage return gone the same address passes, but still warns: basic credentials
    // count as secret just as a token does.
    basic.password = QStringLiteral("pass");
    const auto ok = checkSyncConfig(basic);
    EXPECT_FALSE(ok.error.has_value());
    EXPECT_TRUE(ok.warning.has_value());
}

}  // namespace
}  // namespace qm
