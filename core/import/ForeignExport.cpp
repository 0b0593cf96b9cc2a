/*
 * Reads password and authenticator exports of other programs into one ForeignExport.
 * readForeignExport() peeks at the beginning and settles the format from it or, for JSON, from the
 * whole text; then it streams rows through CsvExportReader or hands the whole text to
 * readWholeFormat(). The readers append to the result's lists of passwords, authenticators,
 * unsupported items and failures, so one bad item does not stop the others. A wrong header, an
 * encrypted export or a missing item list throws instead. CSV and JSON readers share the helpers
 * for links, groups, times and extra fields.
 */
#include "core/import/ForeignExport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QUrl>
#include <QUrlQuery>

#include "common/QmError.h"
#include "core/import/CsvReader.h"
#include "core/json/JsonText.h"
#include "core/totp/OtpMigrationLink.h"
#include "core/totp/TotpEntryOtpAuth.h"

namespace qm {

using Json = nlohmann::ordered_json;

namespace foreignFormat {

const std::vector<ForeignFormat>& all() {
    // fromName() searches this list, so a format left out of it cannot be chosen by name even if
    // name() knows it.
    static const std::vector<ForeignFormat> formats = {
        ForeignFormat::browserCsv,   ForeignFormat::keepassxcCsv, ForeignFormat::bitwardenJson,
        ForeignFormat::bitwardenCsv, ForeignFormat::aegisJson,    ForeignFormat::twoFasJson,
        ForeignFormat::otpauthList,
    };
    return formats;
}

QString name(ForeignFormat format) {
    // These texts are identifiers and are not translated: fromName() compares them exactly,
    // including letter case. Changing one breaks callers that pass the old text.
    switch (format) {
        case ForeignFormat::browserCsv:
            return QStringLiteral("browser-csv");
        case ForeignFormat::keepassxcCsv:
            return QStringLiteral("keepassxc-csv");
        case ForeignFormat::bitwardenJson:
            return QStringLiteral("bitwarden-json");
        case ForeignFormat::bitwardenCsv:
            return QStringLiteral("bitwarden-csv");
        case ForeignFormat::aegisJson:
            return QStringLiteral("aegis-json");
        case ForeignFormat::twoFasJson:
            return QStringLiteral("2fas-json");
        case ForeignFormat::otpauthList:
            return QStringLiteral("otpauth-list");
    }
    return {};
}

QString displayName(ForeignFormat format) {
    switch (format) {
        case ForeignFormat::browserCsv:
            return QCoreApplication::translate("ForeignExport", "浏览器 CSV（Chrome、Edge、Firefox）");
        case ForeignFormat::keepassxcCsv:
            return QStringLiteral("KeePassXC / KeePassX CSV");
        case ForeignFormat::bitwardenJson:
            return QCoreApplication::translate("ForeignExport", "Bitwarden JSON（未加密）");
        case ForeignFormat::bitwardenCsv:
            return QCoreApplication::translate("ForeignExport", "Bitwarden CSV（个人或组织）");
        case ForeignFormat::aegisJson:
            return QCoreApplication::translate("ForeignExport", "Aegis JSON（未加密）");
        case ForeignFormat::twoFasJson:
            return QCoreApplication::translate("ForeignExport", "2FAS JSON（未加密）");
        case ForeignFormat::otpauthList:
            return QCoreApplication::translate("ForeignExport", "otpauth 链接列表（每行一个）");
    }
    return {};
}

std::optional<ForeignFormat> fromName(const QString& text) {
    for (const ForeignFormat format : all()) {
        if (name(format) == text) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace foreignFormat

namespace {

// headerIs() compares column by column, so the order of names in these lists matters as much as
// the names themselves. Letter case does not.
const QStringList kChromeHeader = {"name", "url", "username", "password", "note"};
const QStringList kChromeOldHeader = {"name", "url", "username", "password"};
const QStringList kFirefoxHeader = {"url",         "username",         "password",
                                    "httpRealm",   "formActionOrigin", "guid",
                                    "timeCreated", "timeLastUsed",     "timePasswordChanged"};
const QStringList kKeePassXcHeader = {"Group", "Title", "Username", "Password",      "URL",
                                      "Notes", "TOTP",  "Icon",     "Last Modified", "Created"};
// KeePassX and KeePassXC up to 2.5 wrote the first six columns only.
const QStringList kKeePassXOldHeader = {"Group", "Title", "Username", "Password", "URL", "Notes"};
// An organisation's vault: collections instead of folders, no favourites.
const QStringList kBitwardenOrgHeader = {"collections",    "type",      "name",      "notes",
                                         "fields",         "reprompt",  "login_uri", "login_username",
                                         "login_password", "login_totp"};
const QStringList kBitwardenHeader = {"folder",         "favorite",       "type",      "name",
                                      "notes",          "fields",         "reprompt",  "login_uri",
                                      "login_username", "login_password", "login_totp"};

// The list is taken by value, so removing a column here leaves the shared header constant as it
// was.
QStringList without(QStringList list, const QString& name) {
    list.removeAll(name);
    return list;
}

bool headerIs(const QStringList& row, const QStringList& header) {
    // An extra or missing column refuses the header, and equal sizes keep header[i] within range
    // in the loop below.
    if (row.size() != header.size()) {
        return false;
    }
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (row[i].trimmed().compare(header[i], Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

std::optional<ForeignFormat> csvFormat(const QStringList& header) {
    // A row has to equal a whole header to match, and no two of these headers are equal, so the
    // order of the tests does not change the answer.
    if (headerIs(header, kChromeHeader) || headerIs(header, kChromeOldHeader) ||
        headerIs(header, kFirefoxHeader)) {
        return ForeignFormat::browserCsv;
    }
    if (headerIs(header, kKeePassXcHeader) || headerIs(header, kKeePassXOldHeader)) {
        return ForeignFormat::keepassxcCsv;
    }
    // The reprompt column is optional in both Bitwarden forms: a personal export has 11 or 10
    // columns, an organisation's 10 or 9.
    if (headerIs(header, kBitwardenHeader) || headerIs(header, without(kBitwardenHeader, "reprompt")) ||
        headerIs(header, kBitwardenOrgHeader) || headerIs(header, without(kBitwardenOrgHeader, "reprompt"))) {
        return ForeignFormat::bitwardenCsv;
    }
    return std::nullopt;
}

// The first line that is neither empty nor a "#" comment.
QString firstLine(const QByteArray& bytes) {
    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF")) {
        text = text.sliced(3);
    }
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        const QString trimmed = QString::fromUtf8(end < 0 ? text : text.first(end)).trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) {
            return trimmed;
        }
        // A last line without a line end leaves an empty view, which ends the loop; a text of
        // blank lines and comments alone gives an empty string.
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    }
    return {};
}

bool isLink(const QString& line) {
    return line.startsWith(QLatin1String("otpauth://"), Qt::CaseInsensitive) ||
           line.startsWith(QLatin1String("otpauth-migration://"), Qt::CaseInsensitive);
}

std::optional<ForeignFormat> jsonFormat(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    // The value of "encrypted" is not looked at. An encrypted export is recognised as well, so
    // that readBitwardenJson() can refuse it with a message that says why.
    if (json.contains("encrypted") && json["encrypted"].is_boolean() && json.contains("items")) {
        return ForeignFormat::bitwardenJson;
    }
    if (json.contains("encrypted") && json["encrypted"].is_boolean() &&
        (json.contains("data") || json.contains("encKeyValidation_DO_NOT_EDIT"))) {
        return ForeignFormat::bitwardenJson;
    }
    // Exports written by other tools (KeePassXC's own tests among them) leave
    // out "encrypted"; the item list is Bitwarden's own shape.
    if (json.contains("items") && json["items"].is_array() && !json.contains("db") &&
        !json.contains("services")) {
        return ForeignFormat::bitwardenJson;
    }
    if (json.contains("header") && json.contains("db")) {
        return ForeignFormat::aegisJson;
    }
    // "servicesEncrypted" is enough for the same reason: readTwoFasJson() then reports an
    // encrypted export instead of an unknown file.
    if (json.contains("services") || json.contains("servicesEncrypted")) {
        return ForeignFormat::twoFasJson;
    }
    return std::nullopt;
}

// --- JSON member access that never raises on a wrong type ---------------

QString text(const Json& object, const char* key) {
    // A missing member, a null and a value of another type all read as empty text. Where a wrong
    // type must be told from a missing value, the readers call typeProblem() first.
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return {};
    }
    return QString::fromStdString(it->get<std::string>());
}

const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    // A JSON null counts as absent. The pointer leads into object itself, so it must not be used
    // after that document is changed or destroyed.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Only a JSON integer: a text such as "6&period=1" is never read as a number
// (typeProblem refuses the item first).
std::optional<qint64> integer(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value && value->is_number_integer()) {
        return value->get<qint64>();
    }
    return std::nullopt;
}

// Why an item's members cannot be read as they are, or none: the first of
// the text members or integer members given that is present with another
// type. A wrong type is refused with the item, never coerced.
std::optional<QString> typeProblem(const Json& object, std::initializer_list<const char*> texts,
                                   std::initializer_list<const char*> integers = {}) {
    // Absent and null members pass, since member() gives a null pointer for both; a member that
    // must exist needs its own test. Texts are looked at before integers, and the first mismatch
    // is the one named.
    for (const char* key : texts) {
        const Json* value = member(object, key);
        if (value && !value->is_string()) {
            return QCoreApplication::translate("ForeignExport", "%1 应为文本").arg(QLatin1String(key));
        }
    }
    for (const char* key : integers) {
        const Json* value = member(object, key);
        if (value && !value->is_number_integer()) {
            return QCoreApplication::translate("ForeignExport", "%1 应为整数").arg(QLatin1String(key));
        }
    }
    return std::nullopt;
}

// The same for a nested object: it must be an object when present.
std::optional<QString> nestedTypeProblem(const Json& object, const char* key,
                                         std::initializer_list<const char*> texts,
                                         std::initializer_list<const char*> integers = {}) {
    // An absent object is no problem here. readAegisJson() therefore tests for a missing "info"
    // itself before it comes to this check.
    const Json* nested = member(object, key);
    if (!nested) {
        return std::nullopt;
    }
    if (!nested->is_object()) {
        return QCoreApplication::translate("ForeignExport", "%1 应为对象").arg(QLatin1String(key));
    }
    return typeProblem(*nested, texts, integers);
}

// The first of the problems found, or none.
std::optional<QString> firstProblem(std::initializer_list<std::optional<QString>> problems) {
    // The checks in the list have all run before this call, so each of them has to cope with input
    // that another one refuses. Their order only decides which problem is reported.
    for (const auto& problem : problems) {
        if (problem) {
            return problem;
        }
    }
    return std::nullopt;
}

std::optional<QString> bitwardenItemProblem(const Json& source) {
    if (!source.is_object()) {
        return QCoreApplication::translate("ForeignExport", "不是对象");
    }
    if (source.empty()) {
        return QCoreApplication::translate("ForeignExport", "空条目");
    }
    // Tested apart because typeProblem() accepts an absent member. "type": null counts as missing
    // too.
    if (!member(source, "type")) {
        return QCoreApplication::translate("ForeignExport", "缺少 type");
    }
    std::optional<QString> uris;
    // A login that is not an object is skipped here and reported by nestedTypeProblem() below.
    if (const Json* login = member(source, "login"); login && login->is_object()) {
        if (const Json* list = member(*login, "uris"); list && !list->is_array()) {
            uris = QCoreApplication::translate("ForeignExport", "uris 应为列表");
        } else if (list) {
            for (const Json& uri : *list) {
                // Once set, a problem is kept, so the first bad address is the one reported.
                uris =
                    uris ? uris
                         : (uri.is_object() ? typeProblem(uri, {"uri"})
                                            : QCoreApplication::translate("ForeignExport", "uris 应为对象"));
            }
        }
    }
    return firstProblem(
        {typeProblem(source, {"name", "notes", "folderId"}, {"type"}),
         nestedTypeProblem(source, "login", {"username", "password", "totp"}), uris,
         nestedTypeProblem(source, "card", {"cardholderName", "number", "code", "expMonth", "expYear"}),
         nestedTypeProblem(source, "sshKey", {"privateKey", "publicKey", "keyFingerprint"})});
}

// --- authenticator entries ------------------------------------------------

QString percent(const QString& text) {
    // Encoding keeps a value inside its own parameter: a secret "AB&digits=8" becomes
    // "AB%26digits%3D8" and cannot add a digits parameter to the link.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Goes through the link parser so imported entries obey the same rules as
// a scanned link. A failure names the account, never the secret.
std::optional<TotpEntry> totpFromParts(const QString& secret, const QString& issuer, const QString& account,
                                       std::optional<qint64> digits, std::optional<qint64> period,
                                       const QString& algorithm) {
    QString link = QStringLiteral("otpauth://totp/");
    // Issuer and account are encoded as one label, so the colon between them becomes %3A. Without
    // an issuer the label is the account alone.
    link += percent(issuer.isEmpty() ? account : issuer + QLatin1Char(':') + account);
    link += QStringLiteral("?secret=") + percent(secret);
    if (!issuer.isEmpty()) {
        link += QStringLiteral("&issuer=") + percent(issuer);
    }
    // Left out of the link when the export gives no value, so that the link parser decides what a
    // missing parameter means. The period and the algorithm below are treated alike.
    if (digits) {
        link += QStringLiteral("&digits=") + QString::number(*digits);
    }
    if (period) {
        link += QStringLiteral("&period=") + QString::number(*period);
    }
    if (!algorithm.isEmpty()) {
        link += QStringLiteral("&algorithm=") + percent(algorithm);
    }
    auto entry = parseOtpAuthUri(link);
    if (entry) {
        // Taken from the arguments and not from the parsed label, where a colon inside an issuer
        // or account name would be ambiguous.
        entry->issuer = issuer;
        entry->account = account;
        entry->name = account;
    }
    return entry;
}

// An otpauth link, or a bare Base32 secret (as password managers store it).
std::optional<TotpEntry> totpFromField(const QString& field, const QString& issuer, const QString& account) {
    const QString value = field.trimmed();
    if (value.startsWith(QLatin1String("otpauth://"), Qt::CaseInsensitive)) {
        auto entry = parseOtpAuthUri(value);
        if (entry) {
            // What the link says wins; the item's own title and user name only fill the parts it
            // leaves empty. The name is replaced together with the account, so the two stay in
            // step.
            if (entry->issuer.isEmpty()) {
                entry->issuer = issuer;
            }
            if (entry->account.isEmpty()) {
                entry->account = account;
                entry->name = account;
            }
        }
        return entry;
    }
    // A text that is not an otpauth link is tried as a bare secret. If the parser refuses it, the
    // caller gets nothing and reports the failure.
    return totpFromParts(value, issuer, account, std::nullopt, std::nullopt, QString());
}

QString itemLabel(const QString& title, qsizetype index) {
    // index counts from 0 and people count from 1, so an untitled first item is shown as number 1.
    return title.isEmpty() ? QCoreApplication::translate("ForeignExport", "第 %1 项").arg(index + 1)
                           : QStringLiteral("“%1”").arg(title);
}

// Only marked for translation here. The text is translated at each use, when the application's
// translator can be in place, which is not yet so while constants are set up.
const char* const kHotpReason = QT_TRANSLATE_NOOP("ForeignExport", "计数器验证器（HOTP）不支持");
// Steam Guard codes are five letters from their own alphabet: stored as an
// ordinary authenticator the entry would show wrong codes.
const char* const kSteamReason = QT_TRANSLATE_NOOP(
    "ForeignExport", "Steam 令牌不支持（其验证码为 5 位字母，按普通验证器保存会显示错误的验证码）");

void addUnsupported(ForeignExport& result, const QString& label, const QString& reason) {
    result.unsupported.append(label + QCoreApplication::translate("ForeignExport", "：") + reason);
}

bool isHotpLink(const QString& value) {
    return value.startsWith(QLatin1String("otpauth://hotp"), Qt::CaseInsensitive);
}

// Steam Guard as the apps write it: "steam://SECRET" (Bitwarden), a link
// with "encoder=steam" (KeePassXC) or of the host "steam".
bool isSteamLink(const QString& value) {
    if (value.startsWith(QLatin1String("steam://"), Qt::CaseInsensitive) ||
        value.startsWith(QLatin1String("otpauth://steam"), Qt::CaseInsensitive)) {
        return true;
    }
    if (!value.startsWith(QLatin1String("otpauth://"), Qt::CaseInsensitive)) {
        return false;
    }
    // The encoder is looked up as a query parameter, not searched for in the text, so an account
    // that merely contains "encoder=steam" in its encoded label is not taken for Steam.
    const QUrlQuery query(QUrl(value).query());
    return query.queryItemValue(QStringLiteral("encoder"))
               .compare(QLatin1String("steam"), Qt::CaseInsensitive) == 0;
}

// The reason a link cannot be kept as an authenticator, or none.
std::optional<QString> unsupportedLink(const QString& value) {
    if (isHotpLink(value)) {
        return QCoreApplication::translate("ForeignExport", kHotpReason);
    }
    if (isSteamLink(value)) {
        return QCoreApplication::translate("ForeignExport", kSteamReason);
    }
    return std::nullopt;
}

// The authenticator of a password item; the item itself is kept either way.
void addTotp(ForeignExport& result, const QString& field, const QString& issuer, const QString& account,
             const QString& label) {
    const QString value = field.trimmed();
    if (value.isEmpty()) {
        return;
    }
    // Asked before parsing, so a HOTP or Steam value is listed as unsupported with its reason and
    // not as an invalid secret.
    if (const auto reason = unsupportedLink(value)) {
        addUnsupported(result, label + QCoreApplication::translate("ForeignExport", "的验证器"), *reason);
        return;
    }
    if (auto entry = totpFromField(field, issuer, account)) {
        result.totpEntries.push_back(std::move(*entry));
    } else {
        result.failures.append(label + QCoreApplication::translate("ForeignExport", "：验证器密钥无效"));
    }
}

// An entry that holds nothing but an authenticator (no secret, address or
// notes) is that authenticator alone, not also an empty password item.
bool onlyAuthenticator(const ForeignPassword& item, const QString& totp) {
    // A title or user name does not count as content of its own, because both readers that ask
    // this have already passed them to addTotp() as issuer and account.
    return !totp.trimmed().isEmpty() && item.secret.isEmpty() && item.website.isEmpty() &&
           item.notes.isEmpty();
}

// The reason for an authenticator kind other than TOTP ("hotp", "steam", ...).
QString kindReason(const QString& kind) {
    if (kind.compare(QLatin1String("hotp"), Qt::CaseInsensitive) == 0) {
        return QCoreApplication::translate("ForeignExport", kHotpReason);
    }
    if (kind.compare(QLatin1String("steam"), Qt::CaseInsensitive) == 0) {
        return QCoreApplication::translate("ForeignExport", kSteamReason);
    }
    return QCoreApplication::translate("ForeignExport", "验证器类型“%1”不支持").arg(kind);
}

std::optional<Timestamp> localTime(const QDateTime& time) {
    if (!time.isValid()) {
        return std::nullopt;
    }
    Timestamp stamp;
    stamp.dateTime = time.toLocalTime();
    return stamp;
}

std::optional<Timestamp> timeFromText(const QString& text) {
    const auto parsed = parseTimeText(text.trimmed());
    if (!parsed) {
        return std::nullopt;
    }
    Timestamp stamp = *parsed;
    stamp.dateTime = stamp.dateTime.toLocalTime();
    return stamp;
}

std::optional<Timestamp> timeFromMillis(const QString& text) {
    bool ok = false;
    const qint64 millis = text.trimmed().toLongLong(&ok);
    // Text that is not a number, an empty field, zero and negative values all mean that no time is
    // known.
    if (!ok || millis <= 0) {
        return std::nullopt;
    }
    return localTime(QDateTime::fromMSecsSinceEpoch(millis));
}

QString hostOf(const QString& address) {
    const QUrl url(address.trimmed());
    // QUrl finds no host in an address without a scheme, so the trimmed text itself is used. An
    // empty address gives an empty result.
    return url.host().isEmpty() ? address.trimmed() : url.host();
}

// A folder path as the group's name, so "Social/Sub0" and "Finance/Sub0"
// stay two groups.
QString groupPath(const QStringList& parts) {
    QStringList kept;
    // Blank parts are dropped and the others trimmed, so "Social / /Sub0" and "Social/Sub0" name
    // the same group. A path of blank parts alone means no group.
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty()) {
            kept.append(part.trimmed());
        }
    }
    return kept.join(QLatin1Char('/'));
}

QString groupPath(const QString& path) {
    return groupPath(path.split(QLatin1Char('/')));
}

void joinLine(QString& notes, const QString& line) {
    // An empty line adds nothing, which lets callers pass an empty string for a missing value. The
    // line break is put between lines only, never before the first.
    if (line.isEmpty()) {
        return;
    }
    if (!notes.isEmpty()) {
        notes += QLatin1Char('\n');
    }
    notes += line;
}

// --- CSV formats ------------------------------------------------------------

// Maps each row to a name→field table by the header; short rows (a missing
// optional column) read as empty fields.
QHash<QString, QString> fieldsOf(const QStringList& header, const QStringList& row) {
    QHash<QString, QString> fields;
    for (qsizetype i = 0; i < header.size(); ++i) {
        // Keys are lower case, so the readers must look up "timecreated", not "timeCreated".
        // Values beyond the last header column are dropped.
        fields.insert(header[i].trimmed().toLower(), i < row.size() ? row[i] : QString());
    }
    return fields;
}

// One data row of a CSV export, numbered from 0, with the file's header.
struct CsvRow {
    const QStringList& header;
    // Refers to a table local to CsvExportReader::_onRow(), so a CsvRow must not be kept after the
    // row has been read.
    const QHash<QString, QString>& f;
    qsizetype index;
};

void readBrowserRow(const CsvRow& row, ForeignExport& result) {
    const auto& f = row.f;
    // browserCsv stands for three headers, so the row's own header has to tell Firefox from the
    // others.
    const bool firefox = headerIs(row.header, kFirefoxHeader);
    // Firefox's own record of its sync account, not a login.
    if (firefox && f.value("url").startsWith(QLatin1String("chrome://FirefoxAccounts"))) {
        return;
    }
    ForeignPassword item;
    item.website = f.value("url");
    // Firefox exports no name column, so the host serves as title. The test below does the same
    // for other browsers when the name is empty.
    item.title = firefox ? hostOf(item.website) : f.value("name");
    if (item.title.isEmpty()) {
        item.title = hostOf(item.website);
    }
    item.username = f.value("username");
    item.secret = f.value("password");
    // Firefox and the older Chrome header have no such column; value() then gives an empty string,
    // so no separate case is needed.
    item.notes = f.value("note");
    if (firefox) {
        item.createdAt = timeFromMillis(f.value("timecreated"));
        item.updatedAt = timeFromMillis(f.value("timepasswordchanged"));
    }
    result.passwords.push_back(std::move(item));
}

void readKeePassXcRow(const CsvRow& row, ForeignExport& result) {
    const auto& f = row.f;
    ForeignPassword item;
    // The export names every group by its path from the root group,
    // which is the database itself and no group here.
    QStringList path = f.value("group").split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // For "Root/Finance/Sub0" the group becomes "Finance/Sub0". An entry directly in the root
    // leaves an empty path and gets no group.
    if (!path.isEmpty()) {
        path.removeFirst();
    }
    // Deleted entries wait in the recycle bin; they are not live items.
    if (!path.isEmpty() && path.front() == QLatin1String("Recycle Bin")) {
        return;
    }
    item.groupName = groupPath(path);
    item.title = f.value("title");
    item.username = f.value("username");
    item.secret = f.value("password");
    item.website = f.value("url");
    item.notes = f.value("notes");
    item.updatedAt = timeFromText(f.value("last modified"));
    item.createdAt = timeFromText(f.value("created"));
    // Has to come before the item is moved into the result, as it still reads the title and user
    // name.
    addTotp(result, f.value("totp"), item.title, item.username, itemLabel(item.title, row.index));
    if (!onlyAuthenticator(item, f.value("totp"))) {
        result.passwords.push_back(std::move(item));
    }
}

// A name no other custom field of the item has: the fields are stored as
// one map, where a second "PIN" would replace the first.
QString freeFieldName(const ForeignPassword& item, QString wanted) {
    if (wanted.trimmed().isEmpty()) {
        wanted = QCoreApplication::translate("ForeignExport", "字段");
    }
    const auto taken = [&item](const QString& name) {
        // Both lists are searched, so a hidden field cannot take the name of a visible one, nor
        // the other way round.
        for (const auto* fields : {&item.fields, &item.hiddenFields}) {
            for (const auto& field : *fields) {
                if (field.first == name) {
                    return true;
                }
            }
        }
        return false;
    };
    QString name = wanted;
    // Counts up until a name is free: the third "PIN" finds "PIN" and "PIN (2)" taken and becomes
    // "PIN (3)".
    for (int n = 2; taken(name); ++n) {
        name = QStringLiteral("%1 (%2)").arg(wanted).arg(n);
    }
    return name;
}

// Keeps a named value of the item; secret ones are sealed when stored.
void keepField(ForeignPassword& item, const QString& name, const QString& value, bool secret) {
    const QString free = freeFieldName(item, name);
    (secret ? item.hiddenFields : item.fields).emplace_back(free, value);
}

// Every address after the first, as "网址 2", "网址 3", …
void keepFurtherAddresses(ForeignPassword& item, const QStringList& addresses) {
    // Starts at 1 because the first address is the item's website. The number follows the position
    // in the list, so an empty second address is skipped and the third is still number 3.
    for (qsizetype i = 1; i < addresses.size(); ++i) {
        if (!addresses[i].isEmpty()) {
            keepField(item, QCoreApplication::translate("ForeignExport", "网址 %1").arg(i + 1), addresses[i],
                      false);
        }
    }
}

void readBitwardenRow(const CsvRow& row, ForeignExport& result) {
    const auto& f = row.f;
    const QString type = f.value("type").trimmed();
    ForeignPassword item;
    item.title = f.value("name");
    item.notes = f.value("notes");
    item.groupName = groupPath(f.value("folder"));
    // fieldsOf() inserts a key for each header column, so this tells an organisation's file by its
    // header, even when the row's own value is empty.
    if (f.contains(QStringLiteral("collections"))) {
        // An item may sit in several collections: the first is its group.
        QStringList collections = f.value("collections").split(QLatin1Char(','), Qt::SkipEmptyParts);
        // takeFirst() also removes the group from the list, so what remains goes to the notes:
        // "A,B,C" gives group A and a note naming B and C.
        item.groupName = collections.isEmpty() ? QString() : groupPath(collections.takeFirst());
        if (!collections.isEmpty()) {
            joinLine(item.notes, QCoreApplication::translate("ForeignExport", "其他集合：") +
                                     collections.join(QLatin1Char(',')));
        }
    }
    // The CSV cannot tell hidden custom fields from others ("name: value"
    // lines): all are kept sealed, so a PIN never sits on disk in clear.
    for (const QString& line : f.value("fields").split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Split at the first ": " only, so "Hint: a: b" has the name "Hint" and the value "a: b".
        // A line without a separator gets an empty name, which freeFieldName() replaces with a
        // general one.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        keepField(item, colon < 0 ? QString() : line.left(colon), colon < 0 ? line : line.mid(colon + 2),
                  true);
    }
    if (type == QLatin1String("login")) {
        // Empty parts are kept on purpose: split() then returns at least one element, so first()
        // below is valid even when the row has no address.
        QStringList addresses = f.value("login_uri").split(QLatin1Char(','));
        for (QString& address : addresses) {
            address = address.trimmed();
        }
        item.website = addresses.first();
        keepFurtherAddresses(item, addresses);
        item.username = f.value("login_username");
        item.secret = f.value("login_password");
        addTotp(result, f.value("login_totp"), item.title, item.username, itemLabel(item.title, row.index));
    } else if (type == QLatin1String("note")) {
        item.type = PasswordEntryType::other;
    } else {
        // An unsupported type is listed with its reason, and the half-filled item is dropped by
        // returning before it is stored.
        addUnsupported(result, itemLabel(item.title, row.index),
                       QCoreApplication::translate("ForeignExport", "类型“%1”不支持").arg(type));
        return;
    }
    result.passwords.push_back(std::move(item));
}

// Reads a CSV export row by row as its pieces arrive: only the current
// piece's rows are held, never the whole file's.
class CsvExportReader {
public:
    // The stream calls back into this object, and result is written to directly, so result must
    // outlive the reader. The handler first runs in feed() or finish(), when the members declared
    // after _stream are ready.
    CsvExportReader(ForeignFormat format, ForeignExport& result)
        : _format(format), _result(result), _stream([this](QStringList& row) { _onRow(row); }) {}

