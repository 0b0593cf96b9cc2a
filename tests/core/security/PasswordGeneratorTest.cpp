#include "core/security/PasswordGenerator.h"

#include <gtest/gtest.h>

#include <QSet>
#include <array>

namespace qm {
namespace {

TEST(PasswordGeneratorTest, AlphabetIsTheEightyEightCharacters) {
    const QString& chars = PasswordGenerator::alphabet();
    ASSERT_EQ(chars.size(), 88);
    EXPECT_EQ(QSet<QChar>(chars.begin(), chars.end()).size(), 88);
    for (const char* excluded : {" ", "\"", "'", "\\", "/", "~", "`"}) {
        EXPECT_FALSE(chars.contains(QLatin1String(excluded))) << excluded;
    }
}

TEST(PasswordGeneratorTest, SixteenCharactersDrawnUniformly) {
    const QString& chars = PasswordGenerator::alphabet();
    std::array<int, 88> counts{};
    const int passwords = 3000;
    for (int i = 0; i < passwords; ++i) {
        const QString p = PasswordGenerator::generate();
        ASSERT_EQ(p.size(), 16);
        for (const QChar c : p) {
            const qsizetype index = chars.indexOf(c);
            ASSERT_GE(index, 0) << "unexpected character " << int(c.unicode());
            ++counts[std::size_t(index)];
        }
    }
    // Chi-square with 87 degrees of freedom: mean 87, deviation about 13.
    // A modulo bias or a missing character would push it far beyond 190.
    const double expected = passwords * 16.0 / 88.0;
    double chiSquare = 0;
    for (int n : counts) {
        chiSquare += (n - expected) * (n - expected) / expected;
    }
    EXPECT_LT(chiSquare, 190.0);
    EXPECT_NE(PasswordGenerator::generate(), PasswordGenerator::generate());
}

}  // namespace
}  // namespace qm
