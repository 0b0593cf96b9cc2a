#pragma once

#include <QString>

#include "core/models/PasswordEntry.h"
#include "crypto/SecureBytes.h"

namespace qm {

// A custom field whose value is a secret (a hidden field from another app,
// an old password) is kept sealed with the vault key, like the item's own
// secret: "qm-sealed:" followed by the Base64 nonce, ciphertext and tag,
// separated by dots. Every path that seals secrets with another key (the
// password change, backups under their own password, sync uploads, backup
// imports) re-seals these values too.
namespace sealedfield {

inline constexpr QLatin1StringView marker("qm-sealed:");

bool isSealed(const QString& value);
QString seal(const QString& clear, const SecureBytes& key);
// The clear value; raises when the value is not sealed or not under key.
QString open(const QString& sealed, const SecureBytes& key);
// The same value sealed under `to`: sealed values that open under `from`
// are re-sealed, anything else (clear values, values under neither key) is
// returned unchanged.
QString reseal(const QString& value, const SecureBytes& from, const SecureBytes& to);
// reseal() over every value; true when any changed.
bool resealAll(PasswordEntry::CustomFields& fields, const SecureBytes& from, const SecureBytes& to);

}  // namespace sealedfield
}  // namespace qm