    void feed(QByteArrayView bytes) { _stream.feed(bytes); }

    void finish() {
        _stream.finish();
        // Tested after the stream has finished, because a file of one line without a line end
        // delivers its header only then. A file without any row is refused here.
        if (_header.isEmpty()) {
            _refuseHeader();
        }
    }

private:
    void _onRow(const QStringList& row) {
        if (_header.isEmpty()) {
            // Needed even after detection, since a format chosen by the caller comes here without
            // its header having been looked at.
            if (csvFormat(row) != _format) {
                _refuseHeader();
            }
            _header = row;
            return;
        }
        const auto fields = fieldsOf(_header, row);
        // The index rises for each data row, also for those a reader skips, so the number in a
        // label is the row's position in the file and not in the result.
        const CsvRow current{_header, fields, _index++};
        switch (_format) {
            case ForeignFormat::browserCsv:
                readBrowserRow(current, _result);
                break;
            case ForeignFormat::keepassxcCsv:
                readKeePassXcRow(current, _result);
                break;
            // Stands for bitwardenCsv, the only other format that isCsvFormat() lets through to
            // this class.
            default:
                readBitwardenRow(current, _result);
                break;
        }
    }

    [[noreturn]] void _refuseHeader() const {
        throw QmError::format(QCoreApplication::translate("ForeignExport", "文件的表头不是 %1 格式")
                                  .arg(foreignFormat::name(_format)));
    }

