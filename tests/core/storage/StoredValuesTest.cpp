// Stored records are shown and carried on as they are: numbers no code can be
// made from, and local times that a daylight-saving change skipped.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <ctime>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/storage/BoxJson.h"
#include "core/storage/StorageService.h"
#include "core/storage/VaultDocument.h"
#include "core/totp/TotpService.h"
#include "crypto/SecureRandom.h"
#include "support/AwaitTask.h"
#include "support/StorageTestAccess.h"

namespace qm {
namespace {

using testing::awaitTask;
using Json = nlohmann::ordered_json;

// Sets the process time zone for one test, and puts the previous one back.
class TimeZoneScope {
public:
    // getenv may point into the environment that setenv changes, so the old value is copied into a
    // string before the new zone is set. tzset then makes the C library read TZ again; without it,
    // local time conversions could go on using the zone read earlier.
    explicit TimeZoneScope(const char* zone) {
        if (const char* previous = std::getenv("TZ")) {
            _previous = previous;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZoneScope() {
        // A TZ that was unset on entry is removed again rather than set to empty text, because the
        // C library treats an empty TZ differently from a missing one.
        if (_previous) {
            ::setenv("TZ", _previous->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Stays empty when TZ was not set on entry, which tells the destructor to unset it.
    std::optional<std::string> _previous;
};

// Members are built in the order written and destroyed in reverse: the key exists before the
// storage that asks for it, and the temporary directory outlives the storage that works in it.
struct StoredValuesTest : ::testing::Test {
    QTemporaryDir root;
    SecureBytes key = SecureRandom::secureBytes(32);
    // The provider hands out a clone, so the fixture keeps its own key. storeTotp needs that same
    // key to seal secrets that the storage can open later.
    StorageService storage{[this]() -> std::optional<SecureBytes> { return key.clone(); },
                           BoxFileSystem::standard(), QString()};

    void SetUp() override { awaitTask(storage.init(root.filePath(QStringLiteral("vault")))); }

    // A record as an earlier version or another installation may have stored it.
    void storeTotp(const Json& record) {
        // The record goes straight into the box, past the saving methods of StorageService, and
        // just its secret is replaced by the encrypted form. The caller has to supply "id" and
        // "secret", since operator[] on a const JSON object cannot add a missing member.
        Json sealed = record;
        sealed["secret"] = EncryptionService::encrypt(QString::fromStdString(record["secret"]), key).toJson();
        StorageServiceTestAccess::box(storage, BoxVaultStore::totpBox)
            .put(QString::fromStdString(record["id"]), boxjson::toBoxValue(sealed));
    }
};

TEST_F(StoredValuesTest, AuthenticatorEntryWithUnusableNumbersIsListedExportedAndBackedUp) {
    const Json base = Json::parse(R"({"id":"t1","name":"n","issuer":"i","account":"a",
        "secret":"JBFHX9CSUMMI2IFV","digits":6,"period":30,"algorithm":"SHA1","groupId":"default",
        "createdAt":"2024-01-01T00:00:00.000","updatedAt":"2024-01-01T00:00:00.000"})");
    // Each case changes one number of the base record, so a failure points to that number: "d11"
    // has 11 digits and the usual period of 30, while "p0" has 6 digits and a period of 0. The ids
    // differ because the export check below finds its record by id.
    const struct {
        const char* id;
        const char* field;
        int value;
    } cases[] = {{"d11", "digits", 11}, {"d18", "digits", 18}, {"d0", "digits", 0}, {"p0", "period", 0}};
    for (const auto& c : cases) {
        Json record = base;
        record["id"] = c.id;
        record[c.field] = c.value;
        storeTotp(record);
    }

    const auto entries = awaitTask(storage.getTotpEntries());
    ASSERT_EQ(entries.size(), std::size(cases));
    for (const TotpEntry& entry : entries) {
        SCOPED_TRACE(entry.id.toStdString());
        // The secret comes back readable, so the unusable numbers do not get in the way of
        // decrypting the entry.
        EXPECT_EQ(entry.secret, QStringLiteral("JBFHX9CSUMMI2IFV"));
        EXPECT_THROW(TotpService::generateCode(entry), QmError) << "only the code shows an error";
    }

    // An export (and so a backup, which seals the same document) carries them as stored.
    const Json exported = awaitTask(vaultdocument::exportData(storage));
    ASSERT_EQ(exported["totpEntries"].size(), std::size(cases));
    for (const auto& c : cases) {
        // Records are looked up by id, so the check does not depend on the order in which the
        // export lists them.
        bool found = false;
        for (const Json& record : exported["totpEntries"]) {
            if (record["id"] == c.id) {
                found = true;
                EXPECT_EQ(record[c.field], c.value) << c.id;
            }
        }
        EXPECT_TRUE(found) << c.id;
    }

    // And a restore of that document keeps them too.
    QTemporaryDir other;
    // This vault shares the key but lies in a fresh directory, so the entries counted after the
    // import can only have come from the exported document.
    StorageService restored{[this]() -> std::optional<SecureBytes> { return key.clone(); },
                            BoxFileSystem::standard(), QString()};
    awaitTask(restored.init(other.filePath(QStringLiteral("vault"))));
    const ImportResult result = awaitTask(vaultdocument::importData(restored, exported));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(awaitTask(restored.getTotpEntries()).size(), std::size(cases));
}

TEST_F(StoredValuesTest, LocalTimeInASkippedDaylightSavingHourIsKeptAsWritten) {
    // The zone stays in force until the test ends, so parsing, saving, listing and exporting below
    // all work with the same skipped hour.
    const TimeZoneScope berlin("Europe/Berlin");
    struct Case {
        const char* written;  // local times; 2026-03-29 02:00-03:00 does not exist in Berlin
        bool skipped;
    };
    const Case cases[] = {
        {"2026-03-29T02:30:00.000", true},    {"2026-03-29T02:00:00.000", true},
        {"2026-03-29T02:59:59.999123", true}, {"2026-03-29T03:00:00.000", false},
        {"2026-10-25T02:30:00.000", false},  // repeated hour, not skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const auto time = parseTimeText(QString::fromLatin1(c.written));
        ASSERT_TRUE(time.has_value());
        // The text has to survive to the last digit: "02:59:59.999123" keeps six decimals, while
        // "02:30:00.000" keeps three and does not turn into 03:30.
        EXPECT_EQ(toTimeText(*time), QString::fromLatin1(c.written));
        EXPECT_TRUE(time->dateTime.isValid()) << "a moment is still there where one is needed";
        if (c.skipped) {
            // Resolved forward: after the change, within the skipped hour's length.
            const QDateTime change(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC);
            // The clocks jump at 01:00 UTC. For example, 02:30 read forward is 03:30 summer time,
            // or 01:30 UTC, which is 1,800,000 ms after the change. 02:00 falls on the change
            // itself, so the lower bound is inclusive.
            EXPECT_GE(time->dateTime.toMSecsSinceEpoch(), change.toMSecsSinceEpoch());
            EXPECT_LT(time->dateTime.toMSecsSinceEpoch(), change.toMSecsSinceEpoch() + 3600 * 1000);
        }
    }

    // Stored, listed, written back and exported with the same texts.
    PasswordEntry entry;
    entry.id = QStringLiteral("p1");
    entry.title = QStringLiteral("skipped hour");
    entry.encryptedPassword = EncryptionService::encrypt(QStringLiteral("pw"), key);
    entry.groupId = QStringLiteral("default");
    entry.createdAt = *parseTimeText(QStringLiteral("2026-03-29T02:30:00.000"));
    entry.updatedAt = *parseTimeText(QStringLiteral("2026-03-29T02:45:10.500"));
    awaitTask(storage.savePasswordEntry(entry));
    auto listed = awaitTask(storage.getPasswordEntries());
    ASSERT_EQ(listed.size(), 1u);
    // Saving the record just as it was listed puts the result of one reading through a second
    // write, so a time shifted while reading would show up in the next listing.
    awaitTask(storage.savePasswordEntry(listed[0]));
    listed = awaitTask(storage.getPasswordEntries());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(toTimeText(listed[0].createdAt), QStringLiteral("2026-03-29T02:30:00.000"));
    // createdAt is checked through the listing and updatedAt through the export, so both ways out
    // of the storage are covered.
    const Json exported = awaitTask(vaultdocument::exportData(storage));
    EXPECT_EQ(exported["passwords"][0]["updatedAt"], "2026-03-29T02:45:10.500");
}

}  // namespace
}  // namespace qm
