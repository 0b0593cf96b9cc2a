/*
 * Converts a password group to an ordered JSON map and back, with the same eight keys on both
 * sides. parentId, icon and color are optional and pass as null when absent; the other keys must
 * be present.
 */
#include "core/models/PasswordGroup.h"

#include "core/models/ModelJson.h"

namespace qm {

using namespace modeljson;

nlohmann::ordered_json PasswordGroup::toJson() const {
    Json json = Json::object();
    json["id"] = text(id);
    json["name"] = text(name);
    json["parentId"] = modeljson::optionalText(parentId);
    json["order"] = order;
    json["icon"] = modeljson::optionalText(icon);
    json["color"] = modeljson::optionalText(color);
    json["createdAt"] = text(toTimeText(createdAt));
    json["updatedAt"] = text(toTimeText(updatedAt));
    return json;
}

PasswordGroup PasswordGroup::fromJson(const nlohmann::ordered_json& json) {
    requireObject(json, "PasswordGroup");
    PasswordGroup group;
    group.id = requireText(json, "id");
    group.name = requireText(json, "name");
    group.parentId = modeljson::optionalText(json, "parentId");
    // There is no fallback here: the field's default of 0 serves groups built in code, not records
    // that lack the key.
    group.order = requireInteger(json, "order");
    group.icon = modeljson::optionalText(json, "icon");
    group.color = modeljson::optionalText(json, "color");
    group.createdAt = requireTime(json, "createdAt");
    group.updatedAt = requireTime(json, "updatedAt");
    return group;
}

}  // namespace qm
