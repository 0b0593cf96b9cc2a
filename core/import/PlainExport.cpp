/*
 * Turns password items and authenticator entries held in memory into the bytes of one unencrypted
 * export, either a KeePassXC CSV or a Bitwarden JSON document. writePlainExport picks the writer
 * by format; both writers take the password items first, then the authenticator entries, and build
 * the whole text before returning it. They share the time text, the title choice for authenticator
 * entries and otpAuthUri, which carries an entry as a link. Nothing is encrypted or written to
 * disk here, so the caller receives secrets in clear text.
 */
#include "core/import/PlainExport.h"

#include <QCoreApplication>
#include <QHash>
#include <QUuid>
#include <nlohmann/json.hpp>

#include "common/QmError.h"
#include "core/totp/TotpEntryOtpAuth.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

// An absent time gives an empty text: an empty field in the CSV, and null in the JSON after
// textOrNull. The change to UTC comes first, so 10:00 at UTC+2 is written as 08:00:00Z, or
// 08:00:00.000Z with millis.
QString utcText(const std::optional<Timestamp>& time, bool millis) {
    if (!time) {
        return {};
    }
    return time->dateTime.toUTC().toString(millis ? Qt::ISODateWithMs : Qt::ISODate);
}

// Without an issuer the account serves as the title; if both are empty, so is the title.
QString authenticatorTitle(const TotpEntry& entry) {
    return entry.issuer.isEmpty() ? entry.account : entry.issuer;
}

// --- KeePassXC CSV ------------------------------------------------------

