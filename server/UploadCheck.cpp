#include "server/UploadCheck.h"

#include "common/TimeText.h"
#include "core/json/JsonText.h"

namespace qm::server {

namespace {

using Json = jsontext::Json;

// Device ids are UUIDs; anything much longer is not one of ours.
constexpr std::size_t maxDeviceIdBytes = 256;

Json parseObject(QByteArrayView text, const char* what) {
    Json value;
    try {
        value = jsontext::parse(text);
    } catch (const std::exception&) {
        throw UploadRejected(QStringLiteral("%1 is not valid JSON").arg(QLatin1String(what)));
    }
    if (!value.is_object()) {
        throw UploadRejected(QStringLiteral("%1 must be a JSON object").arg(QLatin1String(what)));
    }
    return value;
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

Upload checkUpload(QByteArrayView body) {
    const Json envelope = parseObject(body, "the request body");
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

    const auto& documentText = encrypted.get_ref<const std::string&>();
    const Json document =
        parseObject(QByteArrayView(documentText.data(), qsizetype(documentText.size())), "encrypted_data");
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

    Upload upload;
    upload.document = QByteArray(documentText.data(), qsizetype(documentText.size()));
    upload.deviceId = QString::fromStdString(id);
    upload.timestamp = timestamp.get<qint64>();
    return upload;
}

}  // namespace qm::server
