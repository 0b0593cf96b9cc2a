/*
 * Reads the application's YAML configuration into an AppConfig and writes it back as text. One
 * table ties each key path to a member pointer, and both fromYaml and toYamlString walk it, so a
 * key added there is read and written alike. fromYamlText checks and parses the bytes, then
 * fromYaml looks up each table entry, skips null or missing values and refuses those of the wrong
 * type. yaml-cpp hands scalars over as text, so helpers here work out their type from text and
 * tag.
 */
#include "core/config/AppConfig.h"

#include <yaml-cpp/yaml.h>

#include <QRegularExpression>
#include <QStringDecoder>
#include <variant>

#include "common/QmError.h"

namespace qm {

namespace {

using Member =
    std::variant<QString AppConfig::*, qint64 AppConfig::*, bool AppConfig::*, QList<qint64> AppConfig::*>;

// One configuration key: where it sits in the document and which member holds it. The type of the
// member pointer selects reader and writer; a further type needs its own branch in both visitors,
// since their last branch assumes an integer list.
struct Field {
    const char* section;
    const char* subsection;  // null for two-part keys
    const char* key;
    Member member;
};

// Every key, in file order.
const std::vector<Field>& fields() {
    // Order matters: toYamlString writes a heading whenever the section or subsection changes.
    // Entries of one section must stay together or its heading would appear twice, and entries of
    // one subsection must not be split by a two-part key or the rest would land under the wrong
    // indentation.
    static const std::vector<Field> table{
        {"api", nullptr, "update_server", &AppConfig::updateServer},
        {"api", "sync", "default_endpoint", &AppConfig::syncDefaultEndpoint},
        {"api", "sync", "timeout", &AppConfig::syncTimeout},
        {"security", nullptr, "encryption_salt", &AppConfig::encryptionSalt},
        {"security", "password_generator", "default_length", &AppConfig::generatorDefaultLength},
        {"security", "password_generator", "include_uppercase", &AppConfig::generatorIncludeUppercase},
        {"security", "password_generator", "include_lowercase", &AppConfig::generatorIncludeLowercase},
        {"security", "password_generator", "include_numbers", &AppConfig::generatorIncludeNumbers},
        {"security", "password_generator", "include_symbols", &AppConfig::generatorIncludeSymbols},
        {"security", "password_requirements", "min_length", &AppConfig::requirementsMinLength},
        {"security", "password_requirements", "require_uppercase", &AppConfig::requireUppercase},
        {"security", "password_requirements", "require_lowercase", &AppConfig::requireLowercase},
        {"security", "password_requirements", "require_numbers", &AppConfig::requireNumbers},
        {"security", "password_requirements", "require_symbols", &AppConfig::requireSymbols},
        {"auto_lock", nullptr, "default_timeout", &AppConfig::autoLockDefaultTimeout},
        {"auto_lock", nullptr, "timeout_options", &AppConfig::autoLockTimeoutOptions},
        {"sync", nullptr, "default_interval", &AppConfig::syncDefaultInterval},
        {"sync", nullptr, "max_retry_count", &AppConfig::syncMaxRetryCount},
        {"sync", nullptr, "retry_delay", &AppConfig::syncRetryDelay},
        {"backup", nullptr, "max_backup_count", &AppConfig::maxBackupCount},
        {"backup", nullptr, "file_name_format", &AppConfig::backupFileNameFormat},
        {"storage", nullptr, "default_dir_name", &AppConfig::storageDefaultDirName},
        {"storage", nullptr, "database_file", &AppConfig::storageDatabaseFile},
        {"storage", nullptr, "backup_dir", &AppConfig::storageBackupDir},
        {"logging", nullptr, "level", &AppConfig::loggingLevel},
        {"logging", nullptr, "max_file_size", &AppConfig::loggingMaxFileSize},
        {"logging", nullptr, "max_file_count", &AppConfig::loggingMaxFileCount},
        {"logging", nullptr, "file_name", &AppConfig::loggingFileName},
        {"ui", nullptr, "default_theme_color", &AppConfig::defaultThemeColor},
        {"ui", nullptr, "theme_colors", &AppConfig::themeColors},
        {"auto_update", nullptr, "check_interval", &AppConfig::autoUpdateCheckInterval},
        {"auto_update", nullptr, "enabled", &AppConfig::autoUpdateEnabled},
        {"auto_update", nullptr, "download_dir", &AppConfig::autoUpdateDownloadDir},
        {"features", nullptr, "biometric_enabled", &AppConfig::biometricEnabled},
        {"features", nullptr, "sync_enabled", &AppConfig::syncEnabled},
        {"features", nullptr, "auto_backup_enabled", &AppConfig::autoBackupEnabled},
        {"features", nullptr, "auto_backup_interval", &AppConfig::autoBackupInterval},
        {"network", nullptr, "connect_timeout", &AppConfig::networkConnectTimeout},
        {"network", nullptr, "receive_timeout", &AppConfig::networkReceiveTimeout},
        {"network", nullptr, "max_connections", &AppConfig::networkMaxConnections},
        {"constants", nullptr, "app_id", &AppConfig::appId},
        {"constants", nullptr, "encryption_algorithm", &AppConfig::encryptionAlgorithm},
        {"constants", nullptr, "kdf_algorithm", &AppConfig::kdfAlgorithm},
        {"constants", nullptr, "kdf_iterations", &AppConfig::kdfIterations},
        {"constants", nullptr, "data_version", &AppConfig::dataVersion},
    };
    return table;
}

// What a scalar resolves to under the YAML 1.2 core schema: a plain scalar
// is typed by its text, a quoted one is always a string.
enum class ScalarType { null, boolean, integer, floating, string };

const QString strTag = QStringLiteral("tag:yaml.org,2002:str");

// The order of the tests matters: a decimal integer also matches the float pattern, so integers
// are tried first. Thus 30 is an integer, 3.5 and 1e3 are floating, and yes is a string.
ScalarType plainScalarType(const QString& text) {
    // The last alternative is empty, so a key with nothing behind its colon counts as null.
    static const QRegularExpression nullPattern(QStringLiteral(R"(^(~|null|Null|NULL|)$)"));
    static const QRegularExpression boolPattern(QStringLiteral(R"(^(true|True|TRUE|false|False|FALSE)$)"));
    // Only decimal numbers may carry a sign; -0x1F matches no number pattern and ends up as a
    // string.
    static const QRegularExpression intPattern(QStringLiteral(R"(^([-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+)$)"));
    static const QRegularExpression floatPattern(QStringLiteral(
        R"(^([-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?|[-+]?\.(inf|Inf|INF)|\.nan|\.NaN|\.NAN)$)"));
    if (nullPattern.match(text).hasMatch()) {
        return ScalarType::null;
    }
    if (boolPattern.match(text).hasMatch()) {
        return ScalarType::boolean;
    }
    if (intPattern.match(text).hasMatch()) {
        return ScalarType::integer;
    }
    if (floatPattern.match(text).hasMatch()) {
        return ScalarType::floating;
    }
    return ScalarType::string;
}

ScalarType scalarType(const YAML::Node& node) {
    const std::string& tag = node.Tag();
    const QString text = QString::fromStdString(node.Scalar());
    // yaml-cpp marks a quoted scalar with the tag "!" and a plain one with "?". So "30" in quotes
    // is a string, while a bare 30 is typed by its text.
    if (tag == "!") {
        return ScalarType::string;
    }
    if (tag == "?" || tag.empty()) {
        return plainScalarType(text);
    }
    const QString explicitTag = QString::fromStdString(tag);
    // An explicit int or bool tag counts only when the text has that form. Otherwise the scalar is
    // a string, which readInteger and readBool then refuse: !!int abc is reported as a String.
    if (explicitTag == QLatin1String("tag:yaml.org,2002:int")) {
        return plainScalarType(text) == ScalarType::integer ? ScalarType::integer : ScalarType::string;
    }
    if (explicitTag == QLatin1String("tag:yaml.org,2002:bool")) {
        return plainScalarType(text) == ScalarType::boolean ? ScalarType::boolean : ScalarType::string;
    }
    if (explicitTag == QLatin1String("tag:yaml.org,2002:float")) {
        return ScalarType::floating;
    }
    if (explicitTag == QLatin1String("tag:yaml.org,2002:null")) {
        return ScalarType::null;
    }
    // Any other explicit tag, the one for strings included, makes the scalar a string whatever its
    // text looks like.
    return ScalarType::string;
}

// Used for error messages. The first test has to come before Type(), which throws on the invalid
// node that a const lookup gives for a missing key.
QString typeName(const YAML::Node& node) {
    if (!node.IsDefined()) {
        return QStringLiteral("Null");
    }
    switch (node.Type()) {
        case YAML::NodeType::Null:
        case YAML::NodeType::Undefined:
            return QStringLiteral("Null");
        case YAML::NodeType::Sequence:
            return QStringLiteral("YamlList");
        case YAML::NodeType::Map:
            return QStringLiteral("YamlMap");
        case YAML::NodeType::Scalar:
            break;
    }
    switch (scalarType(node)) {
        case ScalarType::null:
            return QStringLiteral("Null");
        case ScalarType::boolean:
            return QStringLiteral("bool");
        case ScalarType::integer:
            return QStringLiteral("int");
        case ScalarType::floating:
            return QStringLiteral("double");
        case ScalarType::string:
            break;
    }
    return QStringLiteral("String");
}

// Returns the error for the caller to throw. A quoted "30" for the sync timeout reads: type
// 'String' is not a subtype of type 'int' in type cast (api.sync.timeout).
QmError wrongType(const YAML::Node& node, const char* expected, const QString& path) {
    return QmError(QStringLiteral("type '%1' is not a subtype of type '%2' in type cast (%3)")
                       .arg(typeName(node), QString::fromLatin1(expected), path),
                   QmError::Kind::type, QM_TRACE_HERE);
}

// Covers a missing key, a null node and a scalar that resolves to null, for example through its
// tag. IsDefined must be asked first, because the other calls throw on the node of a missing key.
bool isNull(const YAML::Node& node) {
    return !node.IsDefined() || node.IsNull() || (node.IsScalar() && scalarType(node) == ScalarType::null);
}

// Floating values are not rounded: 30.0 is refused as a double.
qint64 readInteger(const YAML::Node& node, const QString& path) {
    if (!node.IsScalar() || scalarType(node) != ScalarType::integer) {
        throw wrongType(node, "int", path);
    }
    QString text = QString::fromStdString(node.Scalar());
    bool ok = false;
    qint64 value = 0;
    // The prefixes are cut off and the base is passed instead, so 0o17 gives 15 and 0x1F gives 31.
    // The 0o form in particular is not one that toLongLong recognises by itself.
    if (text.startsWith(QLatin1String("0o"))) {
        value = text.mid(2).toLongLong(&ok, 8);
    } else if (text.startsWith(QLatin1String("0x"))) {
        value = text.mid(2).toLongLong(&ok, 16);
    } else {
        if (text.startsWith(QLatin1Char('+'))) {
            text.remove(0, 1);
        }
        value = text.toLongLong(&ok, 10);
    }
    // The type check has already made sure that the digits are valid, so a failure here means the
    // value does not fit a signed 64-bit integer, such as 9223372036854775808.
    if (!ok) {
        throw QmError(QStringLiteral("integer out of range (%1)").arg(path), QmError::Kind::type,
                      QM_TRACE_HERE);
    }
    return value;
}

bool readBool(const YAML::Node& node, const QString& path) {
    if (!node.IsScalar() || scalarType(node) != ScalarType::boolean) {
        throw wrongType(node, "bool", path);
    }
    // The type check let through only the three spellings of true and of false, so after
    // lower-casing anything but "true" is false. Words such as yes or on were refused above as
    // strings.
    return QString::fromStdString(node.Scalar()).toLower() == QLatin1String("true");
}

// Numbers and booleans are not turned into text: an unquoted 1.0 for data_version is a double and
// is refused, so such values need quotes in the file.
QString readText(const YAML::Node& node, const QString& path) {
    if (!node.IsScalar() || scalarType(node) != ScalarType::string) {
        throw wrongType(node, "String", path);
    }
    return QString::fromStdString(node.Scalar());
}

QList<qint64> readIntegerList(const YAML::Node& node, const QString& path) {
    if (!node.IsSequence()) {
        throw wrongType(node, "List<int>", path);
    }
    QList<qint64> values;
    for (std::size_t i = 0; i < node.size(); ++i) {
        // The index goes into the path, so a bad third item is reported as
        // auto_lock.timeout_options[2]. A null item is refused as well, while an empty sequence
        // gives an empty list.
        values.append(readInteger(node[i], path + QStringLiteral("[%1]").arg(i)));
    }
    return values;
}

// Stricter than the lookup of single keys: a section or subsection named in the table must exist
// as a mapping, even when all its keys are left out. An empty section is null and fails too.
YAML::Node requireMapping(const YAML::Node& parent, const char* name, const QString& path) {
    const YAML::Node node = parent[name];  // const lookup: adds nothing to the document
    if (!node.IsDefined() || !node.IsMap()) {
        throw wrongType(node, "YamlMap", path);
    }
    return node;
}

// Texts go between double quotes. Ordinary texts are written as they are;
// the characters that would end or break the quoted scalar are escaped so
// the file always reads back to the same value.
QString quoted(const QString& text) {
    QString out;
    // Room for the text and its two quotes; escapes make the string grow beyond that when needed.
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    // Goes through UTF-16 units. The halves of a surrogate pair match no case and are copied one
    // after the other, so such characters stay intact.
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '"':
                out += QStringLiteral("\\\"");
                break;
            case '\\':
                out += QStringLiteral("\\\\");
                break;
            case '\n':
                out += QStringLiteral("\\n");
                break;
            case '\r':
                out += QStringLiteral("\\r");
                break;
            case '\t':
                out += QStringLiteral("\\t");
                break;
            default:
                // The remaining control characters become a two-digit hex escape, so the unit 7 is
                // written as \x07. The zero padding is needed because YAML expects exactly two
                // digits after \x.
                if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                    out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                } else {
                    out += c;
                }
        }
    }
    out += QLatin1Char('"');
    return out;
}

}  // namespace

