/*
 * Converts update descriptions between JSON and UpdateInfo. fromJson() takes the members one after
 * another through find() and requiredText() and throws at the first that is missing or of the
 * wrong type, so no half-filled object gets out. The update type is the exception: an unknown one
 * is tolerated. toJson() writes the same member names, with null for absent optional values, which
 * find() reads back as absent.
 */
#include "core/update/UpdateInfo.h"

#include <nlohmann/json.hpp>
#include "common/QmError.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

QmError wrongType(const char* member, const char* expected) {
    return QmError(QStringLiteral("type of '%1' is not a subtype of type '%2'")
                       .arg(QString::fromLatin1(member), QString::fromLatin1(expected)),
                   QmError::Kind::type, QM_TRACE_HERE);
}

// Treats a missing member and an explicit null alike. The pointer leads into the given object and
// is valid only while that lives unchanged.
const Json* find(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// An empty string passes; only a missing, null or non-text value is refused.
QString requiredText(const Json& object, const char* name) {
    const Json* value = find(object, name);
    if (value == nullptr || !value->is_string()) {
        throw wrongType(name, "String");
    }
    return QString::fromStdString(value->get<std::string>());
}

}  // namespace

QString updateTypeName(UpdateType type) {
    switch (type) {
        case UpdateType::app:
            return QStringLiteral("app");
        case UpdateType::data:
            return QStringLiteral("data");
        case UpdateType::both:
            return QStringLiteral("both");
    }
    // Reached only for a value outside the enumerators, for instance one made by a cast.
    return {};
}

UpdateInfo UpdateInfo::fromJson(const Json& json) {
    if (!json.is_object()) {
        throw QmError(QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>'")
                          .arg(QString::fromLatin1(json.type_name())),
                      QmError::Kind::type, QM_TRACE_HERE);
    }
    UpdateInfo info;
    info.versionText = requiredText(json, "version");
    // The text is kept beside the parsed numbers because parsing loses detail: "1.2" compares as
    // 1.2.0, yet toJson() writes "1.2" again.
    info.version = AppVersion::fromString(info.versionText);
    if (const Json* type = find(json, "type"); type != nullptr && type->is_string()) {
        // Uses the names that toJson() writes, so reading and writing cannot drift apart. Without
        // a match the type keeps its default.
        for (UpdateType candidate : {UpdateType::app, UpdateType::data, UpdateType::both}) {
            if (updateTypeName(candidate).toStdString() == type->get<std::string>()) {
                info.type = candidate;
            }
        }
    }
    info.changelog = requiredText(json, "changelog");
    info.downloadUrl = requiredText(json, "downloadUrl");
    const Json* size = find(json, "fileSize");
    // A number written as 5.0 is a floating-point value to the JSON library and is refused, even
    // though it is whole.
    if (size == nullptr || !size->is_number_integer()) {
        throw wrongType("fileSize", "int");
    }
    // Must come before the conversion to a signed number: 9223372036854775808, one above the
    // largest qint64, would otherwise turn negative.
    if (size->is_number_unsigned() && size->get<quint64>() > quint64(INT64_MAX)) {
        throw wrongType("fileSize", "int");
    }
    info.fileSize = size->get<qint64>();
    // Absence is accepted here and leaves the optional empty; downloadUpdate() later refuses to
    // fetch without a checksum.
    if (const Json* md5 = find(json, "md5Checksum")) {
        if (!md5->is_string()) {
            throw wrongType("md5Checksum", "String?");
        }
        info.md5Checksum = QString::fromStdString(md5->get<std::string>());
    }
    if (const Json* force = find(json, "forceUpdate")) {
        if (!force->is_boolean()) {
            throw wrongType("forceUpdate", "bool?");
        }
        info.forceUpdate = force->get<bool>();
    }
    const QString released = requiredText(json, "releaseDate");
    const auto parsed = parseTimeText(released);
    if (!parsed) {
        throw QmError(QStringLiteral("Invalid date format\n") + released, QmError::Kind::format,
                      QM_TRACE_HERE);
    }
    info.releaseDate = *parsed;
    return info;
}

// The ordered JSON type keeps members in the order of assignment, so the output order is fixed by
// these lines.
Json UpdateInfo::toJson() const {
    Json json = Json::object();
    json["version"] = versionText.toStdString();
    json["type"] = updateTypeName(type).toStdString();
    json["changelog"] = changelog.toStdString();
    json["downloadUrl"] = downloadUrl.toStdString();
    json["fileSize"] = fileSize;
    json["md5Checksum"] = md5Checksum ? Json(md5Checksum->toStdString()) : Json(nullptr);
    json["forceUpdate"] = forceUpdate ? Json(*forceUpdate) : Json(nullptr);
    json["releaseDate"] = toTimeText(releaseDate).toStdString();
    return json;
}

}  // namespace qm
