#include "core/models/TotpEntry.h"

#include <algorithm>
#include <limits>

#include "common/QmError.h"
#include "core/models/ModelJson.h"

namespace qm {

using namespace modeljson;

namespace {

int saturatedInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

nlohmann::ordered_json TotpEntry::toJson() const {
    Json json = Json::object();
    json["id"] = text(id);
    json["name"] = text(name);
    json["issuer"] = text(issuer);
    json["account"] = text(account);
    json["secret"] = text(secret);
    json["digits"] = digits;
    json["period"] = period;
    json["algorithm"] = text(algorithm);
    json["groupId"] = text(groupId);
    json["createdAt"] = text(toTimeText(createdAt));
    json["updatedAt"] = text(toTimeText(updatedAt));
    return json;
}

TotpEntry TotpEntry::fromJson(const nlohmann::ordered_json& json) {
    requireObject(json, "TotpEntry");
    TotpEntry entry;
    entry.id = requireText(json, "id");
    entry.name = modeljson::optionalText(json, "name").value_or(QString());
    entry.issuer = modeljson::optionalText(json, "issuer").value_or(QString());
    entry.account = requireText(json, "account");
    entry.secret = requireText(json, "secret");
    // A stored record keeps whatever numbers it holds: one whose code cannot
    // be computed is still listed, exported and backed up, and only its code
    // shows an error. Input is checked where it is typed or read from a link.
    entry.digits = saturatedInt(optionalInteger(json, "digits").value_or(6));
    entry.period = saturatedInt(optionalInteger(json, "period").value_or(30));
    entry.algorithm = modeljson::optionalText(json, "algorithm").value_or(QStringLiteral("SHA1"));
    entry.groupId = modeljson::optionalText(json, "groupId").value_or(QStringLiteral("default"));
    entry.createdAt = requireTime(json, "createdAt");
    entry.updatedAt = requireTime(json, "updatedAt");
    return entry;
}

}  // namespace qm