// Looks up only what the table names, so unknown keys are ignored, the app block from toYamlString
// among them. The first bad value throws, so a partly filled config is not returned.
AppConfig AppConfig::fromYaml(const YAML::Node& mapping) {
    // An empty file loads as a null node and is refused here.
    if (!mapping.IsMap()) {
        throw wrongType(mapping, "YamlMap", QStringLiteral("(root)"));
    }
    AppConfig config;
    for (const Field& field : fields()) {
        // Copies only: assigning to a YAML::Node would overwrite the document.
        QString path = QString::fromLatin1(field.section);
        const YAML::Node section = requireMapping(mapping, field.section, path);
        // Grows along with the lookup so that each error names the level that failed: "api", then
        // "api.sync", then "api.sync.timeout".
        QString subPath = path;
        if (field.subsection != nullptr) {
            subPath += QLatin1Char('.') + QString::fromLatin1(field.subsection);
        }
        // Two-part keys sit directly in the section, so there the section itself serves as the
        // holder.
        const YAML::Node holder =
            field.subsection != nullptr ? requireMapping(section, field.subsection, subPath) : section;
        path = subPath + QLatin1Char('.') + QString::fromLatin1(field.key);
        const YAML::Node value = holder[field.key];
        // Keeps the value that a default-constructed AppConfig has, which makes single keys
        // optional.
        if (isNull(value)) {
            continue;
        }
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(config.*member)>;
                // decltype of config.*member is a reference type. Without stripping it into T,
                // none of these comparisons would match.
                if constexpr (std::is_same_v<T, QString>) {
                    config.*member = readText(value, path);
                } else if constexpr (std::is_same_v<T, qint64>) {
                    config.*member = readInteger(value, path);
                } else if constexpr (std::is_same_v<T, bool>) {
                    config.*member = readBool(value, path);
                } else {
                    config.*member = readIntegerList(value, path);
                }
            },
            field.member);
    }
    return config;
}

