/*
 * Checks how AppConfig is read from and written to YAML: the defaults, the writer's output and the
 * packaged asset have to agree byte for byte, and written values have to read back unchanged. Most
 * input for the default and rejection cases comes from skeleton, which supplies the full set of
 * empty sections, so a case turns on the few lines spliced into it. Failures are told apart by the
 * kind of QmError: type for a value of the wrong YAML type, format for text that cannot be parsed.
 */
#include "core/config/AppConfig.h"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <QFile>

#include "common/QmError.h"

namespace qm {
namespace {

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. If the
// open fails, readAll gives an empty array, so the caller's comparisons fail too.
QByteArray packagedAsset() {
    QFile file(QStringLiteral(":/config/app_config.yaml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A file with every section present and no keys, plus the given lines
// spliced under their sections ("section:" lines are replaced).
QByteArray skeleton(const QString& replacements = {}) {
    QString text = QStringLiteral(
        "api: {}\nsecurity:\n  password_generator: {}\n  password_requirements: {}\n"
        "auto_lock: {}\nsync: {}\nbackup: {}\nstorage: {}\nlogging: {}\nui: {}\nauto_update: {}\n"
        "features: {}\nnetwork: {}\nconstants: {}\n");
    // Replacements are separated by '|', and the first '=' splits the section name from its body,
    // whose lines bring their own indentation. For example, "network=  max_connections: 4" turns
    // "network: {}" into "network:" followed by the indented key.
    for (const QString& line : replacements.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString section = line.section(QLatin1Char('='), 0, 0);
        const QString body = line.section(QLatin1Char('='), 1);
        text.replace(section + QStringLiteral(": {}\n"),
                     section + QStringLiteral(":\n") + body + QLatin1Char('\n'));
    }
    // Comes after the loop so that an api section replaced there no longer matches; its body must
    // then supply sync itself.
    text.replace(QStringLiteral("api: {}\n"), QStringLiteral("api:\n  sync: {}\n"));
    return text.toUtf8();
}

TEST(AppConfigTest, PackagedAssetIsTheExactWrittenFormOfTheDefaults) {
    const QByteArray asset = packagedAsset();
    // Changing a default, the asset or the writer's layout alone breaks one of these two
    // comparisons.
    EXPECT_EQ(AppConfig::fromYamlText(asset), AppConfig{});
    EXPECT_EQ(AppConfig{}.toYamlString().toUtf8(), asset);
    EXPECT_TRUE(AppConfig{}.updateServer.isEmpty());
}

TEST(AppConfigTest, WrittenFileReadsBackToTheSameValues) {
    AppConfig config;
    config.updateServer = QStringLiteral("https://updates.example.org/v1/update");
    config.autoLockTimeoutOptions = {5, 10};
    config.requireSymbols = true;
    config.themeColors = {};
    // Quotes, a backslash and a line break come back unchanged only if the writer escapes them.
    config.appId = QStringLiteral("odd \"quoted\" \\ text\nwith a break");
    const QString text = config.toYamlString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("\napi:\n  update_server: \"https://updates.example.org/v1/update\"\n"
                                     "  sync:\n    default_endpoint: \"\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  timeout_options: [5, 10]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("  theme_colors: []\n")));
    // The quotes keep the value a string: a plain 1.0 under this key is rejected as a wrong type.
    EXPECT_TRUE(text.endsWith(QStringLiteral("  data_version: \"1.0\"\n")));
    EXPECT_EQ(AppConfig::fromYamlText(text.toUtf8()), config);
}

TEST(AppConfigTest, MissingOrNullKeysTakeDefaults) {
    // Both null spellings are covered, an empty value and ~, while the remaining keys are absent.
    // That leaves max_connections as the one field that differs from the defaults.
    const AppConfig config = AppConfig::fromYamlText(skeleton(
        QStringLiteral("api=  update_server:\n  sync:\n    timeout: ~|network=  max_connections: 4")));
    AppConfig expected;
    expected.networkMaxConnections = 4;
    EXPECT_EQ(config, expected);
}

// Types are not converted: quoted digits and 30.0 are no integers, 1 is no boolean, and a plain
// 8080 or 1.0 is no string. An integer too large to hold counts as a type error as well, and one
// bad element rejects its whole list.
TEST(AppConfigTest, ValuesOfTheWrongTypeAreRejected) {
    const char* cases[] = {
        "api=  sync:\n    timeout: \"30\"",
        "api=  sync:\n    timeout: 30.0",
        "api=  sync:\n    timeout: '30'",
        "api=  sync:\n    timeout: true",
        "api=  sync:\n    timeout: 99999999999999999999999",
        "api=  update_server: 8080\n  sync: {}",
        "api=  update_server: true\n  sync: {}",
        "api=  update_server: [a]\n  sync: {}",
        "features=  sync_enabled: \"true\"",
        "features=  sync_enabled: 1",
        "auto_lock=  timeout_options: 30",
        "auto_lock=  timeout_options: [30, \"60\"]",
        "ui=  theme_colors: [1.5]",
        "constants=  data_version: 1.0",
    };
    for (const char* replacement : cases) {
        SCOPED_TRACE(replacement);
        try {
            AppConfig::fromYamlText(skeleton(QString::fromUtf8(replacement)));
            ADD_FAILURE() << "accepted";
        } catch (const QmError& error) {
            EXPECT_EQ(error.kind(), QmError::Kind::type);
        }
    }
}

TEST(AppConfigTest, PlainIntegersInEveryYamlFormAreAccepted) {
    // A sign, hexadecimal and octal are accepted: 0x1F is 16 + 15 = 31 and 0o17 is 8 + 7 = 15.
    const AppConfig config = AppConfig::fromYamlText(skeleton(
        QStringLiteral("network=  connect_timeout: +7\n  receive_timeout: 0x1F\n  max_connections: 0o17")));
    EXPECT_EQ(config.networkConnectTimeout, 7);
    EXPECT_EQ(config.networkReceiveTimeout, 31);
    EXPECT_EQ(config.networkMaxConnections, 15);
}

TEST(AppConfigTest, MissingSectionsAndWrongShapesFail) {
    QByteArray withoutNetwork = skeleton();
    withoutNetwork.replace("network: {}\n", "");
    QByteArray withoutSubsection = skeleton();
    withoutSubsection.replace("  password_requirements: {}\n", "");
    QByteArray nullSection = skeleton();
    // Leaves the section present but null. That is an error, unlike a null key, which takes its
    // default.
    nullSection.replace("network: {}", "network:");
    const QByteArray cases[] = {withoutNetwork, withoutSubsection, nullSection, "- a\n- b\n", "just text", "",
                                "api: [1, 2]\n"};
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_THROW(AppConfig::fromYamlText(text), QmError);
    }
}

TEST(AppConfigTest, UnparsableTextIsAFormatError) {
    // The third case holds bytes that are not valid UTF-8. The last opens 100000 nested sequences,
    // which must end in a format error and not in an exhausted stack.
    const QByteArray cases[] = {"api: [unclosed\n", "a: b: c\n", QByteArray("api: \"\xff\xfe\"\n"),
                                QByteArray(100000, '[')};
    for (const QByteArray& text : cases) {
        try {
            AppConfig::fromYamlText(text);
            ADD_FAILURE() << "accepted";
        } catch (const QmError& error) {
            EXPECT_EQ(error.kind(), QmError::Kind::format);
        }
    }
}

}  // namespace
}  // namespace qm
