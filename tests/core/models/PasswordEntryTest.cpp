/*
 * Checks how a password entry is read from a JSON map, written back and copied, and how its type
 * maps to stored text. Most tests take the valid map from storedEntry(), change some keys and hand
 * it to fromJson, which either fills an entry or throws QmError. Json is the ordered variant of
 * nlohmann's type, so parsing keeps the key order and comparing dump() texts checks order as well
 * as values.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "common/QmError.h"
#include "core/models/PasswordEntry.h"

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

// The keys stand in the order toJson writes them, because the round-trip test compares whole
// dumps; moving one here breaks that test. Every call parses afresh, so a test may edit its copy
// freely.
Json storedEntry() {
    return Json::parse(R"({
        "id": "e1", "title": "Mail", "website": "https://mail.example", "username": "ann",
        "encryptedPassword": {"nonce": "bm9uY2U=", "ciphertext": "Y2lwaGVy", "tag": "dGFn"},
        "notes": null, "groupId": "default",
        "createdAt": "2024-03-05T09:03:07.042", "updatedAt": "2024-03-06T10:00:00.000123",
        "customFields": null, "type": "email", "syncEnabled": true})");
}

TEST(PasswordEntry, ToJsonWritesAllTwelveKeysInOrder) {
    const PasswordEntry entry = PasswordEntry::fromJson(storedEntry());
    // Equal dumps also prove that null notes and customFields are written as null instead of being
    // left out, and that a three-digit and a six-digit fraction both come back with their own
    // length.
    EXPECT_EQ(entry.toJson().dump(), storedEntry().dump());
    EXPECT_EQ(entry.type, PasswordEntryType::email);
    EXPECT_FALSE(entry.notes.has_value());
    // The fraction .000123 is 123 microseconds, finer than the milliseconds a QDateTime can hold,
    // hence the separate field.
    EXPECT_EQ(entry.updatedAt.micros, 123);
}

TEST(PasswordEntry, ReadsReorderedAndExtraKeys) {
    // Has all twelve known keys in another order, an unknown key at the top and one inside
    // encryptedPassword, and two further date forms: a space in place of T, and a numeric offset.
    const Json json = Json::parse(R"({
        "syncEnabled": false, "extra": [1, 2], "type": "bank_card", "updatedAt": "2024-03-06 10:00:00Z",
        "createdAt": "2024-03-05T09:03:07+02:00", "groupId": "g", "notes": "n",
        "encryptedPassword": {"tag": "t", "ciphertext": "c", "nonce": "n", "more": 1},
        "username": "", "website": "", "title": "T", "id": "x",
        "customFields": {"pin": "1234", "a": "b"}})");
    const PasswordEntry entry = PasswordEntry::fromJson(json);
    EXPECT_EQ(entry.type, PasswordEntryType::bankCard);
    EXPECT_FALSE(entry.syncEnabled);
    EXPECT_EQ(entry.notes.value(), QStringLiteral("n"));
    EXPECT_EQ(entry.encryptedPassword.tag, QStringLiteral("t"));
    ASSERT_TRUE(entry.customFields.has_value());
    // Custom fields keep the order of the input, so "pin" stays ahead of "a"; a sorted map would
    // swap them.
    EXPECT_EQ(entry.customFields->front().first, QStringLiteral("pin"));
    const Json out = entry.toJson();
    std::vector<std::string> keys;
    for (const auto& item : out.items()) {
        keys.push_back(item.key());
    }
    // Comparing the full list shows both that the order is fixed whatever the input had and that
    // "extra" is not carried over.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "website", "username", "encryptedPassword",
                                              "notes", "groupId", "createdAt", "updatedAt", "customFields",
                                              "type", "syncEnabled"}));
    EXPECT_EQ(out["customFields"].dump(), R"({"pin":"1234","a":"b"})");
    // The date is normalised on writing: T replaces the space and .000 is added, while the Z for
    // UTC stays.
    EXPECT_EQ(out["updatedAt"], "2024-03-06T10:00:00.000Z");
}

TEST(PasswordEntry, TypeAndSyncDefaults) {
    struct Case {
        const char* name;
        Json type;  // discarded: absent
        PasswordEntryType expected;
    };
    // Absent and null both mean website, but text that is present and unknown means other.
    // Matching is exact: the stored form is api_key, so the enumerator's own spelling apiKey is
    // unknown.
    const Case cases[] = {
        {"absent", Json(Json::value_t::discarded), PasswordEntryType::website},
        {"null", Json(nullptr), PasswordEntryType::website},
        {"api_key", Json("api_key"), PasswordEntryType::apiKey},
        {"apiKey", Json("apiKey"), PasswordEntryType::other},
        {"case differs", Json("WIFI"), PasswordEntryType::other},
    };
    for (const auto& c : cases) {
        Json json = storedEntry();
        json.erase("type");
        json.erase("syncEnabled");
        // Assigning a discarded value would still create the key, so the absent case has to skip
        // the assignment.
        if (!c.type.is_discarded()) {
            json["type"] = c.type;
        }
        const PasswordEntry entry = PasswordEntry::fromJson(json);
        EXPECT_EQ(entry.type, c.expected) << c.name;
        EXPECT_TRUE(entry.syncEnabled) << c.name;
    }
}

TEST(PasswordEntry, UnreadableMaps) {
    struct Case {
        const char* name;
        const char* key;
        Json value;  // discarded: remove the key
    };
    // Each case spoils one key of a valid map, so the throw can be blamed on that key. Having a
    // default does not excuse a wrong type: a missing type reads as website, but the number 3
    // throws.
    const Case cases[] = {
        {"missing id", "id", Json(Json::value_t::discarded)},
        {"null title", "title", Json(nullptr)},
        {"numeric username", "username", Json(5)},
        {"missing website", "website", Json(Json::value_t::discarded)},
        {"password not a map", "encryptedPassword", Json("x")},
        {"password without tag", "encryptedPassword", Json::parse(R"({"nonce":"a","ciphertext":"b"})")},
        {"bad date", "createdAt", Json("yesterday")},
        {"missing updatedAt", "updatedAt", Json(Json::value_t::discarded)},
        {"custom field not text", "customFields", Json::parse(R"({"a":"b","n":1})")},
        {"custom fields a list", "customFields", Json::parse(R"(["a"])")},
        {"type not text", "type", Json(3)},
        {"syncEnabled not bool", "syncEnabled", Json("yes")},
        {"notes not text", "notes", Json(false)},
    };
    for (const auto& c : cases) {
        Json json = storedEntry();
        if (c.value.is_discarded()) {
            json.erase(c.key);
        } else {
            json[c.key] = c.value;
        }
        // EXPECT_THROW fails on any other exception type, so errors of the JSON library itself
        // must not escape from fromJson.
        EXPECT_THROW(PasswordEntry::fromJson(json), QmError) << c.name;
    }
    EXPECT_THROW(PasswordEntry::fromJson(Json::array()), QmError);
}

TEST(PasswordEntry, CopyWithKeepsIdentityAndIgnoresNone) {
    Json json = storedEntry();
    // storedEntry() has null here; without real values, a copy that lost these two fields would
    // look the same as one that kept them.
    json["notes"] = "keep";
    json["customFields"] = Json::parse(R"({"k":"v"})");
    const PasswordEntry entry = PasswordEntry::fromJson(json);
    // An argument of nullopt means "leave as it is", so it cannot be used to clear the notes. The
    // positions set here are the first (title), sixth (group), eighth (type) and ninth (sync
    // flag).
    const PasswordEntry copy =
        entry.copyWith(QStringLiteral("New"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       QStringLiteral("g2"), std::nullopt, PasswordEntryType::ssh, false);
    EXPECT_EQ(copy.title, QStringLiteral("New"));
    EXPECT_EQ(copy.groupId, QStringLiteral("g2"));
    EXPECT_EQ(copy.type, PasswordEntryType::ssh);
    EXPECT_FALSE(copy.syncEnabled);
    EXPECT_EQ(copy.notes.value(), QStringLiteral("keep"));
    EXPECT_EQ(copy.id, entry.id);
    EXPECT_EQ(copy.createdAt, entry.createdAt);
    EXPECT_EQ(copy.customFields, entry.customFields);
    EXPECT_EQ(copy.website, entry.website);
    EXPECT_EQ(entry.title, QStringLiteral("Mail"));
}

TEST(PasswordEntryType, ValuesNamesAndFromValue) {
    const auto& all = passwordEntryType::all();
    // Must be an ASSERT: front() and back() below are undefined on an empty list.
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all.front(), PasswordEntryType::website);
    EXPECT_EQ(all.back(), PasswordEntryType::other);
    for (PasswordEntryType type : all) {
        // Going to text and back for every type also proves the stored texts distinct; if two
        // types shared one, at least one of them would come back wrong.
        EXPECT_EQ(passwordEntryType::fromValue(passwordEntryType::value(type)), type);
    }
    EXPECT_EQ(passwordEntryType::value(PasswordEntryType::bankCard), QStringLiteral("bank_card"));
    EXPECT_EQ(passwordEntryType::displayName(PasswordEntryType::bankCard), QStringLiteral("银行卡"));
    EXPECT_EQ(passwordEntryType::displayName(PasswordEntryType::apiKey), QStringLiteral("API"));
    EXPECT_EQ(passwordEntryType::toString(PasswordEntryType::apiKey),
              QStringLiteral("PasswordEntryType.apiKey"));
    EXPECT_EQ(passwordEntryType::fromValue(QString()), PasswordEntryType::other);
}

}  // namespace
}  // namespace qm
