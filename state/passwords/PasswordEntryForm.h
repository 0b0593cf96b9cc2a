#pragma once

#include <QString>
#include <optional>

#include "core/models/PasswordEntry.h"
#include "core/models/PasswordEntryType.h"
#include "crypto/SecureBytes.h"

namespace qm {

// The add and edit forms of a password item, without widgets: which labels and
// requirements each type has, what a save refuses, and the entry a save stores
// (its secret sealed with the vault key). The passwords screen and the command
// line both build entries here.
namespace passwordEntryForm {

// The labels of the fields that change with the type.
struct Labels {
    QString address;
    bool addressRequired = false;
    QString username;
    QString secret;
};

Labels labelsFor(PasswordEntryType type);

// The form's values, exactly as typed.
struct Values {
    QString title;
    QString website;
    QString username;
    QString secret;
    QString notes;                   // empty: no notes
    std::optional<QString> groupId;  // none: no group
    PasswordEntryType type = PasswordEntryType::website;
    bool syncEnabled = true;

    // The entry's own values, its secret given separately (it is stored sealed).
    static Values of(const PasswordEntry& entry, QString secret);
    bool operator==(const Values&) const = default;
};

// Messages under the fields ("请输入标题", "请输入" + label); empty when fine.
// Only emptiness counts: spaces are content.
struct Problems {
    QString title;
    QString website;
    QString username;
    QString secret;

    bool ok() const { return title.isEmpty() && website.isEmpty() && username.isEmpty() && secret.isEmpty(); }
};

Problems validate(const Values& values);

// A new entry with a random id, the secret sealed with key. Raises the general
// error "密码库已锁定" when there is no key.
PasswordEntry buildNew(const Values& values, const std::optional<SecureBytes>& key);

// The edited copy of original: id, creation time and custom fields kept, the
// secret sealed again (so the ciphertext changes on every save), updatedAt now.
PasswordEntry buildEdited(const PasswordEntry& original, const Values& values,
                          const std::optional<SecureBytes>& key);

}  // namespace passwordEntryForm
}  // namespace qm