    ForeignFormat _format;
    ForeignExport& _result;
    csv::Stream _stream;
    // Empty until the first row has matched. A matching header has columns, so emptiness can stand
    // for "not seen yet".
    QStringList _header;
    qsizetype _index = 0;
};

// --- JSON formats -----------------------------------------------------------

// Custom fields (hidden ones sealed) and the password history (old
// passwords, newest first as exported; kept in the item's history).
void keepBitwardenFields(const Json& source, ForeignPassword& item) {
    if (const Json* fields = member(source, "fields"); fields && fields->is_array()) {
        for (const Json& field : *fields) {
            const QString name = text(field, "name");
            // A field without a type counts as 0 and is kept as plain text. Type 1 goes to the
            // sealed fields.
            switch (integer(field, "type").value_or(0)) {
                case 1:
                    keepField(item, name, text(field, "value"), true);
                    break;
                case 3: {
                    // A linked field points to another value of the item instead of holding one,
                    // so a short note on its target is kept in its place.
                    const qint64 linked = integer(field, "linkedId").value_or(0);
                    keepField(
                        item, name,
                        linked == 100 ? QCoreApplication::translate("ForeignExport", "（关联：用户名）")
                        : linked == 101
                            ? QCoreApplication::translate("ForeignExport", "（关联：密码）")
                            : QCoreApplication::translate("ForeignExport", "（关联字段 %1）").arg(linked),
                        false);
                    break;
                }
                default:  // text, and booleans ("true"/"false")
                    keepField(item, name, text(field, "value"), false);
                    break;
            }
        }
    }
    if (const Json* history = member(source, "passwordHistory"); history && history->is_array()) {
        for (const Json& old : *history) {
            // An unreadable or missing date leaves the time unset; the old password is kept all
            // the same.
            item.history.push_back({text(old, "password"), timeFromText(text(old, "lastUsedDate"))});
        }
    }
}

void readBitwardenJson(const Json& json, ForeignExport& result) {
    const Json* encrypted = member(json, "encrypted");
    const Json* passwordProtected = member(json, "passwordProtected");
    // passwordProtected has to be absent, null or false. Another value, even one of another type,
    // is treated as an encrypted export.
    if ((encrypted && encrypted->is_boolean() && encrypted->get<bool>()) ||
        (passwordProtected && !(passwordProtected->is_boolean() && !passwordProtected->get<bool>()))) {
        throw QmError::format(QCoreApplication::translate("ForeignExport", kEncryptedExportMessage));
    }
    QHash<QString, QString> folders;
    if (const Json* list = member(json, "folders"); list && list->is_array()) {
        for (const Json& folder : *list) {
            // Paths are cleaned once here. An item whose folderId is not in the table gets an
            // empty group from value() below.
            folders.insert(text(folder, "id"), groupPath(text(folder, "name")));
        }
    }
    const Json* items = member(json, "items");
    if (!items || !items->is_array()) {
        throw QmError::format(
            QCoreApplication::translate("ForeignExport", "Bitwarden 导出文件缺少 items 列表"));
    }
    qsizetype index = 0;
    for (const Json& source : *items) {
        // Made before the checks, so that a refused item can be named too. text() copes with an
        // entry that is not an object, and the index rises for refused entries as well.
        const QString label = itemLabel(text(source, "name"), index++);
        // Past this point the checked members have the right type or are absent, so an empty
        // string from text() no longer hides a wrong type in them.
        if (const auto problem = bitwardenItemProblem(source)) {
            result.failures.append(label + QCoreApplication::translate("ForeignExport", "：") + *problem);
            continue;
        }
        ForeignPassword item;
        item.title = text(source, "name");
        item.notes = text(source, "notes");
        item.groupName = folders.value(text(source, "folderId"));
        item.createdAt = timeFromText(text(source, "creationDate"));
        item.updatedAt = timeFromText(text(source, "revisionDate"));
        switch (integer(source, "type").value_or(0)) {
            case 1: {
                const Json* login = member(source, "login");
                if (!login) {
                    // Leaves the switch only: the item is still stored, with its title, notes and
                    // fields but without a user name or secret.
                    break;
                }
                if (const Json* uris = member(*login, "uris"); uris && uris->is_array() && !uris->empty()) {
                    QStringList addresses;
                    for (const Json& uri : *uris) {
                        // An address without text adds an empty string, which keeps the positions.
                        // The list was tested as not empty, so first() is valid.
                        addresses << text(uri, "uri");
                    }
                    item.website = addresses.first();
                    keepFurtherAddresses(item, addresses);
                }
                if (const Json* passkeys = member(*login, "fido2Credentials");
                    passkeys && passkeys->is_array() && !passkeys->empty()) {
                    // Written before onlyAuthenticator() is asked: the note counts as content, so
                    // an item with a passkey is kept and not reduced to its authenticator.
                    joinLine(item.notes,
                             QCoreApplication::translate("ForeignExport",
                                                         "通行密钥（passkey）无法导入，请在原应用中保留"));
                }
                item.username = text(*login, "username");
                item.secret = text(*login, "password");
                addTotp(result, text(*login, "totp"), item.title, item.username, label);
                if (onlyAuthenticator(item, text(*login, "totp"))) {
                    continue;
                }
                break;
            }
            case 2:
                item.type = PasswordEntryType::other;
                break;
            case 3: {
                const Json* card = member(source, "card");
                item.type = PasswordEntryType::bankCard;
                if (card) {
                    // The card number takes the place of the user name and the security code that
                    // of the secret. The other details become lines in the notes.
                    item.username = text(*card, "number");
                    item.secret = text(*card, "code");
                    // joinLine() ignores the empty string, so a label is not written without its
                    // value. The key details further down use the same form.
                    joinLine(item.notes, text(*card, "cardholderName").isEmpty()
                                             ? QString()
                                             : QCoreApplication::translate("ForeignExport", "持卡人：") +
                                                   text(*card, "cardholderName"));
                    if (!text(*card, "brand").isEmpty()) {
                        joinLine(item.notes, QCoreApplication::translate("ForeignExport", "品牌：") +
                                                 text(*card, "brand"));
                    }
                    const QString month = text(*card, "expMonth");
                    const QString year = text(*card, "expYear");
                    // One half of the expiry is enough for a line; the slash stays and shows which
                    // half is missing.
                    if (!month.isEmpty() || !year.isEmpty()) {
                        joinLine(item.notes, QCoreApplication::translate("ForeignExport", "有效期：") +
                                                 month + QLatin1Char('/') + year);
                    }
                }
                break;
            }
            case 5: {
                const Json* key = member(source, "sshKey");
                item.type = PasswordEntryType::ssh;
                if (key) {
                    // Only the private key is treated as the secret. The public key and the
                    // fingerprint are no secrets and go to the notes.
                    item.secret = text(*key, "privateKey");
                    joinLine(item.notes, text(*key, "publicKey").isEmpty()
                                             ? QString()
                                             : QCoreApplication::translate("ForeignExport", "公钥：") +
                                                   text(*key, "publicKey"));
                    joinLine(item.notes, text(*key, "keyFingerprint").isEmpty()
                                             ? QString()
                                             : QCoreApplication::translate("ForeignExport", "指纹：") +
                                                   text(*key, "keyFingerprint"));
                }
                break;
            }
            case 4:
                addUnsupported(result, label, QCoreApplication::translate("ForeignExport", "身份信息不支持"));
                // Continues the loop over the items, so nothing after the switch runs and the item
                // is not stored.
                continue;
            // Reached by integer types without a case of their own. A missing or non-integer type
            // was refused before the switch.
            default:
                addUnsupported(result, label,
                               QCoreApplication::translate("ForeignExport", "类型 %1 不支持")
                                   .arg(integer(source, "type").value_or(0)));
                continue;
        }
        // Comes after the switch, so further addresses have taken their names first: a custom
        // field also called "网址 2" is stored as "网址 2 (2)".
        keepBitwardenFields(source, item);
        result.passwords.push_back(std::move(item));
    }
}

void readAegisJson(const Json& json, ForeignExport& result) {
    const Json* header = member(json, "header");
    const Json* keySlots = header ? member(*header, "slots") : nullptr;
    const Json* db = member(json, "db");
    // Key slots or a database given as text mean that the export is encrypted. "slots": null is
    // read as absent by member() and passes.
    if (keySlots || (db && db->is_string())) {
        throw QmError::format(QCoreApplication::translate("ForeignExport", kEncryptedExportMessage));
    }
    // member() also copes with a db that is not an object, so that case ends in the missing list
    // error below.
    const Json* entries = db ? member(*db, "entries") : nullptr;
    if (!entries || !entries->is_array()) {
        throw QmError::format(
            QCoreApplication::translate("ForeignExport", "Aegis 导出文件缺少 entries 列表"));
    }
    qsizetype index = 0;
    for (const Json& source : *entries) {
        const QString label = itemLabel(
            text(source, "issuer").isEmpty() ? text(source, "name") : text(source, "issuer"), index++);
        if (!source.is_object() || source.empty()) {
            result.failures.append(label + QCoreApplication::translate("ForeignExport", "：空条目"));
            continue;
        }
        // The kind is judged before the other members, so an entry of another kind is reported as
        // unsupported even if its details could not be read. A missing type is not taken for TOTP.
        if (text(source, "type").compare(QLatin1String("totp"), Qt::CaseInsensitive) != 0) {
            addUnsupported(result, label, kindReason(text(source, "type")));
            continue;
        }
        const Json* info = member(source, "info");
        if (!info) {
            result.failures.append(label + QCoreApplication::translate("ForeignExport", "：缺少 info"));
            continue;
        }
        // Checked before the link is built, because text() and integer() would turn a wrong type
        // into a missing value, and the entry could then be stored with other parameters than
        // exported.
        if (const auto problem =
                firstProblem({typeProblem(source, {"name", "issuer"}),
                              nestedTypeProblem(source, "info", {"secret", "algo"}, {"digits", "period"})})) {
            result.failures.append(label + QCoreApplication::translate("ForeignExport", "：") + *problem);
            continue;
        }
        auto entry = totpFromParts(text(*info, "secret"), text(source, "issuer"), text(source, "name"),
                                   integer(*info, "digits"), integer(*info, "period"), text(*info, "algo"));
        if (!entry) {
            result.failures.append(label + QCoreApplication::translate("ForeignExport", "：验证器参数无效"));
            continue;
        }
        result.totpEntries.push_back(std::move(*entry));
    }
}

void readTwoFasJson(const Json& json, ForeignExport& result) {
    const Json* services = member(json, "services");
    const Json* sealed = member(json, "servicesEncrypted");
    // An empty text is let through, so an export that carries the member without content is read
    // as a plain one.
    if (sealed && sealed->is_string() && !sealed->get<std::string>().empty()) {
        throw QmError::format(QCoreApplication::translate("ForeignExport", kEncryptedExportMessage));
    }
    if (!services || !services->is_array()) {
        throw QmError::format(
            QCoreApplication::translate("ForeignExport", "2FAS 导出文件缺少 services 列表"));
    }
    qsizetype index = 0;
    for (const Json& source : *services) {
        const Json* otp = member(source, "otp");
        // Stands in for a missing otp object, so the reads below need no null test. It is a named
        // value because o refers to it for the rest of the loop body.
        const Json empty = Json::object();
        const Json& o = otp ? *otp : empty;
        QString issuer = text(o, "issuer");
        // The service's name serves as issuer when the otp object names none, both in the label
        // and in the stored entry.
        if (issuer.isEmpty()) {
            issuer = text(source, "name");
        }
        const QString label = itemLabel(issuer, index++);
        const QString kind = text(o, "tokenType");
        // Unlike in the Aegis reader, a missing kind counts as TOTP; only another named kind is
        // refused.
        if (!kind.isEmpty() && kind.compare(QLatin1String("TOTP"), Qt::CaseInsensitive) != 0) {
            addUnsupported(result, label, kindReason(kind));
            continue;
        }
        if (const auto problem = firstProblem(
                {typeProblem(source, {"name", "secret"}),
                 nestedTypeProblem(source, "otp", {"issuer", "account", "algorithm", "tokenType"},
                                   {"digits", "period"})})) {
            result.failures.append(label + QCoreApplication::translate("ForeignExport", "：") + *problem);
            continue;
        }
        // The secret member is authoritative; otp.link may disagree with it.
        auto entry = totpFromParts(text(source, "secret"), issuer, text(o, "account"), integer(o, "digits"),
                                   integer(o, "period"), text(o, "algorithm"));
        if (!entry) {
            result.failures.append(label + QCoreApplication::translate("ForeignExport", "：验证器参数无效"));
            continue;
        }
        result.totpEntries.push_back(std::move(*entry));
    }
}

// A phone authenticator's export link: every TOTP account it carries.
void appendMigrationLink(const QString& link, const QString& label, ForeignExport& result) {
    try {
        // Decoding is complete before anything is added, so a link that fails leaves one failure
        // and no partial set of accounts. Catching the error here lets the remaining lines be
        // read.
        OtpMigrationBatch batch = OtpMigrationLink::decode(link);
        for (const QString& account : batch.skippedAccounts) {
            addUnsupported(
                result, label + QStringLiteral("“") + account + QStringLiteral("”"),
                QCoreApplication::translate("ForeignExport", "计数器验证器（HOTP）或不支持的参数"));
        }
        for (TotpEntry& entry : batch.entries) {
            result.totpEntries.push_back(std::move(entry));
        }
    } catch (const QmError& error) {
        result.failures.append(label + QCoreApplication::translate("ForeignExport", "：") + error.message());
    }
}

void readOtpauthList(const QByteArray& bytes, ForeignExport& result) {
    qsizetype number = 0;
    for (const QByteArray& raw : bytes.split('\n')) {
        // Blank lines and comments are counted as well, so the number in a message is the one a
        // text editor shows.
        ++number;
        QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QChar(0xFEFF))) {
            line = line.mid(1).trimmed();
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QString label = QCoreApplication::translate("ForeignExport", "第 %1 行").arg(number);
        // A migration link can carry several accounts and has its own decoder. For the others the
        // kind is tested before parsing, so a HOTP or Steam link is listed with its reason and
        // only what the parser refuses is a failure.
        if (line.startsWith(QLatin1String("otpauth-migration://"), Qt::CaseInsensitive)) {
            appendMigrationLink(line, label, result);
        } else if (const auto reason = unsupportedLink(line)) {
            addUnsupported(result, label, *reason);
        } else if (auto entry = parseOtpAuthUri(line)) {
            result.totpEntries.push_back(std::move(*entry));
        } else {
            result.failures.append(label +
                                   QCoreApplication::translate("ForeignExport", "：不是有效的验证器链接"));
        }
    }
}

