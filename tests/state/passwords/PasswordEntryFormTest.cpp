/*
 * Exercises how the password form turns typed values into entries: validate reports missing fields
 * in words that suit the entry type, buildNew makes an entry with an encrypted secret, and
 * buildEdited merges changed values into an existing entry. The tests start from a fully filled
 * Values, change what matters, and look at the result. Sealed secrets are checked by decrypting
 * them with the same key, so each test keeps its own key and gives the builders clones.
 */
#include "state/passwords/PasswordEntryForm.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <nlohmann/json.hpp>
#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "crypto/SecureRandom.h"

namespace qm {
namespace {

using passwordEntryForm::Values;

// Fills every text field that validate may complain about, so a test that clears one field gets
// only that field's message. Notes, group and sync flag keep their defaults.
Values filled(PasswordEntryType type) {
    Values values;
    values.title = QStringLiteral("t");
    values.website = QStringLiteral("w");
    values.username = QStringLiteral("u");
    values.secret = QStringLiteral("s");
    values.type = type;
    return values;
}

TEST(PasswordEntryForm, EmptyFieldsAreNamedByTheTypesLabels) {
    struct Case {
        PasswordEntryType type;
        QString emptyField;  // which field is left empty
        QString message;
    };
    // An empty message means the field is optional for that type: an application or ssh entry
    // without a website is valid, while a database entry asks for its address.
    const QList<Case> cases = {
        {PasswordEntryType::website, "title", "请输入标题"},
        {PasswordEntryType::website, "website", "请输入网站"},
        {PasswordEntryType::database, "website", "请输入数据库地址"},
        {PasswordEntryType::server, "website", "请输入服务器地址"},
        {PasswordEntryType::application, "website", ""},
        {PasswordEntryType::ssh, "website", ""},
        {PasswordEntryType::wifi, "username", "请输入WiFi名称"},
        {PasswordEntryType::bankCard, "username", "请输入卡号"},
        {PasswordEntryType::bankCard, "secret", "请输入CVV/CVC"},
        {PasswordEntryType::certificate, "secret", "请输入证书内容（PEM格式）"},
        {PasswordEntryType::other, "secret", "请输入密码"},
    };
    for (const Case& c : cases) {
        Values values = filled(c.type);
        // Any name other than the first three falls through to the secret, so a misspelt field
        // name in a row would silently clear the secret.
        QString* field = c.emptyField == "title"      ? &values.title
                         : c.emptyField == "website"  ? &values.website
                         : c.emptyField == "username" ? &values.username
                                                      : &values.secret;
        field->clear();
        const passwordEntryForm::Problems problems = passwordEntryForm::validate(values);
        // Joining all four messages also proves that the other fields stay silent. For a bankCard
        // without username the joined text must be exactly 请输入卡号; an extra message from secret
        // would make it longer.
        const QString shown = problems.title + problems.website + problems.username + problems.secret;
        EXPECT_EQ(shown, c.message) << passwordEntryType::value(c.type).toStdString() << " "
                                    << c.emptyField.toStdString();
        EXPECT_EQ(problems.ok(), c.message.isEmpty());
    }
    Values spaces = filled(PasswordEntryType::website);
    spaces.title = QStringLiteral("   ");  // spaces are content
    EXPECT_TRUE(passwordEntryForm::validate(spaces).ok());
}

TEST(PasswordEntryForm, NewEntryTakesTheValuesAsTypedWithItsSecretSealed) {
    const SecureBytes key = SecureRandom::secureBytes(32);
    Values values = filled(PasswordEntryType::wifi);
    values.title = QStringLiteral("  Home  ");
    values.syncEnabled = false;
    // The clone goes to the builder, so key itself stays usable for the decrypt below.
    const PasswordEntry entry = passwordEntryForm::buildNew(values, key.clone());
    // Text that does not parse gives a null QUuid, whose version is not Random, so this checks the
    // format as well as the version.
    EXPECT_EQ(QUuid::fromString(entry.id).version(), QUuid::Random);
    EXPECT_EQ(entry.title, QStringLiteral("  Home  "));
    EXPECT_EQ(entry.type, PasswordEntryType::wifi);
    EXPECT_FALSE(entry.notes.has_value());
    EXPECT_EQ(entry.groupId, QStringLiteral("default"));
    EXPECT_FALSE(entry.syncEnabled);
    EXPECT_EQ(EncryptionService::decrypt(entry.encryptedPassword, key), QStringLiteral("s"));
    // Equality is allowed because both times may fall in the same microsecond.
    EXPECT_LE(entry.createdAt.microsSinceEpoch(), entry.updatedAt.microsSinceEpoch());
    // Identical values must still give another id, so the id cannot be derived from the content.
    EXPECT_NE(passwordEntryForm::buildNew(values, key.clone()).id, entry.id);

    try {
        // Without a key the secret cannot be sealed, so the builder throws instead of returning an
        // entry.
        passwordEntryForm::buildNew(values, std::nullopt);
        ADD_FAILURE() << "a locked vault must refuse";
    } catch (const QmError& error) {
        EXPECT_EQ(error.displayText(), QStringLiteral("Exception: 密码库已锁定"));
    }
}

TEST(PasswordEntryForm, EditKeepsIdentityAndSealsTheSecretAgain) {
    const SecureBytes key = SecureRandom::secureBytes(32);
    Values values = filled(PasswordEntryType::website);
    values.notes = QStringLiteral("old notes");
    values.groupId = QStringLiteral("g1");
    PasswordEntry original = passwordEntryForm::buildNew(values, key.clone());
    // Custom fields are set on the entry itself, not through the form values, so an edit can only
    // keep them by carrying them over from the original.
    original.customFields = PasswordEntry::CustomFields{{"pin", "1"}};
    // Backdating makes the strict "later than" check below reliable even if the clock has not
    // advanced between the two builds.
    original.updatedAt = *parseTimeText(QStringLiteral("2020-01-01T00:00:00.000"));

    // Unchanged values: still a new ciphertext and a new update time.
    Values same = Values::of(original, QStringLiteral("s"));
    const PasswordEntry resaved = passwordEntryForm::buildEdited(original, same, key.clone());
    // Secret and key are the same both times, so the difference must come from the encryption
    // itself, not from its input.
    EXPECT_NE(resaved.encryptedPassword.toJson(), original.encryptedPassword.toJson());
    EXPECT_GT(resaved.updatedAt.microsSinceEpoch(), original.updatedAt.microsSinceEpoch());
    EXPECT_EQ(resaved.id, original.id);
    EXPECT_EQ(resaved.createdAt, original.createdAt);
    EXPECT_EQ(resaved.customFields, original.customFields);
    EXPECT_EQ(resaved.notes, original.notes);
    EXPECT_EQ(resaved.groupId, QStringLiteral("g1"));

    // Emptied notes are removed; "no group" moves it back to the default id.
    Values changed = same;
    changed.notes.clear();
    changed.groupId.reset();
    changed.secret = QStringLiteral("new");
    const PasswordEntry edited = passwordEntryForm::buildEdited(original, changed, key.clone());
    EXPECT_FALSE(edited.notes.has_value());
    EXPECT_EQ(edited.groupId, QStringLiteral("default"));
    EXPECT_EQ(EncryptionService::decrypt(edited.encryptedPassword, key), QStringLiteral("new"));
}

}  // namespace
}  // namespace qm
