/*
 * Turns a SyncConfig into ordered JSON and back, and supplies the lists, stored names and display
 * labels of its two enums. Writing goes through toJson, which stores enums by name and absent
 * optionals as null. Reading goes through fromJson, which checks each member's JSON type before
 * converting it and raises QmError at the first mismatch, so no half-filled config reaches the
 * caller. Enum members are the exception: enumByName searches the value lists by stored name and
 * settles for a default. The lists, the name functions and the JSON therefore have to stay in
 * step.
 */
#include "core/sync/SyncConfig.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

#include "common/QmError.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

// Type words for the messages built by wrongType; nothing branches on them.
QString jsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return QStringLiteral("Null");
        case Json::value_t::boolean:
            return QStringLiteral("bool");
        case Json::value_t::string:
            return QStringLiteral("String");
        // The JSON parser keeps 5 as unsigned and -5 as signed, so both kinds share one word.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return QStringLiteral("int");
        case Json::value_t::number_float:
            return QStringLiteral("double");
        case Json::value_t::array:
            return QStringLiteral("List");
        case Json::value_t::object:
            return QStringLiteral("Map");
        default:
            return QStringLiteral("unknown");
    }
}

// Builds the error without throwing it, so the throw stays visible at the call. A number in place
// of the token reads: type 'int' is not a subtype of type 'String?' (member token).
QmError wrongType(const Json& value, const QString& expected, const char* member) {
    return QmError(QStringLiteral("type '%1' is not a subtype of type '%2' (member %3)")
                       .arg(jsonTypeName(value), expected, QString::fromLatin1(member)),
                   QmError::Kind::type, QM_TRACE_HERE);
}

// The pointer leads into the object itself, so it is valid only while that object lives unchanged.
// A null member gives a pointer to a null value, not nullptr; callers have to test for both.
const Json* member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// The value must already be known to be a string, since get raises the JSON library's own
// exception, not a QmError, for other types.
QString toQString(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
}

// Absent and null both read as no value, while an empty string stays a present, empty text.
std::optional<QString> optionalText(const Json& object, const char* name) {
    const Json* value = member(object, name);
    if (value == nullptr || value->is_null()) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw wrongType(*value, QStringLiteral("String?"), name);
    }
    return toQString(*value);
}

// The first value whose name equals the member's text; otherwise the fallback.
template <typename Enum>
Enum enumByName(const Json& object, const char* name, const QList<Enum>& values, QString (*nameOf)(Enum),
                Enum fallback) {
    // An absent member, one that is not text and an unknown name all end in the fallback without
    // an error. The comparison is case-sensitive: "Hourly" does not match "hourly".
    const Json* value = member(object, name);
    if (value == nullptr || !value->is_string()) {
        return fallback;
    }
    const QString text = toQString(*value);
    for (Enum candidate : values) {
        if (nameOf(candidate) == text) {
            return candidate;
        }
    }
    return fallback;
}

Json optionalJson(const std::optional<QString>& text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

}  // namespace

// Doubles as the search list of fromJson: an auth type left out here would be saved by name but
// read back as bearer.
const QList<SyncAuthType>& allSyncAuthTypes() {
    static const QList<SyncAuthType> values{SyncAuthType::bearer, SyncAuthType::basic, SyncAuthType::custom};
    return values;
}

const QList<SyncInterval>& allSyncIntervals() {
    // The same holds here: an interval missing from this list would load as none.
    static const QList<SyncInterval> values{SyncInterval::none, SyncInterval::every5Min,
                                            SyncInterval::every15Min, SyncInterval::hourly};
    return values;
}