// Pieces read at a time; also how much of a file's beginning tells its format.
constexpr qint64 kPiece = 64 * 1024;

bool isCsvFormat(ForeignFormat format) {
    // Decides between reading in pieces and reading whole. A further CSV format has to be added
    // here and in the switch of CsvExportReader, whose default reads Bitwarden rows.
    return format == ForeignFormat::browserCsv || format == ForeignFormat::keepassxcCsv ||
           format == ForeignFormat::bitwardenCsv;
}

// What a file's beginning tells without the rest: a link list or a CSV
// header. wholeText: the beginning is the whole file.
std::optional<ForeignFormat> formatOfHead(QByteArrayView head, bool wholeText) {
    const QString first = firstLine(head.toByteArray());
    if (isLink(first)) {
        return ForeignFormat::otpauthList;
    }
    if (first.startsWith(QLatin1Char('{'))) {
        // Which JSON export it is depends on members that may stand anywhere in the text, so the
        // callers decide that from the whole document.
        return std::nullopt;
    }
    // When head is only a beginning and holds no complete first line, there is no row and the
    // format stays unknown.
    const auto header = csv::firstRow(head, wholeText);
    return header ? csvFormat(*header) : std::nullopt;
}

[[noreturn]] void refuseSize() {
    throw QmError::format(QCoreApplication::translate("ForeignExport", kTooLargeExportMessage));
}

