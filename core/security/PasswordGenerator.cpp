/*
 * Generates random passwords and passphrases and estimates their strength in bits. Password
 * options become a list of character groups, which both the drawing and the estimate join into one
 * alphabet, so the two agree on what can be drawn. Passphrases draw from a word list loaded once
 * from the program's resources. Random picks go through SecureRandom, and requests out of range
 * raise an error before anything is drawn.
 */
#include "core/security/PasswordGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>

#include "common/QmError.h"
#include "crypto/SecureRandom.h"

namespace qm {

namespace {

const QString kLower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString kUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString kDigits = QStringLiteral("0123456789");
const QString kSymbols = QStringLiteral("!@#$%^&*()_+-=[]{}|;:,.<>?");
const QString kSimilar = QStringLiteral("Il1O0");

// Needs a non-empty string; the alphabets passed here contain letters whatever the options.
QChar draw(const QString& chars) {
    // uniform() rejects the draws that would favour the first characters.
    return chars[qsizetype(SecureRandom::uniform(std::uint32_t(chars.size())))];
}

}  // namespace

const QString& PasswordGenerator::alphabet() {
    static const QString chars = kLower + kUpper + kDigits + kSymbols;
    return chars;
}

QString PasswordGenerator::generate() {
    return generate(PasswordOptions{});
}

QStringList PasswordGenerator::classes(const PasswordOptions& options) {
    // Both letter groups are unconditional, so there are two to four groups and the joined
    // alphabet is never empty.
    QStringList result = {kLower, kUpper};
    if (options.digits) {
        result.append(kDigits);
    }
    if (options.symbols) {
        result.append(kSymbols);
    }
    // Symbols hold none of these characters. With all four groups the sizes become 25, 24, 8 and
    // 26, so 83 characters remain of 88.
    if (options.excludeSimilar) {
        for (QString& chars : result) {
            for (const QChar c : kSimilar) {
                chars.remove(c);
            }
        }
    }
    return result;
}

double PasswordGenerator::entropyBits(const PasswordOptions& options) {
    // With the defaults this is 16 * log2(88), about 103 bits. The length is not range-checked
    // here, unlike in generate.
    return options.length * std::log2(double(classes(options).join(QString()).size()));
}

QString PasswordGenerator::generate(const PasswordOptions& options) {
    const QStringList groups = classes(options);
    if (options.length < 1 || options.length > maxLength) {
        throw QmError::format(
            QCoreApplication::translate("PasswordGenerator", "密码长度必须在 1 到 %1 之间").arg(maxLength));
    }
    // The groups share no character, so each needs a position of its own: with four groups, length
    // 3 is refused and 4 is the least. Without this check the loop below would never end.
    if (options.everyClass && options.length < groups.size()) {
        throw QmError::format(
            QCoreApplication::translate("PasswordGenerator", "密码长度至少为 %1 才能包含每类字符")
                .arg(groups.size()));
    }
    const QString chars = groups.join(QString());
    // Short lengths may take several rounds: with four full groups and length 4, about 7% of draws
    // qualify, some 14 rounds on average.
    for (;;) {
        QString out;
        out.reserve(options.length);
        for (int i = 0; i < options.length; ++i) {
            out.append(draw(chars));
        }
        // Drawing again until every class shows keeps each qualifying
        // password equally likely (no fixed positions for the classes).
        const bool complete =
            !options.everyClass || std::all_of(groups.begin(), groups.end(), [&](const QString& group) {
                return std::any_of(out.begin(), out.end(), [&](QChar c) { return group.contains(c); });
            });
        if (complete) {
            return out;
        }
    }
}

const QStringList& PassphraseGenerator::words() {
    static const QStringList list = [] {
        QFile file(QStringLiteral(":/wordlist/eff_large_wordlist.txt"));
        QStringList result;
        // The empty result is kept for the life of the process, since the list is initialised
        // once; generate turns it into an error.
        if (!file.open(QIODevice::ReadOnly)) {
            return result;
        }
        for (const QByteArray& line : file.readAll().split('\n')) {
            // "11111<TAB>abacus": the dice digits, then the word.
            const qsizetype tab = line.indexOf('\t');
            // Trimming also drops a carriage return at the line's end, and the blank piece after
            // the last newline is skipped below.
            const QString word = QString::fromUtf8(tab < 0 ? line : line.mid(tab + 1)).trimmed();
            if (!word.isEmpty()) {
                result.append(word);
            }
        }
        return result;
    }();
    return list;
}

QString PassphraseGenerator::generate(int wordCount, const QString& separator) {
    if (wordCount < 1 || wordCount > maxWords) {
        throw QmError::format(
            QCoreApplication::translate("PasswordGenerator", "单词数必须在 1 到 %1 之间").arg(maxWords));
    }
    const QStringList& list = words();
    if (list.isEmpty()) {
        throw QmError(QCoreApplication::translate("PasswordGenerator", "单词表不可用"));
    }
    QStringList chosen;
    for (int i = 0; i < wordCount; ++i) {
        // Words are drawn with replacement, so one may occur twice; entropyBits counts on these
        // independent draws.
        chosen.append(list[qsizetype(SecureRandom::uniform(std::uint32_t(list.size())))]);
    }
    return chosen.join(separator);
}

double PassphraseGenerator::entropyBits(int wordCount) {
    return wordCount * std::log2(double(words().size()));
}

}  // namespace qm
