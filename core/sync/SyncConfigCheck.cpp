/*
 * Decides whether a sync configuration may be saved and whether the user should be warned about
 * it. checkSyncConfig tests the address, then the credentials, then the custom headers, and
 * returns at the first error, so error and warning are never both set. Only a configuration that
 * passes goes on to plainHttpWarning, which can also be called alone with the caller's own answer
 * on whether credentials are sent.
 */
#include "core/sync/SyncConfigCheck.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QUrl>

namespace qm {

namespace {

// A horizontal tab is legal inside a header value; nothing else below 0x20 is.
bool hasControlCharacter(const QString& text, bool tabAllowed = false) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Rejects 0x00 to 0x1f and 0x7f (DEL); a space, 0x20, passes.
        if ((u < 0x20 && !(tabAllowed && u == u'\t')) || u == 0x7f) {
            return true;
        }
    }
    return false;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // Parses address literals only and looks nothing up, so any host name other than localhost
    // gives a null address and counts as remote.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Looks only at the fields the chosen auth type uses: a leftover password does not count while
// bearer is selected.
bool sendsCredentials(const SyncConfig& config) {
    switch (config.authType) {
        case SyncAuthType::bearer:
            return config.token.has_value() && !config.token->isEmpty();
        case SyncAuthType::basic:
            return (config.username.has_value() && !config.username->isEmpty()) ||
                   (config.password.has_value() && !config.password->isEmpty());
        case SyncAuthType::custom:
            return config.customHeaders.has_value() && !config.customHeaders->isEmpty();
    }
    return false;
}

}  // namespace

std::optional<QString> plainHttpWarning(const QString& endpointUrl, bool credentials) {
    const QUrl url(endpointUrl.trimmed(), QUrl::StrictMode);
    // An address that is still incomplete or invalid gives no warning; reporting it as an error is
    // left to checkSyncConfig.
    if (!credentials || !url.isValid() || url.scheme().toLower() != QLatin1String("http")) {
        return std::nullopt;
    }
    if (isLoopbackHost(url.host())) {
        return std::nullopt;
    }
    return QCoreApplication::translate("SyncConfigCheck", "警告：凭据将以明文 HTTP 发送");
}

SyncConfigCheck checkSyncConfig(const SyncConfig& config) {
    SyncConfigCheck check;
    const QString text = config.endpointUrl.trimmed();
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (text.isEmpty() || hasControlCharacter(text) || !url.isValid() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty()) {
        check.error = QCoreApplication::translate("SyncConfigCheck",
                                                  "服务器地址必须是 http:// 或 https:// 开头的完整地址");
        return check;
    }
    const auto bad = [](const std::optional<QString>& value) {
        return value.has_value() && hasControlCharacter(*value);
    };
    // All three are tested whatever the auth type, so a field not in use now can still block
    // saving.
    if (bad(config.token) || bad(config.username) || bad(config.password)) {
        check.error = QCoreApplication::translate("SyncConfigCheck", "认证信息不能包含控制字符（如换行）");
        return check;
    }
    if (config.customHeaders.has_value()) {
        for (const auto& [name, value] : *config.customHeaders) {
            // A colon ends the name in a header line, so it may not be part of one. Tabs are
            // accepted in the value but not in the name.
            if (name.trimmed().isEmpty() || hasControlCharacter(name) || name.contains(QLatin1Char(':')) ||
                hasControlCharacter(value, true)) {
                check.error = QCoreApplication::translate(
                    "SyncConfigCheck", "请求头名称和值不能包含控制字符（如换行），名称不能为空或包含冒号");
                return check;
            }
        }
    }
    check.warning = plainHttpWarning(text, sendsCredentials(config));
    return check;
}

}  // namespace qm
