#pragma once

#include "boxstore/BoxValue.h"

#include <nlohmann/json.hpp>

namespace qm {

// Conversions between JSON-style maps and box store values.
namespace boxjson {

// JSON → box value: null, booleans, integers (code 1), other numbers (code 2),
// strings, arrays as mixed lists, objects as maps with text keys (order kept).
BoxValue toBoxValue(const nlohmann::ordered_json& json);

// Box value → JSON. Map keys become their text form (integers in decimal);
// typed lists become arrays; bytes become an array of numbers. Throws QmError
// (type) for values that have no JSON form (objects, reference lists, ...).
nlohmann::ordered_json toJson(const BoxValue& value);

// The text form of a map key: texts as they are, integers in decimal,
// numbers with 17 significant digits, "true"/"false", "null". Raises a type
// error for other kinds.
QString keyText(const BoxValue& key);

}  // namespace boxjson
}  // namespace qm
