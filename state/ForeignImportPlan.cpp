/*
 * Decides what an import would add, without storing anything, and words the result for the user.
 * Stored entries that share a name with an item of the file are decrypted first; then the items
 * are taken in file order, each given a group and compared with what is present under its name. An
 * accepted item joins that comparison, so later items of the file are checked against it too.
 * Authenticator entries follow the same idea with a plain set of keys. The text methods at the end
 * only read the finished plan.
 */
#include "state/ForeignImportPlan.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "state/GroupRules.h"

namespace qm {

namespace {

const QString kNoGroup = QStringLiteral("default");

QString passwordKey(const QString& title, const QString& username, const QString& website) {
    // Unit separators cannot occur in typed text, so the parts never run together.
    return title + QChar(0x1f) + username + QChar(0x1f) + website;
}

// Spaces, padding and letter case do not make a secret different: "abcd efgh==" and "ABCDEFGH"
// give the same key. Issuer and account are compared exactly, and another digit count, period or
// algorithm makes another entry.
QString totpKey(const TotpEntry& entry) {
    QString secret = entry.secret.toUpper();
    secret.remove(QLatin1Char(' '));
    secret.remove(QLatin1Char('='));
    const QChar sep(0x1f);
    return secret + sep + entry.issuer + sep + entry.account + sep + QString::number(entry.digits) + sep +
           QString::number(entry.period) + sep + entry.algorithm.toUpper();
}

// What an item would be stored as, beside its name, id and times. A secret
// that could not be opened is none and matches nothing.
struct StoredForm {
    std::optional<QString> secret;
    QString notes;
    QString groupId;
    PasswordEntryType type = PasswordEntryType::website;