// These texts are the saved format. Renaming one makes configs stored under the old name load with
// the fallback.
QString syncAuthTypeName(SyncAuthType type) {
    switch (type) {
        case SyncAuthType::bearer:
            return QStringLiteral("bearer");
        case SyncAuthType::basic:
            return QStringLiteral("basic");
        case SyncAuthType::custom:
            return QStringLiteral("custom");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return {};
}

QString syncIntervalName(SyncInterval interval) {
    switch (interval) {
        case SyncInterval::none:
            return QStringLiteral("none");
        case SyncInterval::every5Min:
            return QStringLiteral("every5Min");
        case SyncInterval::every15Min:
            return QStringLiteral("every15Min");
        case SyncInterval::hourly:
            return QStringLiteral("hourly");
    }
    return {};
}

// For display only: fromJson matches names, not labels, so this wording can change without
// touching saved data.
QString syncAuthTypeLabel(SyncAuthType type) {
    switch (type) {
        case SyncAuthType::bearer:
            return QStringLiteral("Bearer Token");
        case SyncAuthType::basic:
            return QStringLiteral("Basic Auth");
        case SyncAuthType::custom:
            return QCoreApplication::translate("SyncConfig", "自定义请求头");
    }
    return {};
}

QString syncIntervalLabel(SyncInterval interval) {
    switch (interval) {
        case SyncInterval::none:
            return QCoreApplication::translate("SyncConfig", "仅手动");
        case SyncInterval::every5Min:
            return QCoreApplication::translate("SyncConfig", "每 5 分钟");
        case SyncInterval::every15Min:
            return QCoreApplication::translate("SyncConfig", "每 15 分钟");
        case SyncInterval::hourly:
            return QCoreApplication::translate("SyncConfig", "每小时");
    }
    return {};
}

// Members appear in the order of assignment because the JSON type keeps insertion order. The
// result holds token and password in plain text.
nlohmann::ordered_json SyncConfig::toJson() const {
    Json json = Json::object();
    json["enabled"] = enabled;
    json["endpointUrl"] = endpointUrl.toStdString();
    json["authType"] = syncAuthTypeName(authType).toStdString();
    json["token"] = optionalJson(token);
    json["username"] = optionalJson(username);
    json["password"] = optionalJson(password);
    // An empty header list is written as {} and an absent one as null, so fromJson can tell the
    // two apart.
    if (customHeaders) {
        Json headers = Json::object();
        for (const auto& [name, value] : *customHeaders) {
            // Assignment by name means a repeated, identically spelled header keeps its first
            // position and takes the last value.
            headers[name.toStdString()] = value.toStdString();
        }
        json["customHeaders"] = std::move(headers);
    } else {
        json["customHeaders"] = nullptr;
    }
    json["interval"] = syncIntervalName(interval).toStdString();
    json["lastSyncedAt"] = lastSyncedAt ? Json(toTimeText(*lastSyncedAt).toStdString()) : Json(nullptr);
    return json;
}

// Only enabled and endpointUrl are required; the other members may be missing. Members it does not
// know are ignored.
SyncConfig SyncConfig::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) {
        throw wrongType(json, QStringLiteral("Map<String, dynamic>"), "(root)");
    }
    SyncConfig config;

    const Json* enabledValue = member(json, "enabled");
    if (enabledValue == nullptr || !enabledValue->is_boolean()) {
        // A missing member is reported as if it were null, giving type 'Null' is not a subtype of
        // type 'bool' (member enabled).
        throw wrongType(enabledValue ? *enabledValue : Json(nullptr), QStringLiteral("bool"), "enabled");
    }
    config.enabled = enabledValue->get<bool>();

    const Json* endpointValue = member(json, "endpointUrl");
    if (endpointValue == nullptr || !endpointValue->is_string()) {
        throw wrongType(endpointValue ? *endpointValue : Json(nullptr), QStringLiteral("String"),
                        "endpointUrl");
    }
    config.endpointUrl = toQString(*endpointValue);

    // Passing the name function that toJson also uses keeps reading and writing on one spelling.
    config.authType =
        enumByName(json, "authType", allSyncAuthTypes(), &syncAuthTypeName, SyncAuthType::bearer);
    config.token = optionalText(json, "token");
    config.username = optionalText(json, "username");
    config.password = optionalText(json, "password");

    if (const Json* headers = member(json, "customHeaders"); headers != nullptr && !headers->is_null()) {
        if (!headers->is_object()) {
            throw wrongType(*headers, QStringLiteral("Map<String, String>?"), "customHeaders");
        }
        // Filled in document order, which the ordered JSON type preserves, so the user's header
        // order survives a save and load. One value that is not text rejects the whole config.
        SyncHeaders map;
        for (const auto& [name, value] : headers->items()) {
            if (!value.is_string()) {
                throw wrongType(value, QStringLiteral("String"), "customHeaders");
            }
            map.append({QString::fromStdString(name), toQString(value)});
        }
        config.customHeaders = std::move(map);
    }

    config.interval = enumByName(json, "interval", allSyncIntervals(), &syncIntervalName, SyncInterval::none);

    if (const Json* synced = member(json, "lastSyncedAt"); synced != nullptr && !synced->is_null()) {
        if (!synced->is_string()) {
            throw wrongType(*synced, QStringLiteral("String"), "lastSyncedAt");
        }
        const QString text = toQString(*synced);
        config.lastSyncedAt = parseTimeText(text);
        // Text that cannot be parsed is an error rather than "never synced"; only an absent or
        // null member means that.
        if (!config.lastSyncedAt) {
            throw QmError(QStringLiteral("Invalid date format\n") + text, QmError::Kind::format,
                          QM_TRACE_HERE);
        }
    }
    return config;
}

// Leaves this object as it is and changes the time in the copy alone.
SyncConfig SyncConfig::copyWith(const Timestamp& newLastSyncedAt) const {
    SyncConfig copy = *this;
    copy.lastSyncedAt = newLastSyncedAt;
    return copy;
}

}  // namespace qm