// Calls onPiece with each piece of the rest of the file, refusing it once it
// passes the size limit (a device such as /dev/zero never ends by itself).
template <typename OnPiece>
void readPieces(QIODevice& file, OnPiece onPiece) {
    // Left uninitialised because only the n bytes just read are passed on. The next read
    // overwrites them, so onPiece must copy what it wants to keep.
    QByteArray buffer(kPiece, Qt::Uninitialized);
    qint64 total = 0;
    while (true) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0) {
            throw QmError(QCoreApplication::translate("ForeignExport", "无法读取文件: ") +
                          file.errorString());
        }
        if (n == 0) {
            return;
        }
        total += n;
        // Tested before the piece is handed on, so onPiece does not receive the piece that passes
        // the limit.
        if (total > kMaxForeignExportBytes) {
            refuseSize();
        }
        onPiece(QByteArrayView(buffer.constData(), n));
    }
}

QByteArray readWhole(QIODevice& file) {
    QByteArray bytes;
    readPieces(file, [&bytes](QByteArrayView piece) { bytes.append(piece); });
    return bytes;
}

// JSON exports and link lists are read whole (within the size limit).
void readWholeFormat(const QByteArray& bytes, ForeignFormat format, ForeignExport& result) {
    if (format == ForeignFormat::otpauthList) {
        readOtpauthList(bytes, result);
        return;
    }
    // A format chosen by the caller is not compared with jsonFormat(). A JSON file of another kind
    // is refused later, when the reader does not find its own list.
    const Json json = jsontext::parse(bytes);
    if (!json.is_object()) {
        throw QmError::format(QCoreApplication::translate("ForeignExport", "导入文件不是 JSON 对象"));
    }
    if (format == ForeignFormat::bitwardenJson) {
        readBitwardenJson(json, result);
    } else if (format == ForeignFormat::aegisJson) {
        readAegisJson(json, result);
    } else {
        readTwoFasJson(json, result);
    }
}

}  // namespace

