/*
 * Turns a password item into an ordered JSON map and back, and makes changed copies of it. toJson
 * and fromJson must stay mirror images: a key written by one is read by the other under the same
 * name. The secret passes through as EncryptedData in both directions, so nothing here encrypts or
 * decrypts. copyWith touches no JSON and leaves its source unchanged.
 */
#include "core/models/PasswordEntry.h"

#include "common/QmError.h"
#include "core/models/ModelJson.h"

namespace qm {

using namespace modeljson;

// Keys appear in the order they are assigned here, because ordered_json keeps insertion order. The
// unreadable mark is left out, so an entry read back starts with it false.
nlohmann::ordered_json PasswordEntry::toJson() const {
    Json json = Json::object();
    json["id"] = text(id);
    json["title"] = text(title);
    json["website"] = text(website);
    json["username"] = text(username);
    json["encryptedPassword"] = encryptedPassword.toJson();
    json["notes"] = modeljson::optionalText(notes);
    json["groupId"] = text(groupId);
    json["createdAt"] = text(toTimeText(createdAt));
    json["updatedAt"] = text(toTimeText(updatedAt));
    if (customFields) {
        Json fields = Json::object();
        for (const auto& [key, value] : *customFields) {
            // A name that occurs twice in the list ends up as one key: the later value overwrites
            // the earlier one but keeps its place.
            fields[key.toStdString()] = text(value);
        }
        json["customFields"] = std::move(fields);
    } else {
        // Null means no list at all, while an empty list is written as {} and comes back as an
        // empty list.
        json["customFields"] = nullptr;
    }
    json["type"] = text(passwordEntryType::value(type));
    json["syncEnabled"] = syncEnabled;
    return json;
}

PasswordEntry PasswordEntry::fromJson(const nlohmann::ordered_json& json) {
    requireObject(json, "PasswordEntry");
    PasswordEntry entry;
    entry.id = requireText(json, "id");
    entry.title = requireText(json, "title");
    entry.website = requireText(json, "website");
    entry.username = requireText(json, "username");
    // Fetched through optionalValue because the value is a map, not a text; a missing key and an
    // explicit null both give nullptr and so the same error.
    const Json* encrypted = optionalValue(json, "encryptedPassword");
    if (!encrypted) {
        throw QmError::type(QStringLiteral("Missing required map \"encryptedPassword\""));
    }
    entry.encryptedPassword = EncryptedData::fromJson(*encrypted);
    entry.notes = modeljson::optionalText(json, "notes");
    entry.groupId = requireText(json, "groupId");
    entry.createdAt = requireTime(json, "createdAt");
    entry.updatedAt = requireTime(json, "updatedAt");
    if (const Json* fields = optionalValue(json, "customFields")) {
        if (!fields->is_object()) {
            throw QmError::type(QStringLiteral("Value of \"customFields\" must be a map"));
        }
        CustomFields result;
        for (const auto& [key, value] : fields->items()) {
            if (!value.is_string()) {
                throw QmError::type(
                    QStringLiteral("Custom field \"%1\" must be a text").arg(QString::fromStdString(key)));
            }
            result.emplace_back(QString::fromStdString(key),
                                QString::fromStdString(value.get<std::string>()));
        }
        entry.customFields = std::move(result);
    }
    // A record without a type keeps the default website, whereas an unknown text becomes other:
    // "bank_card" gives bankCard, "foo" gives other.
    if (auto type = modeljson::optionalText(json, "type")) {
        entry.type = passwordEntryType::fromValue(*type);
    }
    entry.syncEnabled = optionalBool(json, "syncEnabled").value_or(true);
    return entry;
}

PasswordEntry PasswordEntry::copyWith(std::optional<QString> title, std::optional<QString> website,
                                      std::optional<QString> username,
                                      std::optional<EncryptedData> encryptedPassword,
                                      std::optional<QString> notes, std::optional<QString> groupId,
                                      std::optional<Timestamp> updatedAt,
                                      std::optional<PasswordEntryType> type,
                                      std::optional<bool> syncEnabled) const {
    PasswordEntry copy = *this;
    if (title) {
        copy.title = std::move(*title);
    }
    if (website) {
        copy.website = std::move(*website);
    }
    if (username) {
        copy.username = std::move(*username);
    }
    if (encryptedPassword) {
        copy.encryptedPassword = std::move(*encryptedPassword);
        // The mark described the replaced ciphertext, so it goes with it; a copy that changes only
        // the title, say, keeps the mark.
        copy.unreadable = false;
    }
    // Since nullopt means unchanged, notes cannot be removed here; an optional holding an empty
    // text sets them to empty.
    if (notes) {
        copy.notes = std::move(notes);
    }
    if (groupId) {
        copy.groupId = std::move(*groupId);
    }
    if (updatedAt) {
        copy.updatedAt = *updatedAt;
    }
    if (type) {
        copy.type = *type;
    }
    if (syncEnabled) {
        copy.syncEnabled = *syncEnabled;
    }
    return copy;
}

}  // namespace qm
