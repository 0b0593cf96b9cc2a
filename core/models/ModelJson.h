#pragma once

// Helpers for reading record maps: each throws QmError when a key is missing
// or its value has the wrong type.

#include "common/TimeText.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace qm::modeljson {

using Json = nlohmann::ordered_json;

void requireObject(const Json& json, const char* record);
// nullptr when the key is absent or null.
const Json* optionalValue(const Json& json, const char* key);
QString requireText(const Json& json, const char* key);
std::optional<QString> optionalText(const Json& json, const char* key);
qint64 requireInteger(const Json& json, const char* key);
std::optional<qint64> optionalInteger(const Json& json, const char* key);
std::optional<bool> optionalBool(const Json& json, const char* key);
Timestamp requireTime(const Json& json, const char* key);

Json text(const QString& value);
Json optionalText(const std::optional<QString>& value);

}  // namespace qm::modeljson
