#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "common/TimeText.h"

namespace qm {

// Index order matters: the sync client picks headers by it.
enum class SyncAuthType { bearer, basic, custom };
enum class SyncInterval { none, every5Min, every15Min, hourly };

const QList<SyncAuthType>& allSyncAuthTypes();
const QList<SyncInterval>& allSyncIntervals();
// Names used in the stored JSON ("bearer", "every5Min", ...).
QString syncAuthTypeName(SyncAuthType type);
QString syncIntervalName(SyncInterval interval);
// Labels of the settings dialog.
QString syncAuthTypeLabel(SyncAuthType type);
QString syncIntervalLabel(SyncInterval interval);

// Extra request headers, in the order the user gave them.
using SyncHeaders = QList<QPair<QString, QString>>;

// The user's description of the sync server. A plain value: copies never
// share state. The token and password inside make its JSON a secret that
// belongs in the credential store only.
struct SyncConfig {
    bool enabled = false;
    QString endpointUrl{};
    SyncAuthType authType = SyncAuthType::bearer;
    std::optional<QString> token{};
    std::optional<QString> username{};
    std::optional<QString> password{};
    std::optional<SyncHeaders> customHeaders{};
    SyncInterval interval = SyncInterval::none;
    std::optional<Timestamp> lastSyncedAt{};

    nlohmann::ordered_json toJson() const;
    // Raises QmError (type or format kind) when a member has the wrong type
    // or lastSyncedAt is not a date-time. Unknown enum names fall back.
    static SyncConfig fromJson(const nlohmann::ordered_json& json);

    SyncConfig copyWith(const Timestamp& newLastSyncedAt) const;

    bool operator==(const SyncConfig& other) const = default;
};

}  // namespace qm