AppConfig AppConfig::fromYamlText(const QByteArray& utf8) {
    // Decoding serves as the check for valid UTF-8, and hasError can answer only once it has run.
    // The parser is given the original bytes.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        throw QmError(QStringLiteral("Invalid UTF-8 byte"), QmError::Kind::format, QM_TRACE_HERE);
    }
    YAML::Node root;
    // Text that is not YAML becomes an error of kind format. fromYaml is called outside this
    // block, so its errors about wrong types keep their own kind.
    try {
        root = YAML::Load(utf8.toStdString());
    } catch (const YAML::Exception& error) {
        throw QmError(QString::fromStdString(error.what()), QmError::Kind::format, QM_TRACE_HERE);
    }
    return fromYaml(root);
}

// The app block is fixed text, not part of the table, and fromYaml does not read it back.
// Everything after it comes from the table, in table order.
QString AppConfig::toYamlString() const {
    QString text;
    text += QStringLiteral("# Quillmere 应用配置文件\n");
    text +=
        QStringLiteral("app:\n  name: \"Quillmere\"\n  version: \"%1\"\n").arg(QLatin1String(writerVersion));
    // The headings written last; an entry gets a new heading only when it differs from these.
    const char* section = nullptr;
    const char* subsection = nullptr;
    for (const Field& field : fields()) {
        // Compares the text and not the pointers, because equal string literals need not share an
        // address.
        if (section == nullptr || qstrcmp(section, field.section) != 0) {
            section = field.section;
            // Forgotten with the old section, so a subsection of the same name in the next section
            // still gets its own heading.
            subsection = nullptr;
            text += QLatin1Char('\n') + QLatin1String(section) + QStringLiteral(":\n");
        }
        // Two spaces for keys directly in a section, four below a subsection heading. YAML nests
        // by indentation, so this alone decides where a key belongs.
        QString indent = QStringLiteral("  ");
        if (field.subsection != nullptr) {
            if (subsection == nullptr || qstrcmp(subsection, field.subsection) != 0) {
                subsection = field.subsection;
                text += indent + QLatin1String(subsection) + QStringLiteral(":\n");
            }
            indent = QStringLiteral("    ");
        }
        QString value;
        std::visit(
            [&](auto member) {
                // v is a const reference, so both the reference and the const have to be stripped
                // before T can match the plain member types.
                const auto& v = this->*member;
                using T = std::remove_cvref_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>) {
                    // Texts are quoted without exception; a bare 1.0 or true would read back as
                    // another type, and readText would refuse it.
                    value = quoted(v);
                } else if constexpr (std::is_same_v<T, qint64>) {
                    // Numbers and booleans stay unquoted for the opposite reason: in quotes they
                    // would read back as strings.
                    value = QString::number(v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    value = v ? QStringLiteral("true") : QStringLiteral("false");
                } else {
                    // Written on one line as a flow sequence, for example [1, 5, 15]. An empty
                    // list gives [], which reads back as an empty list and not as null.
                    QStringList items;
                    for (qint64 item : v) {
                        items << QString::number(item);
                    }
                    value = QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
                }
            },
            field.member);
        text += indent + QLatin1String(field.key) + QStringLiteral(": ") + value + QLatin1Char('\n');
    }
    return text;
}

}  // namespace qm
