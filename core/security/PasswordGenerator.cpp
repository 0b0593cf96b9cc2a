#include "core/security/PasswordGenerator.h"

#include "crypto/SecureRandom.h"

namespace qm {

const QString& PasswordGenerator::alphabet() {
    static const QString chars = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyz"
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        "0123456789"
        "!@#$%^&*()_+-=[]{}|;:,.<>?");
    return chars;
}

QString PasswordGenerator::generate() {
    const QString& chars = alphabet();
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        // uniform() rejects the draws that would favour the first characters.
        out.append(chars[qsizetype(SecureRandom::uniform(std::uint32_t(chars.size())))]);
    }
    return out;
}

}  // namespace qm
