/*
 * Supplies the wording of an entry form for each entry type and checks typed fields against the
 * same table. The check builds the labels anew for its type and joins them into its messages, so
 * changing a label here also changes the error text. Neither function keeps anything between
 * calls; the result depends on the arguments alone.
 */
#include "state/PasswordFieldRules.h"

namespace qm {

PasswordFieldLabels passwordFieldLabels(PasswordEntryType type) {
    const QString password = QStringLiteral("密码");
    const QString optionalAddress = QStringLiteral("地址（可选）");
    PasswordFieldLabels labels;
    // There is no default case: a type without its own case would keep the initial labels, with
    // empty texts and an optional address. The empty braces in each row hold the place of
    // addressHint, which is filled after the switch.
    switch (type) {
        case PasswordEntryType::website:
            labels = {QStringLiteral("网站"), true, {}, QStringLiteral("用户名 / 邮箱"), password};
            break;
        case PasswordEntryType::application:
            labels = {QStringLiteral("应用地址（可选）"), false, {}, QStringLiteral("用户名"), password};
            break;
        case PasswordEntryType::wifi:
            labels = {QStringLiteral("SSID（可选）"),
                      false,
                      {},
                      QStringLiteral("WiFi名称"),
                      QStringLiteral("WiFi密码")};
            break;
        case PasswordEntryType::bankCard:
            labels = {optionalAddress, false, {}, QStringLiteral("卡号"), QStringLiteral("CVV/CVC")};
            break;
        case PasswordEntryType::email:
            labels = {optionalAddress, false, {}, QStringLiteral("邮箱地址"), password};
            break;
        case PasswordEntryType::database:
            labels = {QStringLiteral("数据库地址"), true, {}, QStringLiteral("数据库名"), password};
            break;
        case PasswordEntryType::server:
            labels = {QStringLiteral("服务器地址"), true, {}, QStringLiteral("用户名"), password};
            break;
        case PasswordEntryType::ssh:
            labels = {QStringLiteral("主机地址"),
                      false,
                      {},
                      QStringLiteral("SSH用户名"),
                      QStringLiteral("SSH密钥")};
            break;
        case PasswordEntryType::apiKey:
            labels = {QStringLiteral("API端点（可选）"),
                      false,
                      {},
                      QStringLiteral("API标识"),
                      QStringLiteral("API密钥")};
            break;
        case PasswordEntryType::certificate:
            // The sixth value sets secretMultiline. The other rows leave it out and so keep its
            // default, false.
            labels = {QStringLiteral("颁发者（可选）"),      false, {}, QStringLiteral("证书名称"),
                      QStringLiteral("证书内容（PEM格式）"), true};
            break;
        case PasswordEntryType::other:
            labels = {optionalAddress, false, {}, QStringLiteral("用户名"), password};
            break;
    }
    // Has to come after the switch, because each case assigns the whole struct and would clear a
    // hint set earlier.
    labels.addressHint = type == PasswordEntryType::website ? QStringLiteral("例如：https://www.google.com")
                                                            : QStringLiteral("根据需要填写");
    return labels;
}

PasswordFieldErrors validatePasswordFields(PasswordEntryType type, const QString& title,
                                           const QString& address, const QString& username,
                                           const QString& secret) {
    const PasswordFieldLabels labels = passwordFieldLabels(type);
    const QString ask = QStringLiteral("请输入");
    PasswordFieldErrors errors;
    // The checks are independent, so one call reports every empty field. A website with only a
    // title gets "请输入网站", "请输入用户名 / 邮箱" and "请输入密码" together.
    if (title.isEmpty()) {
        errors.title = QStringLiteral("请输入标题");
    }
    // An empty address passes unless the row for the type requires one, as website, database and
    // server do.
    if (labels.addressRequired && address.isEmpty()) {
        errors.address = ask + labels.address;
    }
    if (username.isEmpty()) {
        errors.username = ask + labels.username;
    }
    if (secret.isEmpty()) {
        errors.secret = ask + labels.secret;
    }
    return errors;
}

}  // namespace qm
