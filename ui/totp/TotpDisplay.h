#pragma once

#include <QString>

#include "core/models/TotpEntry.h"

namespace qm {

// How an authenticator entry reads on screen.
class TotpDisplay {
public:
    // The issuer, or the name when there is no issuer.
    static QString title(const TotpEntry& entry);
    // First character of the issuer, upper-cased; "?" without an issuer.
    static QString tileText(const TotpEntry& entry);
    // "123 456" for six characters, "1234 5678" for eight, others unchanged.
    static QString formatCode(const QString& code);
};

}  // namespace qm