QString quoted(const QString& field) {
    // Inner quotes are doubled, so a"b becomes "a""b"; commas and line breaks may then stay in the
    // field as they are. The replacement works on a copy because replace changes its own string.
    return QLatin1Char('"') + QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString csvLine(const QStringList& fields) {
    QStringList parts;
    for (const QString& field : fields) {
        parts.append(quoted(field));
    }
    // An empty field still appears as "", so the number of columns does not depend on the content.
    return parts.join(QLatin1Char(',')) + QLatin1Char('\n');
}

// Each csvLine call below must give its ten values in the order of the header, as nothing ties a
// value to its column but its position. Custom fields, hidden fields and history have no column
// here.
QByteArray keepassxcCsv(const PlainExport& items) {
    // The root group is the database itself; KeePassXC names a new
    // database's root "Passwords", and its export starts every path with it.
    const QString root = QStringLiteral("Passwords");
    QString text = csvLine({"Group", "Title", "Username", "Password", "URL", "Notes", "TOTP", "Icon",
                            "Last Modified", "Created"});
    for (const ForeignPassword& item : items.passwords) {
        // "Social/Sub0" becomes "Passwords/Social/Sub0"; an item without a group gets "Passwords"
        // alone, with no trailing slash.
        const QString group = item.groupName.isEmpty() ? root : root + QLatin1Char('/') + item.groupName;
        text +=
            csvLine({group, item.title, item.username, item.secret, item.website, item.notes, QString(),
                     QStringLiteral("0"), utcText(item.updatedAt, false), utcText(item.createdAt, false)});
    }
    for (const TotpEntry& entry : items.totpEntries) {
        // Authenticator entries have no group and go into the root. The link stands in the seventh
        // column, TOTP, while password, address and notes stay empty.
        text += csvLine({root, authenticatorTitle(entry), entry.account, QString(), QString(), QString(),
                         otpAuthUri(entry), QStringLiteral("0"), utcText(entry.updatedAt, false),
                         utcText(entry.createdAt, false)});
    }
    return text.toUtf8();
}

// --- Bitwarden JSON -------------------------------------------------------

Json textOrNull(const QString& text) {
    // Both branches build a Json explicitly, since the conditional needs one common type for null
    // and text.
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

// A random id on each call: exporting the same items twice gives different ids, so an id links
// things only within one document.
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Builds the part that logins, cards and notes have in common. The type starts as 1, which the
// login callers leave as it is; callers that add a card or a note must overwrite it, and each
// caller adds the matching object itself.
Json bitwardenItem(const QString& folderId, const QString& name, const QString& notes,
                   const std::optional<Timestamp>& created, const std::optional<Timestamp>& updated) {
    Json item = Json::object();
    item["id"] = newId().toStdString();
    item["organizationId"] = nullptr;
    item["folderId"] = textOrNull(folderId);
    item["type"] = 1;
    item["reprompt"] = 0;
    item["name"] = name.toStdString();
    item["notes"] = textOrNull(notes);
    item["favorite"] = false;
    item["collectionIds"] = nullptr;
    item["revisionDate"] = textOrNull(utcText(updated, true));
    item["creationDate"] = textOrNull(utcText(created, true));
    return item;
}

Json login(const QString& website, const QString& username, const QString& password, const QString& totp) {
    // Without an address this stays an empty array rather than null.
    Json uris = Json::array();
    if (!website.isEmpty()) {
        // A braced list made up only of pairs that start with a text becomes a JSON object, so
        // this adds one object with two keys.
        uris.push_back({{"match", nullptr}, {"uri", website.toStdString()}});
    }
    return {{"uris", std::move(uris)},
            {"username", textOrNull(username)},
            {"password", textOrNull(password)},
            {"totp", textOrNull(totp)}};
}

QByteArray bitwardenJson(const PlainExport& items) {
    Json folders = Json::array();
    QHash<QString, QString> folderIds;
    // The folders need a pass of their own before the items, which refer to them by id. Each
    // distinct group name gets one folder: items in "Social", "Work" and "Social" give two. The
    // name is the whole group path.
    for (const ForeignPassword& item : items.passwords) {
        if (!item.groupName.isEmpty() && !folderIds.contains(item.groupName)) {
            const QString id = newId();
            folderIds.insert(item.groupName, id);
            folders.push_back({{"id", id.toStdString()}, {"name", item.groupName.toStdString()}});
        }
    }
    Json list = Json::array();
    for (const ForeignPassword& item : items.passwords) {
        // For an item without a group the lookup returns an empty string, which bitwardenItem
        // writes as a null folderId.
        Json out = bitwardenItem(folderIds.value(item.groupName), item.title, item.notes, item.createdAt,
                                 item.updatedAt);
        // The item type is tested first, so a bank card stays a card even when its number and code
        // are empty. The user name holds the card number and the secret holds the code.
        if (item.type == PasswordEntryType::bankCard) {
            out["type"] = 3;
            out["card"] = {
                {"cardholderName", nullptr}, {"brand", nullptr},   {"number", textOrNull(item.username)},
                {"expMonth", nullptr},       {"expYear", nullptr}, {"code", textOrNull(item.secret)}};
        } else if (item.secret.isEmpty() && item.username.isEmpty() && item.website.isEmpty()) {
            // Reached only when secret, user name and address are all empty; any one of them makes
            // the item a login. Notes are already set, and custom fields still follow below.
            out["type"] = 2;
            out["secureNote"] = {{"type", 0}};
        } else {
            // Password items carry no link of their own here; authenticator entries become
            // separate items further down.
            out["login"] = login(item.website, item.username, item.secret, QString());
        }
        // The "fields" key is left out altogether when both lists are empty.
        if (!item.fields.empty() || !item.hiddenFields.empty()) {
            Json fields = Json::array();
            // One loop serves both lists through pointers, which avoids copying them: shown fields
            // are written first with type 0, hidden ones after them with type 1.
            for (const auto& [fieldList, type] :
                 {std::pair{&item.fields, 0}, std::pair{&item.hiddenFields, 1}}) {
                for (const auto& [name, value] : *fieldList) {
                    fields.push_back({{"name", name.toStdString()},
                                      {"value", value.toStdString()},
                                      {"type", type},
                                      {"linkedId", nullptr}});
                }
            }
            out["fields"] = std::move(fields);
        }
        list.push_back(std::move(out));
    }
    for (const TotpEntry& entry : items.totpEntries) {
        Json out =
            bitwardenItem(QString(), authenticatorTitle(entry), QString(), entry.createdAt, entry.updatedAt);
        // The type stays at the 1 set by bitwardenItem, and the empty folder id became null.
        out["login"] = login(QString(), entry.account, QString(), otpAuthUri(entry));
        list.push_back(std::move(out));
    }
    Json document = {{"encrypted", false}, {"folders", std::move(folders)}, {"items", std::move(list)}};
    return QByteArray::fromStdString(document.dump(2));
}

}  // namespace

// Must name the same formats as the cases in writePlainExport; a new writer has to be added in
// both places.
bool canWritePlainExport(ForeignFormat format) {
    return format == ForeignFormat::keepassxcCsv || format == ForeignFormat::bitwardenJson;
}

QByteArray writePlainExport(const PlainExport& items, ForeignFormat format) {
    switch (format) {
        case ForeignFormat::keepassxcCsv:
            return keepassxcCsv(items);
        case ForeignFormat::bitwardenJson:
            return bitwardenJson(items);
        // Formats that can only be read, such as aegisJson, end here with their command-line name
        // in the message.
        default:
            throw QmError(QCoreApplication::translate("PlainExport", "不能导出为 ") +
                          foreignFormat::name(format));
    }
}

}  // namespace qm