std::optional<ForeignFormat> detectForeignFormat(const QByteArray& bytes) {
    if (firstLine(bytes).startsWith(QLatin1Char('{'))) {
        try {
            return jsonFormat(jsontext::parse(bytes));
        } catch (const QmError&) {
            // Broken JSON is reported like an unknown format, not as a parse error.
            return std::nullopt;
        }
    }
    // The caller passes the complete text, so a single header line without a line end may count as
    // a row.
    return formatOfHead(bytes, true);
}

ForeignExport readForeignExport(QIODevice& file, std::optional<ForeignFormat> format) {
    // An early refusal that saves reading a large file. A sequential device cannot tell its full
    // size, so for it the running total in readPieces() sets the limit.
    if (!file.isSequential() && file.size() > kMaxForeignExportBytes) {
        refuseSize();
    }
    ForeignExport result;
    // peek() does not move the position, so the reads below still begin with the first byte.
    const QByteArray head = file.peek(kPiece);
    if (!format) {
        // A head of the full 65536 bytes may have more behind it, so only a shorter one is taken
        // for the whole file.
        format = formatOfHead(head, head.size() < kPiece);
        if (!format && firstLine(head).startsWith(QLatin1Char('{'))) {
            // The device is read once and the bytes serve both detection and reading, since a
            // sequential device could not go back to the start.
            const QByteArray whole = readWhole(file);
            format = detectForeignFormat(whole);
            if (!format) {
                throw QmError::format(QCoreApplication::translate("ForeignExport", kUnknownExportMessage));
            }
            result.format = *format;
            readWholeFormat(whole, *format, result);
            return result;
        }
        if (!format) {
            throw QmError::format(QCoreApplication::translate("ForeignExport", kUnknownExportMessage));
        }
    }
    result.format = *format;
    if (isCsvFormat(*format)) {
        CsvExportReader reader(*format, result);
        readPieces(file, [&reader](QByteArrayView piece) { reader.feed(piece); });
        // Needed for a last row without a line end, and it refuses a file that ended before a
        // header came.
        reader.finish();
    } else {
        readWholeFormat(readWhole(file), *format, result);
    }
    return result;
}

ForeignExport readForeignExport(const QByteArray& bytes, std::optional<ForeignFormat> format) {
    QBuffer buffer;
    // Has to come before open(), as QBuffer does not accept new data while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readForeignExport(buffer, format);
}

}  // namespace qm
