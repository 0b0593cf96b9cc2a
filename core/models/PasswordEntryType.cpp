/*
 * Maps each password item type to its stored value, translated label, code name and icon through
 * one table indexed by the enum's position. The forward lookups each read one column of the row
 * that info returns, while fromValue goes the other way by walking all() and comparing stored
 * values. The enum, the table and all() must therefore list the same types in step.
 */
#include "core/models/PasswordEntryType.h"

#include <QCoreApplication>

namespace qm::passwordEntryType {

namespace {

struct Info {
    const char* value;
    const char* displayName;
    const char* name;
    const char* icon;
};

// Row n belongs to the enumerator with value n: bankCard is 3 and picks the fourth row. An
// enumerator inserted without a row at the same position shifts every later type onto the wrong
// row, and the index is not range-checked.
const Info& info(PasswordEntryType type) {
    static const Info table[] = {
        {"website", QT_TRANSLATE_NOOP("PasswordEntryType", "网站"), "website", "language"},
        {"application", QT_TRANSLATE_NOOP("PasswordEntryType", "应用"), "application", "apps"},
        {"wifi", QT_TRANSLATE_NOOP("PasswordEntryType", "WiFi"), "wifi", "wifi"},
        {"bank_card", QT_TRANSLATE_NOOP("PasswordEntryType", "银行卡"), "bankCard", "credit_card"},
        {"email", QT_TRANSLATE_NOOP("PasswordEntryType", "邮箱"), "email", "email"},
        {"database", QT_TRANSLATE_NOOP("PasswordEntryType", "数据库"), "database", "storage"},
        {"server", QT_TRANSLATE_NOOP("PasswordEntryType", "服务器"), "server", "dns"},
        {"ssh", QT_TRANSLATE_NOOP("PasswordEntryType", "SSH"), "ssh", "terminal"},
        {"api_key", QT_TRANSLATE_NOOP("PasswordEntryType", "API"), "apiKey", "key"},
        {"certificate", QT_TRANSLATE_NOOP("PasswordEntryType", "证书"), "certificate", "verified_user"},
        {"other", QT_TRANSLATE_NOOP("PasswordEntryType", "其他"), "other", "more_horiz"},
    };
    return table[static_cast<int>(type)];
}

}  // namespace

const std::array<PasswordEntryType, 11>& all() {
    static const std::array<PasswordEntryType, 11> values = {
        PasswordEntryType::website,     PasswordEntryType::application, PasswordEntryType::wifi,
        PasswordEntryType::bankCard,    PasswordEntryType::email,       PasswordEntryType::database,
        PasswordEntryType::server,      PasswordEntryType::ssh,         PasswordEntryType::apiKey,
        PasswordEntryType::certificate, PasswordEntryType::other,
    };
    return values;
}

QString value(PasswordEntryType type) {
    return QString::fromUtf8(info(type).value);
}
QString displayName(PasswordEntryType type) {
    // The table holds only marked source text; the lookup happens on each call, under the same
    // context name as the marks.
    return QCoreApplication::translate("PasswordEntryType", info(type).displayName);
}
QString name(PasswordEntryType type) {
    return QString::fromUtf8(info(type).name);
}
QString toString(PasswordEntryType type) {
    return QStringLiteral("PasswordEntryType.") + name(type);
}
QString iconName(PasswordEntryType type) {
    return QString::fromUtf8(info(type).icon);
}

PasswordEntryType fromValue(const QString& text) {
    for (PasswordEntryType type : all()) {
        if (value(type) == text) {
            return type;
        }
    }
    // Only exact matches count: "bank_card" is found above, but "bankCard" and "Website" end up
    // here.
    return PasswordEntryType::other;
}

}  // namespace qm::passwordEntryType
