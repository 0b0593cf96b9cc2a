/*
 * Pins down how a SyncConfig is turned into JSON and read back. Writing is checked as exact text,
 * with member order and nulls included, and reading is checked both for a full round trip and for
 * damaged input. Unknown auth types and intervals fall back to defaults, while wrong types
 * elsewhere and unreadable dates raise a QmError. fullConfig supplies the filled-in configuration
 * shared by the writing, round trip and copying tests.
 */
#include "core/sync/SyncConfig.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "common/QmError.h"

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// Fills members that do not belong to the chosen auth type as well, such as a token beside custom
// headers, so the tests can show that none is dropped for being unused.
SyncConfig fullConfig() {
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = QStringLiteral("https://sync.example.org/vault");
    config.authType = SyncAuthType::custom;
    config.token = QStringLiteral("tok");
    config.username = QStringLiteral("alice");
    // Set but empty, which is not the same as unset: it is written as "" while the unset password
    // of the minimal configuration is written as null.
    config.password = QString();
    // The names are deliberately out of alphabetical order, so code that sorted the headers would
    // fail the text comparison.
    config.customHeaders = SyncHeaders{{QStringLiteral("X-Key"), QStringLiteral("v1")},
                                       {QStringLiteral("A-First"), QStringLiteral("v2")}};
    config.interval = SyncInterval::every15Min;
    // QDateTime holds milliseconds, so the remaining microseconds are kept beside it: 123 ms and
    // 456 µs are written together as ".123456".
    config.lastSyncedAt =
        Timestamp{QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22, 123), Qt::LocalTime), 456, QDateTime()};
    return config;
}

TEST(SyncConfigTest, WritesEveryMemberInOrderIncludingNulls) {
    EXPECT_EQ(
        fullConfig().toJson().dump(),
        R"({"enabled":true,"endpointUrl":"https://sync.example.org/vault","authType":"custom",)"
        R"("token":"tok","username":"alice","password":"","customHeaders":{"X-Key":"v1","A-First":"v2"},)"
        R"("interval":"every15Min","lastSyncedAt":"2024-05-01T14:03:22.123456"})");

    // Members left unset are still written, as null, and the two enums show their defaults,
    // "bearer" and "none".
    SyncConfig minimal;
    minimal.enabled = true;
    minimal.endpointUrl = QStringLiteral("u");
    EXPECT_EQ(minimal.toJson().dump(),
              R"({"enabled":true,"endpointUrl":"u","authType":"bearer","token":null,"username":null,)"
              R"("password":null,"customHeaders":null,"interval":"none","lastSyncedAt":null})");
}

TEST(SyncConfigTest, RoundTripKeepsEveryFieldAndMicroseconds) {
    const SyncConfig config = fullConfig();
    // Going through dumped text rather than the JSON value itself also covers the number and
    // string forms that a stored file would hold.
    const SyncConfig read = SyncConfig::fromJson(Json::parse(config.toJson().dump()));
    EXPECT_EQ(read, config);
    ASSERT_TRUE(read.lastSyncedAt);
    // Checked on its own as well, so the result does not hang on how equality treats the
    // microseconds.
    EXPECT_EQ(read.lastSyncedAt->micros, 456);
}

TEST(SyncConfigTest, UnknownEnumNamesFallBack) {
    struct Case {
        const char* json;
        SyncAuthType authType;
        SyncInterval interval;
    };
    // Names have to match exactly: "Basic" differs only in case and "hourly " only by a trailing
    // space, yet both fall back. A missing member, null or a number does the same, and the last
    // case shows that known names are still read.
    const Case cases[] = {
        {R"({"enabled":true,"endpointUrl":"u","authType":"oauth"})", SyncAuthType::bearer,
         SyncInterval::none},
        {R"({"enabled":true,"endpointUrl":"u","authType":"Basic","interval":"hourly "})",
         SyncAuthType::bearer, SyncInterval::none},
        {R"({"enabled":true,"endpointUrl":"u","authType":null,"interval":5})", SyncAuthType::bearer,
         SyncInterval::none},
        {R"({"enabled":true,"endpointUrl":"u","authType":"basic","interval":"every5Min"})",
         SyncAuthType::basic, SyncInterval::every5Min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const SyncConfig config = SyncConfig::fromJson(Json::parse(c.json));
        EXPECT_EQ(config.authType, c.authType);
        EXPECT_EQ(config.interval, c.interval);
        EXPECT_FALSE(config.token);
        EXPECT_FALSE(config.customHeaders);
        EXPECT_FALSE(config.lastSyncedAt);
    }
}

TEST(SyncConfigTest, WrongTypesAndBadDatesFailTheReading) {
    struct Case {
        const char* json;
        QmError::Kind kind;
    };
    // A missing required member counts as a wrong type, as "enabled" and "endpointUrl" show.
    // "yesterday" is the one format error: it is a string, so it passes the type check and fails
    // only when read as a date.
    const Case cases[] = {
        {R"({"endpointUrl":"u"})", QmError::Kind::type},
        {R"({"enabled":"true","endpointUrl":"u"})", QmError::Kind::type},
        {R"({"enabled":true})", QmError::Kind::type},
        {R"({"enabled":true,"endpointUrl":"u","token":42})", QmError::Kind::type},
        {R"({"enabled":true,"endpointUrl":"u","customHeaders":["a"]})", QmError::Kind::type},
        {R"({"enabled":true,"endpointUrl":"u","customHeaders":{"a":1}})", QmError::Kind::type},
        {R"({"enabled":true,"endpointUrl":"u","lastSyncedAt":12})", QmError::Kind::type},
        {R"({"enabled":true,"endpointUrl":"u","lastSyncedAt":"yesterday"})", QmError::Kind::format},
        {R"([1,2])", QmError::Kind::type},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            SyncConfig::fromJson(Json::parse(c.json));
            // Reached only when fromJson returned normally. A case that raises goes to the handler
            // below, where the kind is compared.
            ADD_FAILURE() << "read without error";
        } catch (const QmError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
}

TEST(SyncConfigTest, CopyWithChangesOnlyTheSyncTime) {
    const SyncConfig config = fullConfig();
    const Timestamp later{QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::LocalTime), 0, QDateTime()};
    // Starting from a copy and changing one member makes the comparison cover the rest: if
    // copyWith lost or altered another compared member, the two would differ.
    SyncConfig expected = config;
    expected.lastSyncedAt = later;
    EXPECT_EQ(config.copyWith(later), expected);
}

TEST(SyncConfigTest, LabelsAndNamesFollowTheIndexOrder) {
    // Both lists are joined into one text, so a changed name, label or position fails the same
    // comparison.
    QStringList names;
    for (SyncAuthType type : allSyncAuthTypes()) {
        names << syncAuthTypeName(type) + QLatin1Char('=') + syncAuthTypeLabel(type);
    }
    for (SyncInterval interval : allSyncIntervals()) {
        names << syncIntervalName(interval) + QLatin1Char('=') + syncIntervalLabel(interval);
    }
    EXPECT_EQ(names.join(QLatin1Char(',')),
              QStringLiteral("bearer=Bearer Token,basic=Basic Auth,custom=自定义请求头,none=仅手动,"
                             "every5Min=每 5 分钟,every15Min=每 15 分钟,hourly=每小时"));
}

}  // namespace
}  // namespace qm
