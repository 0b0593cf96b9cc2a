/*
 * Judges passwords for strength, reuse, age and presence in a breach list, and turns the results
 * into names, JSON and readable lines. checkEntries() decrypts the secrets, lets check() judge
 * them and then overwrites its copies. check() first counts how often each secret occurs, then
 * builds a finding per item. In a HealthFinding a set optional is the finding itself, so the
 * output methods test the same four members.
 */
#include "core/health/PasswordHealth.h"

#include <zxcvbn.h>
#include <QCoreApplication>
#include <QHash>
#include <cmath>

#include <nlohmann/json.hpp>
#include "core/encryption/EncryptionService.h"
#include "core/health/BreachFile.h"

namespace qm {

QStringList HealthFinding::findings() const {
    QStringList names;
    if (weakBits) {
        names.append(QStringLiteral("weak"));
    }
    if (reusedBy) {
        names.append(QStringLiteral("reused"));
    }
    if (oldDays) {
        names.append(QStringLiteral("old"));
    }
    if (breachCount) {
        names.append(QStringLiteral("breached"));
    }
    return names;
}

nlohmann::ordered_json HealthFinding::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = id.toStdString();
    json["title"] = title.toStdString();
    json["findings"] = nlohmann::ordered_json::array();
    for (const QString& name : findings()) {
        json["findings"].push_back(name.toStdString());
    }
    // The keys match the names in "findings", so a reader can look up each name's number here.
    nlohmann::ordered_json details = nlohmann::ordered_json::object();
    if (weakBits) {
        details["weak"] = *weakBits;
    }
    if (reusedBy) {
        details["reused"] = *reusedBy;
    }
    if (oldDays) {
        details["old"] = *oldDays;
    }
    if (breachCount) {
        details["breached"] = *breachCount;
    }
    json["details"] = std::move(details);
    return json;
}

QStringList HealthFinding::descriptions() const {
    QStringList lines;
    if (weakBits) {
        lines.append(QCoreApplication::translate("PasswordHealth", "强度约 %1 位").arg(*weakBits));
    }
    if (reusedBy) {
        // reusedBy counts this item too: three items sharing a secret read as two others.
        lines.append(QCoreApplication::translate("PasswordHealth", "与另外 %1 个项目使用相同的密码")
                         .arg(*reusedBy - 1));
    }
    if (oldDays) {
        lines.append(QCoreApplication::translate("PasswordHealth", "%1 天未更改").arg(*oldDays));
    }
    if (breachCount) {
        lines.append(
            QCoreApplication::translate("PasswordHealth", "在泄露数据中出现 %1 次").arg(*breachCount));
    }
    return lines;
}

namespace passwordHealth {

bool judgesStrength(PasswordEntryType type) {
    switch (type) {
        case PasswordEntryType::website:
        case PasswordEntryType::application:
        case PasswordEntryType::email:
        case PasswordEntryType::database:
        case PasswordEntryType::server:
        case PasswordEntryType::wifi:
        case PasswordEntryType::other:
            return true;
        // Kinds not listed get no strength finding but are still checked for reuse, age and
        // breaches.
        default:
            return false;
    }
}

bool isIgnored(const PasswordEntry& entry) {
    if (!entry.customFields) {
        return false;
    }
    for (const auto& [name, value] : *entry.customFields) {
        if (name == kIgnoreField) {
            // The first field of this name decides, and a value other than exactly "true" means
            // not ignored.
            return value == QLatin1String("true");
        }
    }
    return false;
}

PasswordEntry withIgnored(const PasswordEntry& entry, bool ignored) {
    PasswordEntry copy = entry;
    PasswordEntry::CustomFields fields = copy.customFields.value_or(PasswordEntry::CustomFields{});
    // Earlier markers go first, so repeated calls do not pile up duplicates and isIgnored() finds
    // the new one.
    std::erase_if(fields, [](const auto& field) { return field.first == kIgnoreField; });
    if (ignored) {
        fields.emplace_back(kIgnoreField, QStringLiteral("true"));
    }
    // An entry without a field list that gains no field stays without one; an entry that had a
    // list keeps a list, even an empty one.
    copy.customFields = fields.empty() && !entry.customFields ? std::nullopt : std::optional(fields);
    return copy;
}

double estimateBits(const QString& secret) {
    const QByteArray utf8 = secret.left(estimatedLength).toUtf8();
    return ZxcvbnMatch(utf8.constData(), nullptr, nullptr);
}

std::vector<HealthFinding> check(const std::vector<HealthInput>& items, const QDateTime& now,
                                 BreachFile* breaches) {
    // Ignored items are not counted, so sharing a password with one does not make another item
    // look reused.
    QHash<QString, int> uses;
    for (const HealthInput& item : items) {
        if (!isIgnored(*item.entry) && !item.secret.isEmpty()) {
            ++uses[item.secret];
        }
    }
    std::vector<HealthFinding> report;
    for (const HealthInput& item : items) {
        const PasswordEntry& entry = *item.entry;
        if (isIgnored(entry) || item.secret.isEmpty()) {
            continue;
        }
        HealthFinding finding;
        finding.id = entry.id;
        finding.title = entry.title;
        if (judgesStrength(entry.type)) {
            const double bits = estimateBits(item.secret);
            // The limit applies to the unrounded estimate; 30.6 bits is then stored as 31.
            if (bits < weakBelowBits) {
                finding.weakBits = int(std::lround(bits));
            }
        }
        if (const int n = uses.value(item.secret); n > 1) {
            finding.reusedBy = n;
        }
        // daysTo() counts calendar days, not full 24-hour spans. A change time after now gives a
        // negative number and no finding.
        const qint64 days = entry.updatedAt.dateTime.daysTo(now);
        if (days >= oldAfterDays) {
            finding.oldDays = int(days);
        }
        if (breaches) {
            finding.breachCount = breaches->count(item.secret);
        }
        if (!finding.findings().isEmpty()) {
            report.push_back(std::move(finding));
        }
    }
    return report;
}

std::vector<HealthFinding> checkEntries(const std::vector<PasswordEntry>& entries, const SecureBytes& key,
                                        const QDateTime& now, BreachFile* breaches) {
    std::vector<HealthInput> inputs;
    inputs.reserve(entries.size());
    for (const PasswordEntry& entry : entries) {
        try {
            // The input keeps a pointer into entries, which must stay in place until check() is
            // done.
            inputs.push_back({&entry, EncryptionService::decrypt(entry.encryptedPassword, key)});
        } catch (const std::exception&) {
            continue;  // an unreadable secret cannot be judged
        }
    }
    std::vector<HealthFinding> report = check(inputs, now, breaches);
    // Runs after check() has returned and its table of secrets is gone. Its keys shared these
    // strings' buffers, and fill() on a shared QString would write to a new buffer and leave the
    // old one as it was.
    for (HealthInput& input : inputs) {
        input.secret.fill(QChar(0));
    }
    return report;
}

}  // namespace passwordHealth

}  // namespace qm
