#pragma once

#include <QString>
#include <optional>

#include "core/models/TotpEntry.h"

namespace qm {

// Reads an otpauth://totp/ link into a new entry; nothing when the link is
// not accepted (wrong scheme or type, no secret, no label, unusable digits or
// period, bad escapes). Never raises.
std::optional<TotpEntry> parseOtpAuthUri(const QString& uri);

}  // namespace qm
