/*
 * Tests random passwords and passphrases through properties that hold for every draw, and through
 * statistics where only many draws can show a fault. The alphabet and the class lists come from
 * the generator itself, so the tests compare its output with what it says it draws from. Lengths
 * and word counts outside the allowed range must throw instead of being adjusted.
 */
#include "core/security/PasswordGenerator.h"

#include <gtest/gtest.h>

#include <QSet>
#include <array>

namespace qm {
namespace {

TEST(PasswordGeneratorTest, AlphabetIsTheEightyEightCharacters) {
    const QString& chars = PasswordGenerator::alphabet();
    ASSERT_EQ(chars.size(), 88);
    // The set drops duplicates, so 88 here as well means that no character is listed twice and
    // thereby drawn more often.
    EXPECT_EQ(QSet<QChar>(chars.begin(), chars.end()).size(), 88);
    for (const char* excluded : {" ", "\"", "'", "\\", "/", "~", "`"}) {
        EXPECT_FALSE(chars.contains(QLatin1String(excluded))) << excluded;
    }
}

TEST(PasswordGeneratorTest, SixteenCharactersDrawnUniformly) {
    const QString& chars = PasswordGenerator::alphabet();
    // One counter per alphabet position; the size must follow the alphabet if that ever changes.
    std::array<int, 88> counts{};
    const int passwords = 3000;
    for (int i = 0; i < passwords; ++i) {
        const QString p = PasswordGenerator::generate();
        ASSERT_EQ(p.size(), 16);
        for (const QChar c : p) {
            const qsizetype index = chars.indexOf(c);
            // Has to stop the test here: an index of -1 would become a huge array position on the
            // next line.
            ASSERT_GE(index, 0) << "unexpected character " << int(c.unicode());
            ++counts[std::size_t(index)];
        }
    }
    // Chi-square with 87 degrees of freedom: mean 87, deviation about 13.
    // A modulo bias or a missing character would push it far beyond 190.
    const double expected = passwords * 16.0 / 88.0;
    // 3000 passwords of 16 characters are 48000 draws, about 545 expected per character. Each
    // counter adds its squared distance from that, divided by it.
    double chiSquare = 0;
    for (int n : counts) {
        chiSquare += (n - expected) * (n - expected) / expected;
    }
    EXPECT_LT(chiSquare, 190.0);
    EXPECT_NE(PasswordGenerator::generate(), PasswordGenerator::generate());
}

struct OptionsCase {
    PasswordOptions options;
    const char* mustNotContain;
};

TEST(PasswordGeneratorTest, OptionsLimitTheAlphabet) {
    const OptionsCase cases[] = {
        {{.length = 40, .symbols = false}, "!@#$%^&*()_+-=[]{}|;:,.<>?"},
        {{.length = 40, .digits = false}, "0123456789"},
        {{.length = 40, .excludeSimilar = true}, "Il1O0"},
        {{.length = 40, .symbols = false, .digits = false, .excludeSimilar = true},
         "Il1O0!@#$%^&*()_+-=[]{}|;:,.<>?"},
    };
    for (const auto& c : cases) {
        // 200 passwords of 40 characters give 8000 draws, so a character wrongly left in the
        // alphabet would almost surely turn up.
        for (int i = 0; i < 200; ++i) {
            const QString p = PasswordGenerator::generate(c.options);
            ASSERT_EQ(p.size(), c.options.length);
            for (const QChar ch : QString::fromLatin1(c.mustNotContain)) {
                ASSERT_FALSE(p.contains(ch)) << p.toStdString();
            }
        }
    }
}

TEST(PasswordGeneratorTest, EveryClassAppearsWithoutFixedPositions) {
    // Four classes in four characters leave no position to spare, the tightest case that can still
    // succeed.
    const PasswordOptions options{.length = 4, .everyClass = true};
    const QStringList classes = PasswordGenerator::classes(options);
    ASSERT_EQ(classes.size(), 4);
    // Which class sits at the first position must vary: forcing one class per
    // slot would make the first character always lower case.
    QSet<int> firstClasses;
    for (int i = 0; i < 400; ++i) {
        const QString p = PasswordGenerator::generate(options);
        for (const QString& group : classes) {
            ASSERT_TRUE(std::any_of(p.begin(), p.end(), [&](QChar c) { return group.contains(c); }))
                << p.toStdString();
        }
        for (int k = 0; k < classes.size(); ++k) {
            if (classes[k].contains(p[0])) {
                firstClasses.insert(k);
            }
        }
    }
    EXPECT_EQ(firstClasses.size(), 4);
}

TEST(PasswordGeneratorTest, LengthsOutOfRangeAreRefused) {
    EXPECT_THROW(PasswordGenerator::generate({.length = 0}), std::exception);
    EXPECT_THROW(PasswordGenerator::generate({.length = PasswordGenerator::maxLength + 1}), std::exception);
    // Three characters cannot hold four classes. With symbols and digits off only two classes
    // remain, so the length 2 below is enough.
    EXPECT_THROW(PasswordGenerator::generate({.length = 3, .everyClass = true}), std::exception);
    EXPECT_EQ(
        PasswordGenerator::generate({.length = 2, .symbols = false, .digits = false, .everyClass = true})
            .size(),
        2);
}

TEST(PassphraseGeneratorTest, WordsFromTheEffLongList) {
    const QStringList& words = PassphraseGenerator::words();
    ASSERT_EQ(words.size(), 7776);
    EXPECT_EQ(words.first(), "abacus");
    EXPECT_EQ(words.last(), "zoom");
    // One word out of 7776 is worth log2(7776), about 12.925 bits.
    EXPECT_NEAR(PassphraseGenerator::entropyBits(1), 12.92, 0.01);
    const QString phrase = PassphraseGenerator::generate(6, QStringLiteral("-"));
    const QStringList parts = phrase.split(QLatin1Char('-'));
    ASSERT_EQ(parts.size(), 6);
    for (const QString& word : parts) {
        EXPECT_TRUE(words.contains(word)) << word.toStdString();
    }
    // Without a separator argument the words are joined by spaces, two for three words.
    EXPECT_EQ(PassphraseGenerator::generate(3).count(QLatin1Char(' ')), 2);
    EXPECT_THROW(PassphraseGenerator::generate(0), std::exception);
    EXPECT_THROW(PassphraseGenerator::generate(PassphraseGenerator::maxWords + 1), std::exception);
}

}  // namespace
}  // namespace qm
