/*
 * Checks the stored forms of groups, one-time-code entries and encrypted data, as JSON and in the
 * binary box format. The JSON tests read a map with fromJson and compare what toJson gives back,
 * then spoil single keys and expect QmError. The box tests write values through a registered
 * adapter or a store on disk and read them again, so they pin down the byte layout as well as the
 * values.
 */
#include <gtest/gtest.h>

#include "boxstore/BoxBinary.h"
#include "boxstore/BoxStore.h"
#include "common/QmError.h"
#include "core/models/PasswordGroup.h"
#include "core/models/TotpEntry.h"
#include "core/storage/BoxJson.h"
#include "core/storage/EncryptedDataAdapter.h"
#include "core/totp/TotpService.h"

#include <QTemporaryDir>

namespace qm {
namespace {

using Json = nlohmann::ordered_json;

TEST(PasswordGroup, RoundTripAndOptionalKeys) {
    const Json json = Json::parse(R"({"id":"g","name":"Work","parentId":null,"order":3,"icon":"folder",
        "color":null,"createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-02T00:00:00.000"})");
    // Comparing dumps shows that null parentId and color are written out as null and that the keys
    // keep this order.
    EXPECT_EQ(PasswordGroup::fromJson(json).toJson().dump(), json.dump());

    // A missing optional key must read the same way as null, not as an error.
    Json minimal = json;
    minimal.erase("parentId");
    minimal.erase("icon");
    minimal.erase("color");
    const PasswordGroup group = PasswordGroup::fromJson(minimal);
    EXPECT_FALSE(group.icon.has_value());
    EXPECT_EQ(group.order, 3);

    // The map is copied for each key, so one required key is missing at a time and the others
    // cannot cause the throw.
    for (const char* key : {"order", "id", "name", "createdAt"}) {
        Json broken = json;
        broken.erase(key);
        EXPECT_THROW(PasswordGroup::fromJson(broken), QmError) << key;
    }
    Json fractional = json;
    // A fraction is refused instead of being cut down to 1.
    fractional["order"] = 1.5;
    EXPECT_THROW(PasswordGroup::fromJson(fractional), QmError);
}

TEST(TotpEntry, DefaultsAndKeyOrder) {
    const Json minimal = Json::parse(R"({"id":"t","account":"ann@example","secret":"JBSWY3DPEHPK3PXP",
        "createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000","extra":1})");
    const TotpEntry entry = TotpEntry::fromJson(minimal);
    EXPECT_EQ(entry.digits, 6);
    EXPECT_EQ(entry.period, 30);
    EXPECT_EQ(entry.algorithm, QStringLiteral("SHA1"));
    EXPECT_EQ(entry.groupId, QStringLiteral("default"));
    // Writing makes the defaults explicit: name, issuer, digits, period, algorithm and groupId
    // were absent from the input and now appear in their fixed places, while "extra" is gone.
    EXPECT_EQ(
        entry.toJson().dump(),
        R"({"id":"t","name":"","issuer":"","account":"ann@example","secret":"JBSWY3DPEHPK3PXP","digits":6,)"
        R"("period":30,"algorithm":"SHA1","groupId":"default","createdAt":"2024-01-01T00:00:00.000",)"
        R"("updatedAt":"2024-01-01T00:00:00.000"})");
}

TEST(TotpEntry, UnreadableMaps) {
    const Json good = Json::parse(R"({"id":"t","account":"a","secret":"S","digits":8,"period":60,
        "createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000"})");
    // Proves the base map readable first, so the throws below come from the changed key alone.
    EXPECT_EQ(TotpEntry::fromJson(good).digits, 8);
    struct Case {
        const char* key;
        Json value;
    };
    // Nothing is converted: the text "6" is no number and 1.5 is no period. Even name, which may
    // be absent, throws when it is present with the wrong type.
    const Case cases[] = {
        {"account", Json(nullptr)}, {"secret", Json(1)}, {"digits", Json("6")},
        {"period", Json(1.5)},      {"name", Json(1)},   {"createdAt", Json("x")},
    };
    for (const auto& c : cases) {
        Json json = good;
        json[c.key] = c.value;
        EXPECT_THROW(TotpEntry::fromJson(json), QmError) << c.key << " = " << c.value.dump();
    }
}

// A stored record is never dropped for its numbers: it reads and writes back
// as it is, and only its code cannot be made.
TEST(TotpEntry, NumbersNoCodeCanBeMadeFromAreKept) {
    const Json good = Json::parse(R"({"id":"t","account":"a","secret":"S","digits":6,"period":30,
        "createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000"})");
    struct Case {
        const char* key;
        qint64 stored;
        qint64 kept;
    };
    // stored and kept differ only where an int cannot hold the number: 2^40 = 1099511627776 is
    // clamped to 2147483647 instead of wrapping round.
    const Case cases[] = {
        {"digits", 0, 0},
        {"digits", 11, 11},
        {"digits", 18, 18},
        {"digits", -3, -3},
        {"period", 0, 0},
        {"period", -30, -30},
        {"digits", qint64(1) << 40, std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        Json json = good;
        json[c.key] = c.stored;
        const TotpEntry entry = TotpEntry::fromJson(json);
        EXPECT_EQ(entry.toJson()[c.key], c.kept);
        // Reading the written form must change nothing more, so a clamped value stays stable over
        // further rounds.
        EXPECT_EQ(TotpEntry::fromJson(entry.toJson()).toJson(), entry.toJson());
        // The limits are enforced here, when a code is wanted, and not while reading.
        EXPECT_FALSE(TotpService::isUsable(entry.digits, entry.period));
    }
}

