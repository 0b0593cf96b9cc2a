#pragma once

#include "common/TimeText.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace qm {

// A group of password items. The id "default" means no group.
struct PasswordGroup {
    QString id;
    QString name;
    std::optional<QString> parentId;
    qint64 order = 0;
    std::optional<QString> icon;
    std::optional<QString> color;
    Timestamp createdAt;
    Timestamp updatedAt;

    // All eight keys, null for absent optional values.
    nlohmann::ordered_json toJson() const;
    // Throws QmError when a required key is missing or a value has the wrong type.
    static PasswordGroup fromJson(const nlohmann::ordered_json& json);
};

}  // namespace qm
