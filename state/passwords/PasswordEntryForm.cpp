/*
 * Converts between typed form values and password entries. labelsFor picks the wording and the
 * address requirement for a type, and validate builds its messages from the same labels, so a
 * refusal names the field as the form does. buildNew and buildEdited do not call validate, so
 * callers must do so first. Both rely on seal, which encrypts the secret or throws without a key,
 * and on takeValues, which copies the remaining fields.
 */
#include "state/passwords/PasswordEntryForm.h"

#include <QCoreApplication>
#include <QUuid>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "state/passwords/GroupRules.h"

namespace qm::passwordEntryForm {

// The braces fill Labels by position: address label, whether it is required, username label,
// secret label. Only website, database and server require the address.
Labels labelsFor(PasswordEntryType type) {
    const QString password = QCoreApplication::translate("PasswordEntryForm", "密码");
    switch (type) {
        case PasswordEntryType::website:
            return {QCoreApplication::translate("PasswordEntryForm", "网站"), true,
                    QCoreApplication::translate("PasswordEntryForm", "用户名 / 邮箱"), password};
        case PasswordEntryType::application:
            return {QCoreApplication::translate("PasswordEntryForm", "应用地址（可选）"), false,
                    QCoreApplication::translate("PasswordEntryForm", "用户名"), password};
        case PasswordEntryType::wifi:
            return {QCoreApplication::translate("PasswordEntryForm", "SSID（可选）"), false,
                    QCoreApplication::translate("PasswordEntryForm", "WiFi名称"),
                    QCoreApplication::translate("PasswordEntryForm", "WiFi密码")};
        case PasswordEntryType::bankCard:
            return {QCoreApplication::translate("PasswordEntryForm", "地址（可选）"), false,
                    QCoreApplication::translate("PasswordEntryForm", "卡号"), QStringLiteral("CVV/CVC")};
        case PasswordEntryType::email:
            return {QCoreApplication::translate("PasswordEntryForm", "地址（可选）"), false,
                    QCoreApplication::translate("PasswordEntryForm", "邮箱地址"), password};
        case PasswordEntryType::database:
            return {QCoreApplication::translate("PasswordEntryForm", "数据库地址"), true,
                    QCoreApplication::translate("PasswordEntryForm", "数据库名"), password};
        case PasswordEntryType::server:
            return {QCoreApplication::translate("PasswordEntryForm", "服务器地址"), true,
                    QCoreApplication::translate("PasswordEntryForm", "用户名"), password};
        case PasswordEntryType::ssh:
            return {QCoreApplication::translate("PasswordEntryForm", "主机地址"), false,
                    QCoreApplication::translate("PasswordEntryForm", "SSH用户名"),
                    QCoreApplication::translate("PasswordEntryForm", "SSH密钥")};
        case PasswordEntryType::apiKey:
            return {QCoreApplication::translate("PasswordEntryForm", "API端点（可选）"), false,
                    QCoreApplication::translate("PasswordEntryForm", "API标识"),
                    QCoreApplication::translate("PasswordEntryForm", "API密钥")};
        case PasswordEntryType::certificate:
            return {QCoreApplication::translate("PasswordEntryForm", "颁发者（可选）"), false,
                    QCoreApplication::translate("PasswordEntryForm", "证书名称"),
                    QCoreApplication::translate("PasswordEntryForm", "证书内容（PEM格式）")};
        // Leaves the switch for the generic labels below, which also serve a value outside the
        // enum. Without a default case the compiler can warn when a new type is not handled.
        case PasswordEntryType::other:
            break;
    }
    return {QCoreApplication::translate("PasswordEntryForm", "地址（可选）"), false,
            QCoreApplication::translate("PasswordEntryForm", "用户名"), password};
}

Values Values::of(const PasswordEntry& entry, QString secret) {
    Values values;
    values.title = entry.title;
    values.website = entry.website;
    values.username = entry.username;
    values.secret = std::move(secret);
    // Missing notes become an empty string, and takeValues turns an empty string back into missing
    // notes, so an unchanged form does not add any.
    values.notes = entry.notes.value_or(QString());
    // An entry saved without a group carries "default" here. That differs from an unset groupId
    // under ==, although takeValues stores both the same way.
    values.groupId = entry.groupId;
    values.type = entry.type;
    values.syncEnabled = entry.syncEnabled;
    return values;
}

// Each field is tested on its own, so one call reports all problems together. An empty username
// gives "请输入邮箱地址" for an email item but "请输入卡号" for a bank card (untranslated texts).
Problems validate(const Values& values) {
    const Labels labels = labelsFor(values.type);
    const QString ask = QCoreApplication::translate("PasswordEntryForm", "请输入");
    Problems problems;
    if (values.title.isEmpty()) {
        problems.title = QCoreApplication::translate("PasswordEntryForm", "请输入标题");
    }
    // An empty address is a problem only where the type requires it: a website item gets "请输入网站",
    // an email item passes.
    if (labels.addressRequired && values.website.isEmpty()) {
        problems.website = ask + labels.address;
    }
    if (values.username.isEmpty()) {
        problems.username = ask + labels.username;
    }
    if (values.secret.isEmpty()) {
        problems.secret = ask + labels.secret;
    }
    return problems;
}

namespace {

EncryptedData seal(const QString& secret, const std::optional<SecureBytes>& key) {
    // Must precede the dereference below, since reading an empty optional is undefined behaviour.
    if (!key) {
        throw QmError(QCoreApplication::translate("PasswordEntryForm", "密码库已锁定"));
    }
    return EncryptionService::encrypt(secret, *key);
}

// Writes only what the form holds. The id, the timestamps and the sealed secret are left to the
// callers, which is why it can also run on a copy of an existing entry.
void takeValues(PasswordEntry& entry, const Values& values) {
    entry.title = values.title;
    entry.website = values.website;
    entry.username = values.username;
    entry.notes = values.notes.isEmpty() ? std::nullopt : std::optional<QString>(values.notes);
    // Only an unset group is replaced by the "default" id; a group id that is set but empty is
    // stored as it is.
    entry.groupId = values.groupId.value_or(QString::fromLatin1(groupRules::noGroupId));
    entry.type = values.type;
    entry.syncEnabled = values.syncEnabled;
}

}  // namespace

PasswordEntry buildNew(const Values& values, const std::optional<SecureBytes>& key) {
    PasswordEntry entry;
    entry.encryptedPassword = seal(values.secret, key);
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    takeValues(entry, values);
    // The clock is read twice, so the two times of a new entry may differ slightly and should not
    // be assumed equal.
    entry.createdAt = Timestamp::now();
    entry.updatedAt = Timestamp::now();
    return entry;
}

PasswordEntry buildEdited(const PasswordEntry& original, const Values& values,
                          const std::optional<SecureBytes>& key) {
    // Starting from a full copy carries over whatever Values has no field for; starting from an
    // empty entry would lose it.
    PasswordEntry entry = original;
    entry.encryptedPassword = seal(values.secret, key);
    takeValues(entry, values);
    entry.updatedAt = Timestamp::now();
    return entry;
}

}  // namespace qm::passwordEntryForm
