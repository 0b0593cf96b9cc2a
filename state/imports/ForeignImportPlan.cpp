/*
 * Compares the items of an export with the vault and sorts them into additions, duplicates and
 * same-name additions, without storing anything. For passwords it keeps, under a digest of title,
 * user name and website, the digests of the forms already present; the stored items fill this
 * table first, and each accepted item joins it, so repeats within the file are caught too. Groups
 * grow the same way as items are accepted. Authenticator entries go through a simpler set of text
 * keys. The remaining functions turn a finished plan or its counts into text.
 */
#include "state/imports/ForeignImportPlan.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <algorithm>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "state/passwords/GroupRules.h"

namespace qm {

namespace {

// This id is part of the form digest, so an ungrouped item matches a stored one only if that one
// carries the same id.
const QString kNoGroup = QStringLiteral("default");

// Spelling differences in the secret are levelled out: "ab cd==" and "ABCD" give the same key.
// Issuer and account are compared exactly, including case.
QString totpKey(const TotpEntry& entry) {
    QString secret = entry.secret.toUpper();
    secret.remove(QLatin1Char(' '));
    secret.remove(QLatin1Char('='));
    const QChar sep(0x1f);
    return secret + sep + entry.issuer + sep + entry.account + sep + QString::number(entry.digits) + sep +
           QString::number(entry.period) + sep + entry.algorithm.toUpper();
}

// Items are compared by digests of their parts, so a file of a million
// items is planned without a second copy of every text, and no secret is
// copied at all. Each part goes in with its length: parts never run together.
using Digest = QByteArray;

void addPart(QCryptographicHash& hash, QStringView part) {
    // The length goes in as eight bytes ahead of the text. Thus "ab", "c" hashes as 2, ab, 1, c
    // and differs from "a", "bc", which hashes as 1, a, 2, bc.
    const qint64 length = part.size();
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&length), sizeof length));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(part.utf16()), part.size() * 2));
}

Digest digestOf(std::initializer_list<QStringView> parts, const QStringList& moreParts = {}) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QStringView part : parts) {
        addPart(hash, part);
    }
    for (const QString& part : moreParts) {
        addPart(hash, part);
    }
    // Half of the 32-byte hash is kept to save memory. A real digest is thus 16 bytes long, which
    // leaves the empty one free to mean "could not be opened".
    return hash.result().left(16);
}

Digest nameDigest(const QString& title, const QString& username, const QString& website) {
    return digestOf({title, username, website});
}

// What an item would be stored as, beside its name, id and times. A secret
// that could not be opened gives an empty digest, which matches nothing.
// fieldParts: the custom fields' names and clear values, in stored order.
Digest formDigest(const std::optional<QString>& secret, const QString& notes, const QString& groupId,
                  PasswordEntryType type, const QStringList& fieldParts = {}) {
    if (!secret) {
        return {};
    }
    return digestOf({*secret, notes, groupId, passwordEntryType::value(type)}, fieldParts);
}

// The custom fields an item of the file would be stored with, clear.
QStringList fieldPartsOf(const ForeignPassword& item) {
    QStringList parts;
    // Order counts in the digest: the same pairs listed differently do not match. Whether a field
    // is hidden leaves no trace in the parts, just as the overload for stored items drops the
    // difference between sealed and plain values.
    for (const auto* fields : {&item.fields, &item.hiddenFields}) {
        for (const auto& [name, value] : *fields) {
            parts << name << value;
        }
    }
    return parts;
}

