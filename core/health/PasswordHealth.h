#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "core/models/PasswordEntry.h"

namespace qm {

class BreachFile;
class SecureBytes;

// What needs attention about one password item.
struct HealthFinding {
    QString id;
    QString title;
    std::optional<int> weakBits{};        // estimated strength, under the limit
    std::optional<int> reusedBy{};        // items sharing the secret (this one included)
    std::optional<int> oldDays{};         // days since it last changed
    std::optional<qint64> breachCount{};  // times seen in the breach list

    // "weak", "reused", "old", "breached", in this order, those present.
    QStringList findings() const;
    // {"id", "title", "findings": [...], "details": {...}}
    nlohmann::ordered_json toJson() const;
    // One line per finding for people: "强度约 31 位", "与 2 个项目共用此密码", ...
    QStringList descriptions() const;
};

// One item with its opened secret: only ever held in memory.
struct HealthInput {
    const PasswordEntry* entry = nullptr;
    QString secret;
};

namespace passwordHealth {

constexpr int weakBelowBits = 40;
constexpr int oldAfterDays = 365;
// The estimate looks at this many characters: beyond them the estimator's
// cost grows quickly and a password is strong anyway.
constexpr int estimatedLength = 256;
inline const QString kIgnoreField = QStringLiteral("health.ignore");

// Whether the person chose the secret of this kind (and so can make it weak).
bool judgesStrength(PasswordEntryType type);
bool isIgnored(const PasswordEntry& entry);
// A copy marked (or no longer marked) to be left out of the report.
PasswordEntry withIgnored(const PasswordEntry& entry, bool ignored);
// The strength estimate in bits.
double estimateBits(const QString& secret);

// The items with at least one finding, in the order given. Items marked
// ignored and empty secrets are left out. breaches may be null.
std::vector<HealthFinding> check(const std::vector<HealthInput>& items, const QDateTime& now,
                                 BreachFile* breaches = nullptr);
// The same over stored items: each secret is opened with key only for this
// call and wiped before it returns; items whose secret does not open are not
// judged.
std::vector<HealthFinding> checkEntries(const std::vector<PasswordEntry>& entries, const SecureBytes& key,
                                        const QDateTime& now, BreachFile* breaches = nullptr);

}  // namespace passwordHealth

}  // namespace qm
