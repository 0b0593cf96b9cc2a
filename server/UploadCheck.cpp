#include "server/UploadCheck.h"

#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/TimeText.h"
#include "core/json/JsonText.h"

namespace qm::server {

namespace {

using Json = nlohmann::json;

// Device ids are UUIDs; anything much longer is not one of ours.
constexpr std::size_t maxDeviceIdBytes = 256;

// What to keep of a member the check looks at: its value, or only its type
// (a placeholder of that type, so a large ciphertext is not copied).
enum class Keep { value, type };
using Wanted = std::map<std::string, Keep, std::less<>>;

// Reads a JSON text in one pass and keeps only the wanted members of the
// top-level object, and of the object member named `nested` one level down.
// Everything else is checked for syntax and dropped, so the time grows with
// the text's size only (a document parsed whole into an ordered object costs
// time growing with the square of its member count) and little is held.
// When a name repeats, the last member wins, as when the text is parsed whole.
class MemberReader : public nlohmann::json_sax<Json> {
public:
    MemberReader(const Wanted& top, std::string nested, const Wanted& inner)
        : _top(top), _nested(std::move(nested)), _inner(inner) {}

    bool rootIsObject() const { return _rootIsObject; }
    Json members = Json::object();

    bool null() override { return _value(nullptr); }
    bool boolean(bool value) override { return _value(value); }
    bool number_integer(number_integer_t value) override { return _value(value); }
    bool number_unsigned(number_unsigned_t value) override { return _value(value); }
    bool number_float(number_float_t value, const string_t&) override { return _value(value); }
    bool string(string_t& value) override {
        if (const Keep* keep = _wanted(); keep && *keep == Keep::value) {
            return _value(std::move(value));
        }
        return _value(std::string());
    }
    bool binary(binary_t&) override { return _value(nullptr); }
    bool start_object(std::size_t) override { return _open(true); }
    bool start_array(std::size_t) override { return _open(false); }
    bool end_object() override { return _close(); }
    bool end_array() override { return _close(); }
    bool key(string_t& name) override {
        _keys.back() = std::move(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Where a value at the current position would be kept, or nullptr.
    const Keep* _wanted() const {
        const auto find = [](const Wanted& wanted, const std::string& name) -> const Keep* {
            const auto it = wanted.find(name);
            return it == wanted.end() ? nullptr : &it->second;
        };
        if (_objects.size() == 1 && _objects[0]) {
            return find(_top, _keys[0]);
        }
        if (_objects.size() == 2 && _objects[0] && _objects[1] && _keys[0] == _nested) {
            return find(_inner, _keys[1]);
        }
        return nullptr;
    }
    Json* _slot() {
        if (!_wanted()) {
            return nullptr;
        }
        if (_objects.size() == 1) {
            return &members[_keys[0]];
        }
        return &members[_nested][_keys[1]];
    }
    bool _value(Json value) {
        if (Json* slot = _slot()) {
            *slot = std::move(value);
        }
        return true;
    }
    bool _open(bool object) {
        if (_objects.empty()) {
            _rootIsObject = object;
        } else if (Json* slot = _slot()) {
            // Only the member named `nested` has its own members kept.
            *slot = object ? Json::object() : Json::array();
        }
        if (_objects.size() >= std::size_t(jsontext::maxDepth)) {
            return false;
        }
        _objects.push_back(object);
        _keys.emplace_back();
        return true;
    }
    bool _close() {
        _objects.pop_back();
        _keys.pop_back();
        return true;
    }

    const Wanted& _top;
    std::string _nested;
    const Wanted& _inner;
    bool _rootIsObject = false;
    std::vector<bool> _objects;  // per open container: object (true) or array
    std::vector<std::string> _keys;
};

Json readMembers(QByteArrayView text, const char* what, const Wanted& top, const std::string& nested = {},
                 const Wanted& inner = {}) {
    MemberReader reader(top, nested, inner);
    const bool parsed = Json::sax_parse(text.begin(), text.end(), &reader);
    if (!parsed) {
        throw UploadRejected(QStringLiteral("%1 is not valid JSON").arg(QLatin1String(what)));
    }
    if (!reader.rootIsObject()) {
        throw UploadRejected(QStringLiteral("%1 must be a JSON object").arg(QLatin1String(what)));
    }
    return std::move(reader.members);
}

const Json& member(const Json& object, const char* key, Json::value_t type, const char* typeName,
                   const char* where) {
    const auto it = object.find(key);
    const bool integer = type == Json::value_t::number_integer &&
                         (it != object.end() && (it->is_number_integer() || it->is_number_unsigned()));
    if (it == object.end() || (!integer && it->type() != type)) {
        throw UploadRejected(QStringLiteral("%1%2 must be %3")
                                 .arg(QLatin1String(where), QLatin1String(key), QLatin1String(typeName)));
    }
    return *it;
}

}  // namespace

UploadRejected::UploadRejected(const QString& reason) : std::runtime_error(reason.toStdString()) {}

Upload checkUpload(QByteArray body) {
    static const Wanted envelopeMembers{{"device_id", Keep::value},
                                        {"timestamp", Keep::value},
                                        {"encrypted_data", Keep::value},
                                        {"version", Keep::value}};
    Json envelope = readMembers(body, "the request body", envelopeMembers);
    // Only what was taken out of it is needed from here on.
    body = QByteArray();
    const Json& deviceId = member(envelope, "device_id", Json::value_t::string, "a string", "");
    const Json& timestamp = member(envelope, "timestamp", Json::value_t::number_integer, "an integer", "");
    const Json& encrypted = member(envelope, "encrypted_data", Json::value_t::string, "a string", "");
    const Json& version = member(envelope, "version", Json::value_t::string, "a string", "");
    if (version != "1.0") {
        throw UploadRejected(QStringLiteral("version must be \"1.0\""));
    }
    const auto& id = deviceId.get_ref<const std::string&>();
    if (id.empty() || id.size() > maxDeviceIdBytes) {
        throw UploadRejected(QStringLiteral("device_id must hold 1 to %1 bytes").arg(maxDeviceIdBytes));
    }
    if (timestamp.is_number_unsigned() && timestamp.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
        throw UploadRejected(QStringLiteral("timestamp is out of range"));
    }
    Upload upload;
    upload.deviceId = QString::fromStdString(id);
    upload.timestamp = timestamp.get<qint64>();
    const auto& documentText = encrypted.get_ref<const std::string&>();
    upload.document = QByteArray(documentText.data(), qsizetype(documentText.size()));
    // The document is held once from here on: the envelope's copy goes before it is read.
    envelope = Json();

    static const Wanted documentMembers{
        {"version", Keep::type}, {"exportedAt", Keep::value}, {"data", Keep::type}};
    static const Wanted dataMembers{{"nonce", Keep::type}, {"ciphertext", Keep::type}, {"tag", Keep::type}};
    const Json document =
        readMembers(upload.document, "encrypted_data", documentMembers, "data", dataMembers);
    member(document, "version", Json::value_t::string, "a string", "encrypted_data: ");
    const Json& exportedAt =
        member(document, "exportedAt", Json::value_t::string, "a string", "encrypted_data: ");
    if (!parseTimeText(QString::fromStdString(exportedAt.get<std::string>()))) {
        throw UploadRejected(QStringLiteral("encrypted_data: exportedAt must be a date and time"));
    }
    const Json& data = member(document, "data", Json::value_t::object, "an object", "encrypted_data: ");
    for (const char* key : {"nonce", "ciphertext", "tag"}) {
        member(data, key, Json::value_t::string, "a string", "encrypted_data: data.");
    }
    return upload;
}

}  // namespace qm::server
