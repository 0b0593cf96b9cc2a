/*
 * Fixes how AppVersion reads version text, orders versions and compares them for equality.
 * Ordering looks at the numbers alone, while equality and the hash also include the pre-release
 * tag, so two versions can be unequal with neither one newer.
 */
#include "core/update/AppVersion.h"

#include <gtest/gtest.h>

#include <QSet>

#include "common/QmError.h"

namespace qm {
namespace {

TEST(AppVersionTest, ParsesTheForms) {
    struct Case {
        const char* text;
        const char* written;
    };
    // Missing parts become 0, a fourth number is dropped, and the tag ends at the second hyphen,
    // so "rc-2" is kept as "rc".
    const Case cases[] = {
        {"1.2.3", "1.2.3"},    {"1.2", "1.2.0"},           {"7", "7.0.0"},
        {"1.2.3.4", "1.2.3"},  {"1.0.0-rc-2", "1.0.0-rc"}, {"2.0.0-beta", "2.0.0-beta"},
        {"01.002.3", "1.2.3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppVersion::fromString(QString::fromUtf8(c.text)).toString(), QString::fromUtf8(c.written))
            << c.text;
    }
}

TEST(AppVersionTest, NonNumbersAreFormatErrors) {
    for (const char* text : {"", "a.b.c", "1..2", "1.2.x", "v1.2.3", "1.2.3 ", "-1.2"}) {
        // A try block instead of EXPECT_THROW, because the kind of the error is checked too.
        // Reaching the line after the call means the text was accepted.
        try {
            AppVersion::fromString(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const QmError& error) {
            EXPECT_EQ(error.kind(), QmError::Kind::format) << text;
        }
    }
}

TEST(AppVersionTest, OrderingIsNumericAndIgnoresPreRelease) {
    struct Case {
        const char* a;
        const char* b;
        bool aNewer;
    };
    // Compared as text, "1.10.0" would sort before "1.2.0"; by number, 10 is above 2.
    const Case cases[] = {
        {"1.10.0", "1.2.0", true}, {"1.2.0", "1.10.0", false},     {"2.0.0", "1.99.99", true},
        {"1.2.1", "1.2.0", true},  {"1.2.0-beta", "1.2.0", false}, {"1.2.0", "1.2.0-beta", false},
        {"1.2.0", "1.2.0", false}, {"1.3.0-alpha", "1.2.9", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppVersion::fromString(c.a).isNewerThan(AppVersion::fromString(c.b)), c.aNewer)
            << c.a << " vs " << c.b;
    }
}

TEST(AppVersionTest, EqualityAndHashCoverAllFields) {
    const AppVersion plain = AppVersion::fromString("1.2.0");
    const AppVersion beta = AppVersion::fromString("1.2.0-beta");
    EXPECT_NE(plain, beta);
    EXPECT_EQ(beta, AppVersion::fromString("1.2-beta"));
    // "1.2" equals "1.2.0", so three values leave two members. That works only if equal versions
    // also hash alike.
    const QSet<AppVersion> set{plain, beta, AppVersion::fromString("1.2")};
    EXPECT_EQ(set.size(), 2);
}

}  // namespace
}  // namespace qm
