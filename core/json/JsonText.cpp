/*
 * Wraps the JSON library so that a text that cannot be parsed comes out as a QmError of the format
 * kind. parse first scans the raw bytes for nesting depth and only then hands them to the library,
 * whose exceptions it translates. The other functions turn a value back into bytes and name its
 * type for messages.
 */
#include "core/json/JsonText.h"

#include "common/QmError.h"

namespace qm::jsontext {

namespace {

// Highest bracket depth outside strings; stops early once over the limit.
bool nestsDeeperThan(QByteArrayView text, int limit) {
    // The count ignores which bracket closes which; mismatched ones are left to the parser.
    // {"a":[1]} reaches depth 2.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                // A depth equal to the limit still passes: with 256, the 257th open bracket is
                // refused.
                if (++depth > limit) {
                    return true;
                }
                break;
            case ']':
            case '}':
                --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

Json parse(QByteArrayView text) {
    // Has to come before Json::parse, which would otherwise build the deep value first.
    if (nestsDeeperThan(text, maxDepth)) {
        throw QmError(QStringLiteral("JSON nested deeper than %1 levels").arg(maxDepth),
                      QmError::Kind::format, QM_TRACE_HERE);
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        throw QmError(QString::fromUtf8(error.what()), QmError::Kind::format, QM_TRACE_HERE);
    }
}

QByteArray compact(const Json& value) {
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString typeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return QStringLiteral("Null");
        case Json::value_t::boolean:
            return QStringLiteral("bool");
        case Json::value_t::string:
            return QStringLiteral("String");
        case Json::value_t::number_integer:
        // Signed and unsigned numbers share one name, while 1.0 is stored as a float and is called
        // "double".
        case Json::value_t::number_unsigned:
            return QStringLiteral("int");
        case Json::value_t::number_float:
            return QStringLiteral("double");
        case Json::value_t::array:
            return QStringLiteral("List<dynamic>");
        case Json::value_t::object:
            return QStringLiteral("Map<String, dynamic>");
        default:
            return QStringLiteral("Object");
    }
}

}  // namespace qm::jsontext