TEST(EncryptedDataAdapter, PayloadBytesAndTolerantReading) {
    TypeAdapterRegistry adapters;
    adapters.add(std::make_shared<EncryptedDataAdapter>());
    const EncryptedData data{"n", "c", "t"};
    BoxWriter writer(adapters);
    writer.writeValue(BoxValue::objectOf(data));
    // The length is passed because the bytes contain zeros; from a plain C string QByteArray would
    // stop at the first one. This prefix precedes each one-character string below.
    const QByteArray text = QByteArray("\x04\x01\x00\x00\x00", 5);
    // After the leading 0x20 come the number of fields (3) and then, per field, its index, the
    // prefix and the character: 2 + 3 * 7 = 23 bytes.
    EXPECT_EQ(writer.buffer().toHex(), (QByteArray("\x20\x03\x00", 3) + text + "n" + QByteArray("\x01", 1) +
                                        text + "c" + QByteArray("\x02", 1) + text + "t")
                                           .toHex());

    // Puts back the leading 0x20 that selects the adapter, so the cases supply only the payload.
    // The result is returned by value and does not depend on the local buffer or reader.
    auto read = [&](const QByteArray& payload) {
        const QByteArray bytes = QByteArray("\x20", 1) + payload;
        BoxReader reader(bytes.constData(), bytes.size(), adapters);
        const BoxValue value = reader.readValue();
        return *value.objectAs<EncryptedData>();
    };
    auto field = [&](char index, const char* value) { return QByteArray(1, index) + text + value; };
    // Fields are matched by index, not by position, and the unknown index 7 is skipped. The count
    // byte is 4 because skipped fields count too.
    const EncryptedData reordered =
        read(QByteArray("\x04", 1) + field(2, "t") + field(7, "x") + field(0, "n") + field(1, "c"));
    EXPECT_EQ(reordered.nonce, QStringLiteral("n"));
    EXPECT_EQ(reordered.ciphertext, QStringLiteral("c"));
    EXPECT_EQ(reordered.tag, QStringLiteral("t"));
    // Tolerance ends at the three known fields: first the tag is missing, then it is there but its
    // value is not text.
    EXPECT_THROW(read(QByteArray("\x02", 1) + field(0, "n") + field(1, "c")), QmError);
    EXPECT_THROW(read(QByteArray("\x03", 1) + field(0, "n") + field(1, "c") + QByteArray("\x02\x00", 2)),
                 QmError);

    EncryptedDataAdapter a;
    EncryptedDataAdapter b;
    EXPECT_TRUE(a == b);
    // Equal objects must have equal hashes; a constant satisfies that for all instances.
    EXPECT_EQ(a.hash(), 0u);
}

TEST(EncryptedData, JsonForm) {
    const EncryptedData data =
        EncryptedData::fromJson(Json::parse(R"({"tag":"t","nonce":"n","ciphertext":"c"})"));
    // The output order is fixed, whatever order the input had.
    EXPECT_EQ(data.toJson().dump(), R"({"nonce":"n","ciphertext":"c","tag":"t"})");
    EXPECT_THROW(EncryptedData::fromJson(Json::parse(R"({"nonce":"n","ciphertext":"c","tag":1})")), QmError);
}

TEST(BoxJson, EntryMapSurvivesTheBoxStore) {
    QTemporaryDir dir;
    const Json entry = Json::parse(R"({"id":"e","title":"T","website":"","username":"u",
        "encryptedPassword":{"nonce":"n","ciphertext":"c","tag":"t"},"notes":null,"groupId":"default",
        "createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000",
        "customFields":{"k":"v"},"type":"ssh","syncEnabled":false,"order":7,"ratio":0.5})");
    {
        // The inner scope destroys this store before a second one opens the same directory, so the
        // entry has to survive on disk.
        BoxStore store;
        store.setHome(dir.path());
        store.openBox("passwords")->put("e", boxjson::toBoxValue(entry));
    }
    BoxStore store;
    store.setHome(dir.path());
    const BoxValue stored = *store.openBox("passwords")->get("e");
    // The number kind must survive as well: had 7 come back as a floating-point value, it would be
    // dumped as 7.0 and the comparison below would fail.
    EXPECT_EQ(stored.find("order")->kind(), BoxValue::Kind::integer);
    EXPECT_EQ(boxjson::toJson(stored).dump(), entry.dump());
    // Box maps may have integer keys but JSON objects may not, so 5 becomes the text "5".
    EXPECT_EQ(boxjson::toJson(BoxValue(BoxValue::Map{{BoxValue(5), BoxValue("x")}})).dump(), R"({"5":"x"})");
}

}  // namespace
}  // namespace qm
