/*
 * Checks which requests an authenticator accepts under bearer, basic and custom-header settings.
 * One authenticator per type is built up front, and a table pairs each with requests that are
 * right or nearly right. The near misses matter most: a token one character short or long, or the
 * right value under the wrong scheme or header, must be refused.
 */
#include "server/Authenticator.h"

#include <gtest/gtest.h>

namespace qm::server {
namespace {

// Builds a request with a single header; the rest keeps its defaults.
HttpRequest withHeader(QByteArray name, QByteArray value) {
    HttpRequest request;
    request.headers.append({std::move(name), std::move(value)});
    return request;
}

TEST(AuthenticatorTest, AcceptsExactlyTheConfiguredCredentials) {
    const Authenticator bearer(AuthSettings{AuthSettings::Type::bearer, "s3cret", {}, {}});
    // The non-ASCII password shows that credentials are matched as bytes after base64 decoding.
    const Authenticator basic(AuthSettings{AuthSettings::Type::basic, "pässword", "alice", {}});
    const Authenticator custom(AuthSettings{AuthSettings::Type::custom, "k3y", {}, "X-Sync-Key"});
    struct Case {
        const char* name;
        // Refers to the authenticators above, which outlive the table.
        const Authenticator& auth;
        HttpRequest request;
        bool accepted;
    };
    // The custom header is configured in mixed case and sent in lower case, so its name has to
    // match regardless of case. Its value is compared exactly: one trailing space is enough for a
    // refusal.
    const Case cases[] = {
        {"bearer", bearer, withHeader("authorization", "Bearer s3cret"), true},
        {"bearer scheme in another case", bearer, withHeader("authorization", "bearer s3cret"), true},
        {"bearer prefix of the token", bearer, withHeader("authorization", "Bearer s3cre"), false},
        {"bearer longer token", bearer, withHeader("authorization", "Bearer s3cret2"), false},
        {"bearer sent as basic", bearer, withHeader("authorization", "Basic s3cret"), false},
        {"bearer without header", bearer, HttpRequest(), false},
        {"basic", basic, withHeader("authorization", "Basic " + QByteArray("alice:pässword").toBase64()),
         true},
        {"basic wrong user", basic,
         withHeader("authorization", "Basic " + QByteArray("bob:pässword").toBase64()), false},
        {"basic empty password", basic,
         withHeader("authorization", "Basic " + QByteArray("alice:").toBase64()), false},
        {"basic not base64", basic, withHeader("authorization", "Basic alice:pässword"), false},
        {"custom", custom, withHeader("x-sync-key", "k3y"), true},
        {"custom wrong value", custom, withHeader("x-sync-key", "k3y "), false},
        {"custom other header", custom, withHeader("authorization", "k3y"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.auth.accepts(c.request), c.accepted);
    }
}

}  // namespace
}  // namespace qm::server
