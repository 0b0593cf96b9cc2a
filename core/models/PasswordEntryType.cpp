#include "core/models/PasswordEntryType.h"

namespace qm::passwordEntryType {

namespace {

struct Info {
    const char* value;
    const char* displayName;
    const char* name;
    const char* icon;
};

const Info& info(PasswordEntryType type) {
    static const Info table[] = {
        {"website", "网站", "website", "language"}, {"application", "应用", "application", "apps"},
        {"wifi", "WiFi", "wifi", "wifi"},           {"bank_card", "银行卡", "bankCard", "credit_card"},
        {"email", "邮箱", "email", "email"},        {"database", "数据库", "database", "storage"},
        {"server", "服务器", "server", "dns"},      {"ssh", "SSH", "ssh", "terminal"},
        {"api_key", "API", "apiKey", "key"},        {"certificate", "证书", "certificate", "verified_user"},
        {"other", "其他", "other", "more_horiz"},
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
    return QString::fromUtf8(info(type).displayName);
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
    return PasswordEntryType::other;
}

}  // namespace qm::passwordEntryType
