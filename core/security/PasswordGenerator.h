#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// What the command line's generator may change; the form's button always
// uses the defaults.
struct PasswordOptions {
    int length = 16;
    bool symbols = true;
    bool digits = true;
    // Leaves out I, l, 1, O and 0, which are easily mistaken for each other.
    bool excludeSimilar = false;
    // At least one character of every chosen class; among the passwords that
    // have one, each is equally likely.
    bool everyClass = false;
};

// Random passwords: independent, uniform draws from the alphabet, from the OS
// secure random source. The form's generator draws 16 from the fixed
// 88-character alphabet.
class PasswordGenerator {
public:
    static constexpr int length = 16;
    static constexpr int maxLength = 4096;
    static const QString& alphabet();
    static QString generate();
    // Raises a QmError when the length is out of range or too short for
    // every class.
    static QString generate(const PasswordOptions& options);
    // The characters options draw from, one group per class.
    static QStringList classes(const PasswordOptions& options);
    // log2(alphabet size) per character.
    static double entropyBits(const PasswordOptions& options);
};

// Passphrases of words drawn uniformly from the EFF long word list (7,776
// words, about 12.9 bits each).
class PassphraseGenerator {
public:
    static constexpr int maxWords = 64;
    static const QStringList& words();
    // Raises a QmError for fewer than one or more than maxWords words.
    static QString generate(int wordCount, const QString& separator = QStringLiteral(" "));
    static double entropyBits(int wordCount);
};

}  // namespace qm
