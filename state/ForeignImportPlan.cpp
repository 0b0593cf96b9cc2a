#include "state/ForeignImportPlan.h"

#include <QSet>

#include "state/GroupRules.h"

namespace qm {

namespace {

const QString kNoGroup = QStringLiteral("default");

QString passwordKey(const QString& title, const QString& username, const QString& website) {
    // Unit separators cannot occur in typed text, so the parts never run together.
    return title + QChar(0x1f) + username + QChar(0x1f) + website;
}

QString totpKey(const TotpEntry& entry) {
    QString secret = entry.secret.toUpper();
    secret.remove(QLatin1Char(' '));
    secret.remove(QLatin1Char('='));
    return secret + QChar(0x1f) + entry.issuer;
}

}  // namespace

ForeignImportPlan planForeignImport(ForeignExport source, const std::vector<PasswordEntry>& entries,
                                    const std::vector<PasswordGroup>& groups,
                                    const std::vector<TotpEntry>& totpEntries) {
    ForeignImportPlan plan;
    plan.existingGroups = groups;
    plan.unsupported = source.unsupported;
    plan.failures = source.failures;

    QSet<QString> seen;
    for (const PasswordEntry& entry : entries) {
        seen.insert(passwordKey(entry.title, entry.username, entry.website));
    }
    std::vector<PasswordGroup> allGroups = groups;
    for (ForeignPassword& item : source.passwords) {
        const QString key = passwordKey(item.title, item.username, item.website);
        if (seen.contains(key)) {
            ++plan.duplicates;
            continue;
        }
        seen.insert(key);
        QString groupId = kNoGroup;
        if (!item.groupName.isEmpty()) {
            const auto match = std::find_if(allGroups.begin(), allGroups.end(),
                                            [&](const PasswordGroup& g) { return g.name == item.groupName; });
            if (match != allGroups.end()) {
                groupId = match->id;
            } else if (!groupRules::addRefusal(allGroups, item.groupName)) {
                PasswordGroup group = groupRules::newGroup(item.groupName, qint64(allGroups.size()));
                groupId = group.id;
                allGroups.push_back(group);
                plan.newGroups.push_back(std::move(group));
            } else {
                const QString line = QStringLiteral("原分组：") + item.groupName;
                item.notes = item.notes.isEmpty() ? line : item.notes + QLatin1Char('\n') + line;
            }
        }
        plan.passwords.push_back({std::move(item), groupId});
    }

    QSet<QString> seenTotp;
    for (const TotpEntry& entry : totpEntries) {
        seenTotp.insert(totpKey(entry));
    }
    for (TotpEntry& entry : source.totpEntries) {
        const QString key = totpKey(entry);
        if (seenTotp.contains(key)) {
            ++plan.duplicates;
            continue;
        }
        seenTotp.insert(key);
        plan.totpEntries.push_back(std::move(entry));
    }
    return plan;
}

QString ForeignImportPlan::groupName(const QString& groupId) const {
    for (const auto* list : {&existingGroups, &newGroups}) {
        for (const PasswordGroup& group : *list) {
            if (group.id == groupId) {
                return group.name;
            }
        }
    }
    return {};
}

QStringList ForeignImportPlan::previewLines() const {
    QStringList lines;
    for (const Password& password : passwords) {
        const QString group = groupName(password.groupId);
        lines.append(passwordEntryType::displayName(password.item.type) + QLatin1Char('\t') +
                     password.item.title + QLatin1Char('\t') +
                     (group.isEmpty() ? QStringLiteral("—") : group));
    }
    for (const TotpEntry& entry : totpEntries) {
        const QString title =
            entry.issuer.isEmpty() ? entry.account : entry.issuer + QLatin1Char(':') + entry.account;
        lines.append(QStringLiteral("验证器\t") + title + QStringLiteral("\t—"));
    }
    return lines;
}

QString foreignImportSummary(int passwords, int totpEntries, int duplicates, int unsupported, int failed) {
    return QStringLiteral("导入完成：新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个")
        .arg(passwords)
        .arg(totpEntries)
        .arg(duplicates)
        .arg(unsupported)
        .arg(failed);
}

}  // namespace qm
