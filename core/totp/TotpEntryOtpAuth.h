#pragma once

#include <QString>
#include <optional>

#include "core/models/TotpEntry.h"

namespace qm {

// Reads an otpauth://totp/ link into a new entry; nothing when the link is
// not accepted (wrong scheme or type, no label, bad escapes, a missing or
// unacceptable secret, unusable or unparsable digits or period, an
// unsupported algorithm). Never raises.
std::optional<TotpEntry> parseOtpAuthUri(const QString& uri);

// An "Issuer:account" label split at every ":": the issuer is the first
// piece, trimmed, unless one is given; the account is the rest, joined again
// and trimmed. A label without ":" is the account, unchanged. A label that
// begins with the given issuer and ":" loses exactly that prefix instead.
struct OtpLabel {
    QString issuer;
    QString account;
};
OtpLabel splitOtpLabel(const QString& label, const QString& issuer);

// The entry as an otpauth://totp/ link that parseOtpAuthUri reads back to the
// same issuer, account, secret key, digits, period and algorithm.
QString otpAuthUri(const TotpEntry& entry);

}  // namespace qm
