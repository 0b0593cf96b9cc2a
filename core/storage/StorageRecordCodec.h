#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "boxstore/Box.h"
#include "boxstore/BoxKey.h"
#include "boxstore/BoxValue.h"
#include "core/models/PasswordEntry.h"
#include "core/models/TotpEntry.h"
#include "crypto/SecureBytes.h"

namespace qm {

// How vault records look in the box store and back: the JSON forms of
// core/models (converted by boxjson), except that sealed secrets may be
// stored through the EncryptedData adapter and authenticator secrets are
// sealed under the vault key.
namespace recordcodec {

using Json = nlohmann::ordered_json;

// Deep conversion of a stored map into a JSON object; map keys take their
// text form. Raises a type error for a value that is not a map.
Json toJson(const BoxValue& map);

// A stored record map as the record readers expect it: keys that are not
// texts make the record unreadable (type error).
Json textKeyedRecord(const BoxValue& map);

// Records of groups and authenticator entries must be maps or null; anything
// else means the box holds foreign data, which is raised rather than hidden.
void requireMapOrNull(const BoxValue& value, const char* boxName, const BoxKey& key);

// The stored form of an authenticator entry: its secret sealed under key.
// Raises "Master key not available. User must be unlocked first." without
// key, and refuses an entry whose secret could not be opened (storing it
// would replace the sealed secret with nothing).
BoxValue sealedTotpRecord(const TotpEntry& entry, const std::optional<SecureBytes>& key);

// The entry of a stored authenticator record (a map), its sealed secret
// opened with key; a plain-text secret of earlier versions is taken as it is.
// A sealed secret that does not open (no key, another key, damaged) gives
// the entry marked unreadable, with an empty secret. Raises when the record
// itself cannot be read.
TotpEntry openTotpRecord(const BoxValue& record, const std::optional<SecureBytes>& key);

// The item of a stored password record, marked unreadable when key is there
// and its password does not open with it.
PasswordEntry openPasswordRecord(const BoxValue& record, const std::optional<SecureBytes>& key);

// The text under a text key of a stored map; empty when absent or not a text.
QString textField(const BoxValue& map, const char* field);

// A copy of a stored map with the value under a text key replaced (added at
// the end when absent); every other field stays as it was stored.
BoxValue withField(const BoxValue& map, const char* field, BoxValue value);

// The stored record of an item or authenticator entry, moved to no group
// ("default") when the group it names is not in the groups box.
BoxValue inExistingGroup(const BoxValue& record, Box& groups);

}  // namespace recordcodec
}  // namespace qm
