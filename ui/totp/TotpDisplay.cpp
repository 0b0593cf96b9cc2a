/*
 * Turns an entry's issuer, name and code into display strings; every function is static and works
 * from its argument alone, so model and screen get the same wording.
 */
#include "ui/totp/TotpDisplay.h"

namespace qm {

QString TotpDisplay::title(const TotpEntry& entry) {
    return entry.issuer.isEmpty() ? entry.name : entry.issuer;
}

QString TotpDisplay::tileText(const TotpEntry& entry) {
    return entry.issuer.isEmpty() ? QStringLiteral("?") : entry.issuer.left(1).toUpper();
}

QString TotpDisplay::formatCode(const QString& code) {
    if (code.size() == 6) {
        return code.left(3) + QLatin1Char(' ') + code.right(3);
    }
    if (code.size() == 8) {
        return code.left(4) + QLatin1Char(' ') + code.right(4);
    }
    return code;
}

}  // namespace qm