// A stored item's custom fields with sealed values opened; nothing when one
// does not open (the item then matches nothing).
std::optional<QStringList> fieldPartsOf(const PasswordEntry& entry, const SecureBytes& vaultKey) {
    QStringList parts;
    for (const auto& [name, value] : entry.customFields.value_or(PasswordEntry::CustomFields())) {
        try {
            parts << name << (sealedfield::isSealed(value) ? sealedfield::open(value, vaultKey) : value);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return parts;
}

bool contains(const std::vector<Digest>& forms, const Digest& form) {
    // Without the empty check, two items that could not be opened would count as equal.
    return !form.isEmpty() && std::find(forms.begin(), forms.end(), form) != forms.end();
}

std::optional<QString> openSecret(const PasswordEntry& entry, const SecureBytes& vaultKey) {
    try {
        return EncryptionService::decrypt(entry.encryptedPassword, vaultKey);
    } catch (const QmError&) {
        return std::nullopt;
    }
}

// The forms already present under each name: stored items (only those named
// like an item of the file are opened) and, as planning goes on, the file's
// earlier items.
QHash<Digest, std::vector<Digest>> presentForms(const ForeignExport& source,
                                                const std::vector<PasswordEntry>& entries,
                                                const SecureBytes& vaultKey) {
    // Collecting the file's names first keeps decryption down to the stored items that could match
    // at all.
    QSet<Digest> names;
    for (const ForeignPassword& item : source.passwords) {
        names.insert(nameDigest(item.title, item.username, item.website));
    }
    QHash<Digest, std::vector<Digest>> present;
    for (const PasswordEntry& entry : entries) {
        const Digest name = nameDigest(entry.title, entry.username, entry.website);
        if (names.contains(name)) {
            std::optional<QString> secret = openSecret(entry, vaultKey);
            std::optional<QStringList> fields = fieldPartsOf(entry, vaultKey);
            // One unreadable field makes the whole item unreadable. Its empty digest is still
            // pushed below, so a file item of that name is added and counted as same-name, not
            // dropped as a duplicate.
            if (!fields) {
                secret.reset();
            }
            present[name].push_back(formDigest(secret, entry.notes.value_or(QString()), entry.groupId,
                                               entry.type, fields.value_or(QStringList())));
            // The clear secret is needed just for its digest, so it is overwritten right after.
            if (secret) {
                secret->fill(QChar(0));
            }
        }
    }
    return present;
}

}  // namespace

ForeignImportPlan planForeignImport(ForeignExport source, const std::vector<PasswordEntry>& entries,
                                    const std::vector<PasswordGroup>& groups,
                                    const std::vector<TotpEntry>& totpEntries, const SecureBytes& vaultKey) {
    ForeignImportPlan plan;
    plan.existingGroups = groups;
    plan.unsupported = source.unsupported;
    plan.failures = source.failures;

    QHash<Digest, std::vector<Digest>> present = presentForms(source, entries, vaultKey);
    // Holds the existing groups plus those planned so far. A second item naming a new group
    // therefore finds it by name, and the refusal check counts the planned groups as well.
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
                // The line joins the notes before the digest is taken. An item stored with it by
                // an earlier import is thus recognised when the same file is read again and the
                // group is still refused.
                const QString line =
                    QCoreApplication::translate("ForeignImportPlan", "原分组：") + item.groupName;
                item.notes = item.notes.isEmpty() ? line : item.notes + QLatin1Char('\n') + line;
            }
        }
        // A name not seen before gets an empty list here. The reference holds only as long as
        // nothing else is inserted into the table, so the rest of this pass must not do so.
        std::vector<Digest>& forms = present[nameDigest(item.title, item.username, item.website)];
        // With a group still to be made there is nothing to compare: had an earlier item of the
        // file gone there, the group would already be in the list.
        if (!makeGroup &&
            contains(forms, formDigest(item.secret, item.notes, groupId, item.type, fieldPartsOf(item)))) {
            ++plan.duplicates;
            continue;
        }
        // For one name with secrets x, y and x in the file and nothing stored, the first is added,
        // the second is added and raises this count to 1, and the third is a duplicate.
        if (!forms.empty()) {
            ++plan.sameName;
        }
        if (makeGroup) {
            // The second argument is the number of groups known so far: with 3 existing groups the
            // first new one gets 3, the next 4.
            PasswordGroup group = groupRules::newGroup(item.groupName, qint64(allGroups.size()));
            groupId = group.id;
            allGroups.push_back(group);
            plan.newGroups.push_back(std::move(group));
        }
        // Taken after the group id is final, so that later items compare against the real group,
        // and before the item is moved away in the next statement.
        forms.push_back(formDigest(item.secret, item.notes, groupId, item.type, fieldPartsOf(item)));
        plan.passwords.push_back({std::move(item), groupId});
    }

    // Stored and accepted entries share one set, so a repeat within the file is dropped like one
    // already in the vault. Both kinds of item add to the same duplicate count.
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
    // An id in neither list yields an empty name, which previewLines shows as a dash.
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
        // Without an issuer the account stands alone, which avoids a title that begins with a
        // colon.
        const QString title =
            entry.issuer.isEmpty() ? entry.account : entry.issuer + QLatin1Char(':') + entry.account;
        lines.append(QCoreApplication::translate("ForeignImportPlan", "验证器\t") + title +
                     QStringLiteral("\t—"));
    }
    return lines;
}

QStringList ForeignImportPlan::problemLines() const {
    QStringList lines;
    // Duplicates appear in the summary count but have no line here.
    for (const QString& failure : failures) {
        lines.append(QCoreApplication::translate("ForeignImportPlan", "失败：") + failure);
    }
    for (const QString& item : unsupported) {
        lines.append(QCoreApplication::translate("ForeignImportPlan", "不支持：") + item);
    }
    return lines;
}

QString ForeignImportPlan::previewSummary() const {
    // Each arg call fills the lowest placeholder left, so the calls must keep the order of the
    // numbers in the text.
    QString text =
        QCoreApplication::translate("ForeignImportPlan",
                                    "将新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个")
            .arg(passwords.size())
            .arg(totpEntries.size())
            .arg(duplicates)
            .arg(unsupported.size())
            .arg(failures.size());
    if (sameName > 0) {
        text += QCoreApplication::translate("ForeignImportPlan", "；") + sameNameText(sameName);
    }
    return text;
}

QString sameNameText(int sameName) {
    // Empty for zero or less; both summaries test the count themselves so that no separator is
    // left hanging.
    return sameName > 0 ? QCoreApplication::translate("ForeignImportPlan",
                                                      "另有 %1 个同名条目（密码不同）已作为新条目导入")
                              .arg(sameName)
                        : QString();
}

QString foreignImportSummary(int passwords, int totpEntries, int duplicates, int unsupported, int failed,
                             int sameName) {
    QString text = QCoreApplication::translate(
                       "ForeignImportPlan",
                       "导入完成：新增 %1 个密码、%2 个验证器，跳过 %3 个重复、%4 个不支持，失败 %5 个")
                       .arg(passwords)
                       .arg(totpEntries)
                       .arg(duplicates)
                       .arg(unsupported)
                       .arg(failed);
    if (sameName > 0) {
        text += QCoreApplication::translate("ForeignImportPlan", "；") + sameNameText(sameName);
    }
    return text;
}

}  // namespace qm