    bool operator==(const StoredForm& other) const {
        return secret && other.secret && *secret == *other.secret && notes == other.notes &&
               groupId == other.groupId && type == other.type;
    }
};

// An entry that fails to decrypt does not stop the import: its form stays in the list, so an item
// of that name is added and counted under sameName instead of being dropped as a duplicate.
std::optional<QString> openSecret(const PasswordEntry& entry, const SecureBytes& vaultKey) {
    try {
        return EncryptionService::decrypt(entry.encryptedPassword, vaultKey);
    } catch (const QmError&) {
        return std::nullopt;
    }
}

// The forms already present under each name: stored items (only those named
// like an item of the file are opened) and the file's earlier items.
QHash<QString, std::vector<StoredForm>> presentForms(const ForeignExport& source,
                                                     const std::vector<PasswordEntry>& entries,
                                                     const SecureBytes& vaultKey) {
    QSet<QString> names;
    for (const ForeignPassword& item : source.passwords) {
        names.insert(passwordKey(item.title, item.username, item.website));
    }
    QHash<QString, std::vector<StoredForm>> present;
    for (const PasswordEntry& entry : entries) {
        const QString key = passwordKey(entry.title, entry.username, entry.website);
        if (names.contains(key)) {
            // Missing notes become empty text, so they compare equal to an imported item without
            // notes.
            present[key].push_back(
                {openSecret(entry, vaultKey), entry.notes.value_or(QString()), entry.groupId, entry.type});
        }
    }
    return present;
}

void wipeSecrets(QHash<QString, std::vector<StoredForm>>& present) {
    for (auto& forms : present) {
        for (StoredForm& form : forms) {
            if (form.secret) {
                form.secret->fill(QChar(0));
            }
        }
    }
}

}  // namespace

ForeignImportPlan planForeignImport(ForeignExport source, const std::vector<PasswordEntry>& entries,
                                    const std::vector<PasswordGroup>& groups,
                                    const std::vector<TotpEntry>& totpEntries, const SecureBytes& vaultKey) {
    ForeignImportPlan plan;
    plan.existingGroups = groups;
    plan.unsupported = source.unsupported;
    plan.failures = source.failures;

    QHash<QString, std::vector<StoredForm>> present = presentForms(source, entries, vaultKey);
    // Grows with the groups planned below, so they count towards the limit and later items can
    // match them. With 4 groups stored and items for new groups A, B, A, the first A becomes the
    // fifth group, B is refused, and the second A finds the planned one.
    std::vector<PasswordGroup> allGroups = groups;
    for (ForeignPassword& item : source.passwords) {
        // Where the item would go decides whether it is already there; a
        // group is made only for an item that is really added.
        QString groupId = kNoGroup;
        bool makeGroup = false;
        if (!item.groupName.isEmpty()) {
            const auto match = std::find_if(allGroups.begin(), allGroups.end(),
                                            [&](const PasswordGroup& g) { return g.name == item.groupName; });
            if (match != allGroups.end()) {
                groupId = match->id;
            } else if (!groupRules::addRefusal(allGroups, item.groupName)) {
                makeGroup = true;
            } else {
                // Added before the comparison below, so that importing the same file again meets
                // the stored notes with this line already in them and still sees a duplicate.
                const QString line = QStringLiteral("原分组：") + item.groupName;
                item.notes = item.notes.isEmpty() ? line : item.notes + QLatin1Char('\n') + line;
            }
        }
        const QString key = passwordKey(item.title, item.username, item.website);
        std::vector<StoredForm>& forms = present[key];
        const StoredForm form{item.secret, item.notes, makeGroup ? QString() : groupId, item.type};
        // An item whose group does not exist yet cannot be there already, so the empty group id in
        // its form is never compared.
        if (!makeGroup && std::find(forms.begin(), forms.end(), form) != forms.end()) {
            ++plan.duplicates;
            continue;
        }
        // Reached only by items that will be added, so this count overlaps with the added ones. If
        // secret x is stored under a name and the file brings x, y, y with equal notes, group and
        // type, that makes 2 duplicates and 1 sameName.
        if (!forms.empty()) {
            ++plan.sameName;
        }
        if (makeGroup) {
            PasswordGroup group = groupRules::newGroup(item.groupName, qint64(allGroups.size()));
            groupId = group.id;
            allGroups.push_back(group);
            plan.newGroups.push_back(std::move(group));
        }
        // Uses the final group id, so a repeat of this item matches it, and runs before the item
        // is moved away on the next step.
        forms.push_back({item.secret, item.notes, groupId, item.type});
        plan.passwords.push_back({std::move(item), groupId});
    }
    // Filling a string that shares its data detaches it first, so the secrets in plan.passwords
    // stay readable for the encryption that follows.
    wipeSecrets(present);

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

// An id found in neither list, as "default" normally is, gives an empty name, which the preview
// shows as a dash.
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

QStringList ForeignImportPlan::problemLines() const {
    QStringList lines;
    for (const QString& failure : failures) {
        lines.append(QStringLiteral("失败：") + failure);
    }
    for (const QString& item : unsupported) {
        lines.append(QStringLiteral("不支持：") + item);
    }
    return lines;
}

QString ForeignImportPlan::previewSummary() const {
    // Chained arg calls fill the lowest marker left; this works here because the inserted values
    // are numbers and bring no new markers.
    QString text = QStringLiteral("将新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个")
                       .arg(passwords.size())
                       .arg(totpEntries.size())
                       .arg(duplicates)
                       .arg(unsupported.size())
                       .arg(failures.size());
    if (sameName > 0) {
        text += QStringLiteral("；") + sameNameText(sameName);
    }
    return text;
}

QString sameNameText(int sameName) {
    return sameName > 0 ? QStringLiteral("另有 %1 个同名条目（密码不同）已作为新条目导入").arg(sameName)
                        : QString();
}

// Takes plain counts rather than a plan, since after storing the numbers may be lower than
// planned.
QString foreignImportSummary(int passwords, int totpEntries, int duplicates, int unsupported, int failed,
                             int sameName) {
    QString text =
        QStringLiteral("导入完成：新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个")
            .arg(passwords)
            .arg(totpEntries)
            .arg(duplicates)
            .arg(unsupported)
            .arg(failed);
    if (sameName > 0) {
        text += QStringLiteral("；") + sameNameText(sameName);
    }
    return text;
}

}  // namespace qm
