#include "core/models/TotpEntry.h"

#include "common/QmError.h"
#include "core/models/ModelJson.h"

namespace qm {

using namespace modeljson;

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
    // Codes of 1 to 10 digits and periods of at least a second are all a TOTP
    // computation can honour; anything else would divide by zero or overflow.
    const qint64 digits = optionalInteger(json, "digits").value_or(6);
    if (digits < 1 || digits > 10) {
        throw QmError::format(QStringLiteral("Invalid TOTP digits: %1").arg(digits));
    }
    const qint64 period = optionalInteger(json, "period").value_or(30);
    if (period < 1 || period > std::numeric_limits<int>::max()) {
        throw QmError::format(QStringLiteral("Invalid TOTP period: %1").arg(period));
    }
    entry.digits = int(digits);
    entry.period = int(period);
    entry.algorithm = modeljson::optionalText(json, "algorithm").value_or(QStringLiteral("SHA1"));
    entry.groupId = modeljson::optionalText(json, "groupId").value_or(QStringLiteral("default"));
    entry.createdAt = requireTime(json, "createdAt");
    entry.updatedAt = requireTime(json, "updatedAt");
    return entry;
}

}  // namespace qm
