/*
 * Reads typed values out of JSON records and raises a QmError that names the key or record when
 * something does not fit. The optional readers go through optionalValue and check the type; the
 * require versions build on them and refuse a missing value. Callers check the record with
 * requireObject before they read its keys.
 */
#include "core/models/ModelJson.h"

#include "common/QmError.h"

namespace qm::modeljson {

namespace {

// Never returns, so callers may use the value after the check without an else.
[[noreturn]] void wrongType(const char* key, const char* expected, const Json& value) {
    throw QmError::type(
        QStringLiteral("Value of \"%1\" must be %2, not %3")
            .arg(QLatin1String(key), QLatin1String(expected), QLatin1String(value.type_name())));
}

}  // namespace

void requireObject(const Json& json, const char* record) {
    if (!json.is_object()) {
        throw QmError::type(QStringLiteral("A %1 must be a map, not %2")
                                .arg(QLatin1String(record), QLatin1String(json.type_name())));
    }
}

const Json* optionalValue(const Json& json, const char* key) {
    auto it = json.find(key);
    // An explicit null counts as missing, for required keys too.
    if (it == json.end() || it->is_null()) {
        return nullptr;
    }
    // Points into the given json and is valid only while that lives unchanged.
    return &*it;
}

QString requireText(const Json& json, const char* key) {
    auto text = optionalText(json, key);
    if (!text) {
        // An empty text counts as present; only a missing key or null ends here.
        throw QmError::type(QStringLiteral("Missing required text \"%1\"").arg(QLatin1String(key)));
    }
    return *text;
}

std::optional<QString> optionalText(const Json& json, const char* key) {
    const Json* value = optionalValue(json, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        wrongType(key, "a text", *value);
    }
    return QString::fromStdString(value->get<std::string>());
}

qint64 requireInteger(const Json& json, const char* key) {
    auto integer = optionalInteger(json, key);
    if (!integer) {
        throw QmError::type(QStringLiteral("Missing required integer \"%1\"").arg(QLatin1String(key)));
    }
    return *integer;
}

std::optional<qint64> optionalInteger(const Json& json, const char* key) {
    const Json* value = optionalValue(json, key);
    if (!value) {
        return std::nullopt;
    }
    // The parser stores non-negative integers as unsigned, so the range needs a check before the
    // cast: 9223372036854775807 passes, 9223372036854775808 is refused.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) {
            wrongType(key, "an integer", *value);
        }
        return qint64(u);
    }
    // Only signed integers are left to accept here; a float is refused even when whole, such as
    // 1.0.
    if (!value->is_number_integer()) {
        wrongType(key, "an integer", *value);
    }
    return value->get<qint64>();
}

std::optional<bool> optionalBool(const Json& json, const char* key) {
    const Json* value = optionalValue(json, key);
    if (!value) {
        return std::nullopt;
    }
    // No conversion takes place: 1 or "true" is refused.
    if (!value->is_boolean()) {
        wrongType(key, "a boolean", *value);
    }
    return value->get<bool>();
}

Timestamp requireTime(const Json& json, const char* key) {
    const QString text = requireText(json, key);
    // A missing key has already raised a type error in requireText; a text that is no time raises
    // a format error instead.
    auto time = parseTimeText(text);
    if (!time) {
        throw QmError::format(QStringLiteral("Invalid date format\n%1").arg(text));
    }
    return *time;
}

Json text(const QString& value) {
    return value.toStdString();
}

Json optionalText(const std::optional<QString>& value) {
    // Writes null for an absent value, which the reading optionalText turns back into an absent
    // one.
    return value ? text(*value) : Json(nullptr);
}

}  // namespace qm::modeljson
