#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>

namespace qm::jsontext {

using Json = nlohmann::ordered_json;

// Deeper nesting than this is refused before parsing: backup documents are a
// few levels deep, and the serialiser recurses per level.
constexpr int maxDepth = 256;

// Parses UTF-8 JSON text from a file or a server. Raises a QmError of the
// format kind for invalid JSON, invalid UTF-8, numbers out of range or
// nesting deeper than maxDepth; never anything else.
Json parse(QByteArrayView text);

// Compact form: no indentation, no spaces between tokens, UTF-8 as is.
QByteArray compact(const Json& value);

// Name of a value's type as the error texts show it ("String", "int", ...).
QString typeName(const Json& value);

}  // namespace qm::jsontext
