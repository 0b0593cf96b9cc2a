/*
 * Checks how an upload body is read: which fields come out of an accepted body, and which reason
 * goes with a refused one. Bodies start from the shared envelope helper or a literal and are then
 * bent byte by byte. Accepted ones go through checkUpload directly, refused ones through
 * rejection.
 */
#include "server/UploadCheck.h"

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

namespace qm::server {
namespace {

using testing::backupDocument;
using testing::envelope;

// Gives an empty string when the body is accepted, so comparing with a reason also fails if
// nothing was refused.
QString rejection(const QByteArray& body) {
    try {
        checkUpload(body);
    } catch (const UploadRejected& rejected) {
        return rejected.reason();
    }
    return {};
}

TEST(UploadCheckTest, ReadsWhatItNeedsFromAnyNumberOfMembers) {
    QByteArray body = envelope(backupDocument(1), QStringLiteral("dev"));
    // Dropping the closing brace leaves the object open for the loop to add extra0 to extra19999.
    body.chop(1);
    for (int i = 0; i < 20000; ++i) {
        body += ",\"extra" + QByteArray::number(i) + "\":[{\"x\":" + QByteArray::number(i) + "}]";
    }
    body += '}';
    const Upload upload = checkUpload(body);
    EXPECT_EQ(upload.document, backupDocument(1));
    EXPECT_EQ(upload.deviceId, QStringLiteral("dev"));
    EXPECT_EQ(upload.timestamp, 1714572202);
}

TEST(UploadCheckTest, ARepeatedMemberCountsWithItsLastValueAsAJsonReaderWouldSeeIt) {
    QByteArray body = envelope(backupDocument(1));
    body.chop(1);
    EXPECT_EQ(rejection(body + ",\"version\":\"2.0\"}"), QStringLiteral("version must be \"1.0\""));
    QByteArray document = backupDocument(1);
    document.chop(1);
    // Here the repeat is inside the inner document, so the reason carries the encrypted_data
    // prefix.
    EXPECT_EQ(rejection(envelope(document + ",\"data\":[]}")),
              QStringLiteral("encrypted_data: data must be an object"));
    EXPECT_EQ(checkUpload(body + ",\"device_id\":\"second\"}").deviceId, QStringLiteral("second"));
}

TEST(UploadCheckTest, RefusesWhatIsNotJsonOrNestsTooDeep) {
    struct Case {
        const char* name;
        QByteArray body;
        const char* reason;
    };
    // The 300 brackets are balanced, so it is their depth that gets them refused. The byte 0xff
    // never occurs in UTF-8.
    const Case cases[] = {
        {"cut short", envelope(backupDocument(1)).chopped(1), "the request body is not valid JSON"},
        {"text after the object", envelope(backupDocument(1)) + "{}", "the request body is not valid JSON"},
        {"invalid UTF-8", envelope(backupDocument(1)).replace("device-a", "dev\xff"),
         "the request body is not valid JSON"},
        {"nested 300 levels", "{\"a\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}",
         "the request body is not valid JSON"},
        {"a string", "\"text\"", "the request body must be a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rejection(c.body), QString::fromLatin1(c.reason));
    }
}

}  // namespace
}  // namespace qm::server
