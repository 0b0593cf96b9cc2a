#pragma once

#include <QString>
#include <array>

namespace qm {

// Kinds of password items, in menu order.
enum class PasswordEntryType {
    website,
    application,
    wifi,
    bankCard,
    email,
    database,
    server,
    ssh,
    apiKey,
    certificate,
    other,
};

namespace passwordEntryType {

// Every value in declaration order.
const std::array<PasswordEntryType, 11>& all();
// Stored value: "website", "bank_card", "api_key", ...
QString value(PasswordEntryType type);
// Display name: "网站", "银行卡", ...
QString displayName(PasswordEntryType type);
// Name of the value in code: "bankCard".
QString name(PasswordEntryType type);
// "PasswordEntryType.bankCard"
QString toString(PasswordEntryType type);
// Icon identifier (a Material icon name: "language", "apps", "wifi", "credit_card",
// "email", "storage", "dns", "terminal", "key", "verified_user", "more_horiz").
QString iconName(PasswordEntryType type);
// The first type whose stored value equals the text exactly; `other` when none does.
PasswordEntryType fromValue(const QString& text);

}  // namespace passwordEntryType
}  // namespace qm
