#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "common/TimeText.h"
#include "core/update/AppVersion.h"

namespace qm {

enum class UpdateType { app, data, both };
QString updateTypeName(UpdateType type);

// One update as the update server describes it.
struct UpdateInfo {
    QString versionText;  // as sent
    AppVersion version;   // parsed from versionText
    UpdateType type = UpdateType::app;
    QString changelog;
    QString downloadUrl;
    qint64 fileSize = 0;  // 0 or less: not given
    std::optional<QString> md5Checksum;
    std::optional<bool> forceUpdate;
    Timestamp releaseDate;

    bool isForced() const { return forceUpdate.value_or(false); }

    // A missing or mistyped required member raises a type error; a version or
    // release date that does not parse raises a format error.
    static UpdateInfo fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const UpdateInfo& other) const = default;
};

// The outcome of one update check. A failed check has an error message.
struct UpdateCheckResult {
    bool hasUpdate = false;
    std::optional<UpdateInfo> updateInfo{};
    AppVersion currentVersion{};
    std::optional<QString> errorMessage{};
};

}  // namespace qm
