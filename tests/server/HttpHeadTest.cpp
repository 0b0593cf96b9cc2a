/*
 * Pins down which request heads the parser takes, and the exact status and text with which it
 * turns down the others. parseHttpHead returns no error on success and fills the request it is
 * given. One test runs a table of heads and compares just the error; the other parses one head and
 * looks at the fields.
 */
#include "server/HttpHead.h"

#include <gtest/gtest.h>

namespace qm::server {
namespace {

TEST(HttpHeadTest, RefusesWhatTheServerDoesNotSpeak) {
    struct Case {
        const char* head;
        std::optional<HttpHeadError> error;
    };
    // Errors are compared whole, so changing a status or a word of the text in the parser breaks
    // these cases.
    const HttpHeadError badLine{400, "malformed request line"};
    const HttpHeadError badHeader{400, "malformed header line"};
    const HttpHeadError badLength{400, "malformed Content-Length"};
    const HttpHeadError noHost{400, "HTTP/1.1 requests need a Host header"};
    // The pairs mark the borders: HTTP/1.0 may leave out Host while 1.1 may not, and a repeated
    // Content-Length passes when both say 5 but not when they say 5 and 6.
    const Case cases[] = {
        {"GET /api/v1/sync HTTP/1.1\r\nHost: a", std::nullopt},
        {"GET /api/v1/sync HTTP/1.0", std::nullopt},
        {"GET http://example.org/api/v1/sync?x=1 HTTP/1.1\r\nHost: example.org", std::nullopt},
        {"GET /api/v1/sync HTTP/1.1", noHost},
        {"GET /api/v1/sync HTTP/1.1\r\nX-Host: a", noHost},
        {"", badLine},
        {"GET /a", badLine},
        {"GET  /a HTTP/1.1", badLine},
        {"get /a HTTP/1.1", badLine},
        {"GET /a FTP/1.1", badLine},
        {"GET /a HTTP/2", HttpHeadError{505, "only HTTP/1.0 and HTTP/1.1 are spoken here"}},
        {"GET a HTTP/1.1", HttpHeadError{400, "malformed request target"}},
        {"GET /a HTTP/1.1\r\nHost: a\r\nNo colon", badHeader},
        {"GET /a HTTP/1.1\r\nHost: a\r\n: empty name", badHeader},
        {"GET /a HTTP/1.1\r\nHost: a\r\nBad Name: x", badHeader},
        {"PUT /a HTTP/1.1\r\nHost: a\r\nContent-Length: -1", badLength},
        {"PUT /a HTTP/1.1\r\nHost: a\r\nContent-Length: 1e3", badLength},
        {"PUT /a HTTP/1.1\r\nHost: a\r\nContent-Length: 1234567890123456789", badLength},
        {"PUT /a HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nContent-Length: 6", badLength},
        {"PUT /a HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nContent-Length: 5", std::nullopt},
        {"PUT /a HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked",
         HttpHeadError{411, "send the body with a Content-Length"}},
    };
    for (const Case& c : cases) {
        // A new request for each head, so that nothing parsed from the one before can carry over.
        HttpRequest request;
        EXPECT_EQ(parseHttpHead(c.head, request), c.error) << c.head;
    }
}

TEST(HttpHeadTest, FillsTheRequest) {
    HttpRequest request;
    // The head ends in a line break here but not in the table above, and both forms are taken. The
    // spaces around 42 are dropped before the number is read.
    ASSERT_EQ(parseHttpHead("POST http://host:8787/api/v1/sync?force=1 HTTP/1.1\r\n"
                            "Content-Length:  42 \r\nX-Custom: Value\r\nHost: host:8787\r\n",
                            request),
              std::nullopt);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "http://host:8787/api/v1/sync?force=1");
    // The target stays as it was sent, while the path loses the scheme, the host and the query.
    EXPECT_EQ(request.path, "/api/v1/sync");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.contentLength, 42);
    // Only the name is folded to lower case; the value keeps its capital V.
    EXPECT_EQ(request.header("x-custom"), QByteArray("Value"));
    EXPECT_EQ(request.headers.front().first, "content-length");  // names kept in lower case
}

}  // namespace
}  // namespace qm::server
