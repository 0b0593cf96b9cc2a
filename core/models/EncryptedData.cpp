/*
 * Converts the three parts of an encryption to and from a JSON object, without decoding them.
 */
#include "core/models/EncryptedData.h"

#include "core/models/ModelJson.h"

namespace qm {

using namespace modeljson;

nlohmann::ordered_json EncryptedData::toJson() const {
    Json json = Json::object();
    json["nonce"] = text(nonce);
    json["ciphertext"] = text(ciphertext);
    json["tag"] = text(tag);
    return json;
}

EncryptedData EncryptedData::fromJson(const nlohmann::ordered_json& json) {
    requireObject(json, "EncryptedData");
    // The values follow the order of the struct's fields. Only presence and type are checked, not
    // Base64 or length.
    return EncryptedData{requireText(json, "nonce"), requireText(json, "ciphertext"),
                         requireText(json, "tag")};
}

}  // namespace qm
