#pragma once

#include "common/TimeText.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace qm {

// An authenticator entry. `secret` is always the Base32 text in memory.
struct TotpEntry {
    QString id;
    QString name;
    QString issuer;
    QString account;
    QString secret;
    int digits = 6;
    int period = 30;
    QString algorithm = QStringLiteral("SHA1");
    QString groupId = QStringLiteral("default");
    Timestamp createdAt;
    Timestamp updatedAt;
    // Never stored: set when the stored secret does not open with the vault
    // key in memory (sealed under another key, or damaged). Such an entry is
    // listed with a mark, its secret is empty, and it cannot be saved.
    bool unreadable = false;

    // All eleven keys.
    nlohmann::ordered_json toJson() const;
    // Throws QmError when a required key is missing or a value has the wrong type.
    static TotpEntry fromJson(const nlohmann::ordered_json& json);
    // Builds an entry from an otpauth:// link (implemented in TotpEntryOtpAuth.cpp).
    static TotpEntry fromOtpAuthUri(const QString& uri);
};

}  // namespace qm
