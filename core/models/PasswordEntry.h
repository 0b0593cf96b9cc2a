#pragma once

#include "common/TimeText.h"
#include "core/models/EncryptedData.h"
#include "core/models/PasswordEntryType.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>
#include <vector>

namespace qm {

// One password item. The secret exists only inside encryptedPassword.
struct PasswordEntry {
    // Custom fields keep their insertion order.
    using CustomFields = std::vector<std::pair<QString, QString>>;

    QString id;
    QString title;
    QString website;
    QString username;
    EncryptedData encryptedPassword;
    std::optional<QString> notes;
    QString groupId;
    Timestamp createdAt;
    Timestamp updatedAt;
    std::optional<CustomFields> customFields;
    PasswordEntryType type = PasswordEntryType::website;
    bool syncEnabled = true;
    // Never stored: set by the storage when encryptedPassword does not open
    // with the vault key in memory (sealed under another key, or damaged).
    // Such an item is listed with a mark.
    bool unreadable = false;

    // All twelve keys, null for absent notes/customFields.
    nlohmann::ordered_json toJson() const;
    // Throws QmError when a required key is missing or a value has the wrong type.
    static PasswordEntry fromJson(const nlohmann::ordered_json& json);

    // A new entry taking each given argument; id, createdAt and customFields are
    // carried over. An argument given as nullopt counts as not given.
    PasswordEntry copyWith(std::optional<QString> title = std::nullopt,
                           std::optional<QString> website = std::nullopt,
                           std::optional<QString> username = std::nullopt,
                           std::optional<EncryptedData> encryptedPassword = std::nullopt,
                           std::optional<QString> notes = std::nullopt,
                           std::optional<QString> groupId = std::nullopt,
                           std::optional<Timestamp> updatedAt = std::nullopt,
                           std::optional<PasswordEntryType> type = std::nullopt,
                           std::optional<bool> syncEnabled = std::nullopt) const;
};

}  // namespace qm
