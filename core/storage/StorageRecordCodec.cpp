/*
 * Converts vault records between their stored box form and the JSON that the entry models read.
 * toJson() and valueToJson() call each other, with listToJson() in between for lists, until nested
 * values are plain JSON. The authenticator functions seal or open the secret on the way through,
 * while a password stays sealed and is merely tried against the key. No state is kept here: the
 * key and the groups box are passed in.
 */
#include "core/storage/StorageRecordCodec.h"

#include <QCoreApplication>
#include <algorithm>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/storage/BoxJson.h"
#include "core/storage/EncryptedDataAdapter.h"

namespace qm::recordcodec {

namespace {

Json listToJson(const BoxValue& list);

// Nested maps and lists recurse through toJson() and listToJson(), so an EncryptedData object
// becomes its JSON map at whatever depth it sits.
Json valueToJson(const BoxValue& value) {
    switch (value.kind()) {
        case BoxValue::Kind::map:
            return toJson(value);
        case BoxValue::Kind::list:
            return listToJson(value);
        case BoxValue::Kind::object:
            // A value written through the EncryptedData adapter reads as its JSON map.
            if (const auto* data = value.objectAs<EncryptedData>()) {
                return data->toJson();
            }
            return boxjson::toJson(value);
        default:
            return boxjson::toJson(value);
    }
}

Json listToJson(const BoxValue& list) {
    if (list.kind() != BoxValue::Kind::list) {
        // Typed lists hold scalars only.
        return boxjson::toJson(list);
    }
    Json json = Json::array();
    for (const BoxValue& element : list.toList()) {
        json.push_back(valueToJson(element));
    }
    return json;
}

}  // namespace

Json toJson(const BoxValue& map) {
    if (!map.isMap()) {
        throw QmError::type(QStringLiteral("Expected a map, found %1").arg(BoxValue::kindName(map.kind())));
    }
    // An explicit object, so that an empty map gives {} instead of null; get_ref below would throw
    // on a null.
    Json json = Json::object();
    // Room for every member first: a growing ordered object copies (not
    // moves) its members, values and all, at each reallocation.
    json.get_ref<Json::object_t&>().reserve(map.toMap().size());
    for (const auto& [key, value] : map.toMap()) {
        // Keys with the same text form share one member, which keeps the later value.
        json[boxjson::keyText(key).toStdString()] = valueToJson(value);
    }
    return json;
}

// Strict about the record's own keys alone: maps nested in it go through toJson(), which accepts
// other key kinds.
Json textKeyedRecord(const BoxValue& map) {
    Json json = Json::object();
    json.get_ref<Json::object_t&>().reserve(map.toMap().size());
    for (const auto& [key, value] : map.toMap()) {
        if (!key.isText()) {
            throw QmError::type(
                QStringLiteral("Record key of kind %1 is not a text").arg(BoxValue::kindName(key.kind())));
        }
        json[key.toText().toStdString()] = valueToJson(value);
    }
    return json;
}

void requireMapOrNull(const BoxValue& value, const char* boxName, const BoxKey& key) {
    if (!value.isNull() && !value.isMap()) {
        throw QmError::type(
            QStringLiteral("The value under \"%1\" in box \"%2\" is a %3, not a map")
                .arg(key.toString(), QLatin1String(boxName), BoxValue::kindName(value.kind())));
    }
}

BoxValue sealedTotpRecord(const TotpEntry& entry, const std::optional<SecureBytes>& key) {
    if (entry.unreadable) {
        throw QmError(
            QCoreApplication::translate("StorageRecordCodec", "此验证器的密钥无法用当前主密码解密，不能保存"),
            QmError::Kind::state, QM_TRACE_HERE);
    }
    if (!key) {
        throw QmError(QStringLiteral("Master key not available. User must be unlocked first."),
                      QmError::Kind::general, QM_TRACE_HERE);
    }
    Json json = entry.toJson();
    // Replaces whatever toJson() put under "secret" before the conversion, so the box value
    // carries the sealed form.
    json["secret"] = EncryptionService::encrypt(entry.secret, *key).toJson();
    return boxjson::toBoxValue(json);
}

TotpEntry openTotpRecord(const BoxValue& record, const std::optional<SecureBytes>& key) {
    Json json = textKeyedRecord(record);
    bool unreadable = false;
    // An object is a sealed secret and is replaced by its text, or by an empty text when it does
    // not open. A secret of another type is left as it is.
    if (auto secret = json.find("secret"); secret != json.end() && secret->is_object()) {
        std::optional<QString> opened;
        if (key) {
            try {
                // fromJson() is inside the try too, so a malformed sealed object counts as one
                // that does not open.
                opened = EncryptionService::decrypt(EncryptedData::fromJson(*secret), *key);
            } catch (const std::exception&) {
                // Another key or damaged: listed as such below.
            }
        }
        unreadable = !opened;
        *secret = opened ? opened->toStdString() : std::string();
    }
    TotpEntry entry = TotpEntry::fromJson(json);
    entry.unreadable = unreadable;
    return entry;
}

PasswordEntry openPasswordRecord(const BoxValue& record, const std::optional<SecureBytes>& key) {
    PasswordEntry entry = PasswordEntry::fromJson(toJson(record));
    if (key) {
        try {
            // A trial decryption: the text is overwritten with zeros and the entry keeps its
            // sealed password.
            QString secret = EncryptionService::decrypt(entry.encryptedPassword, *key);
            secret.fill(QChar(0));
        } catch (const std::exception&) {
            entry.unreadable = true;
        }
    }
    return entry;
}

QString textField(const BoxValue& map, const char* field) {
    const BoxValue* value = map.find(QString::fromLatin1(field));
    return value && value->isText() ? value->toText() : QString();
}

BoxValue withField(const BoxValue& map, const char* field, BoxValue value) {
    BoxValue::Map fields = map.toMap();
    const QString name = QString::fromLatin1(field);
    const auto found = std::find_if(fields.begin(), fields.end(), [&name](const auto& pair) {
        return pair.first.isText() && pair.first.toText() == name;
    });
    // A replaced field keeps its position in the map.
    if (found == fields.end()) {
        fields.emplace_back(BoxValue(name), std::move(value));
    } else {
        found->second = std::move(value);
    }
    return BoxValue(std::move(fields));
}

BoxValue inExistingGroup(const BoxValue& record, Box& groups) {
    const QString noGroup = QStringLiteral("default");
    const QString groupId = textField(record, "groupId");
    if (groupId.isEmpty() || groupId == noGroup) {
        return record;
    }
    // Picks up groups that another process added or deleted. With groupId "g7" and no such group,
    // or a null stored under it, the result names "default"; an empty groupId was returned
    // unchanged above.
    groups.refresh();
    const std::optional<BoxValue> group = groups.get(BoxKey(groupId));
    return group && !group->isNull() ? record : withField(record, "groupId", BoxValue(noGroup));
}

}  // namespace qm::recordcodec
