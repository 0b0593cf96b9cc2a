#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "boxstore/BoxValue.h"
#include "common/TimeText.h"
#include "core/models/PasswordEntry.h"
#include "crypto/SecureBytes.h"

namespace qm {

class Box;
class BoxStore;
class StorageService;

// Earlier versions of each password item, in a box of their own: an edit
// keeps the version it replaces (its stored form, the secret sealed as it
// was), newest first, at most maxVersions. The record boxes and their stored
// form are not touched by it: backups and sync documents never see history.
//
// A record in the history box, under the item's id:
//   {"versions": [{"changedAt": time text, "changedFields": [field, ...],
//                  "record": the stored record before the change}, ...]}
// changedFields names what the change altered: "title", "website",
// "username", "password", "notes", "groupId", "type", "customFields",
// "syncEnabled".
class ItemHistory {
public:
    static constexpr const char* boxName = "item_history";
    static constexpr int maxVersions = 10;

    struct Version {
        Timestamp changedAt;
        QStringList changedFields;
        // The item as it was (encryptedPassword sealed; read with the vault
        // key, marked unreadable when it does not open).
        PasswordEntry entry;
    };

    explicit ItemHistory(StorageService& storage);
    ~ItemHistory();
    ItemHistory(const ItemHistory&) = delete;
    ItemHistory& operator=(const ItemHistory&) = delete;

    // The item's earlier versions, newest first; versions that cannot be read
    // are left out.
    std::vector<Version> versions(const QString& id);

    // Saves an edited item, first keeping the stored version it replaces
    // when anything but its times changed. A failed save leaves the history
    // as it was.
    QCoro::Task<> saveEdited(PasswordEntry entry);
    // Makes version `index` (0: newest) current again, dated now (in no
    // group when its group no longer exists), keeping the current version in
    // the history first. Raises for an item or version that does not exist.
    QCoro::Task<> restoreVersion(QString id, int index);
    // Adds versions of an item that came with it from elsewhere (imported
    // old passwords), newest first, each a stored record.
    QCoro::Task<> addImported(QString id, std::vector<std::pair<Timestamp, BoxValue>> versions);

    // Deletes the item's history (no effect when it has none).
    void forget(const QString& id);
    // Deletes the history of items stored neither in the vault nor in the bin.
    void forgetOrphans();

    // Re-seals every kept secret that opens under `from` with `to`, in one
    // batched write (part of the master password change).
    void reseal(const SecureBytes& from, const SecureBytes& to);

    // What the change from `before` (a stored record) to `after` altered;
    // secrets are compared opened when the key opens both.
    static QStringList changedFields(const BoxValue& before, const BoxValue& after,
                                     const std::optional<SecureBytes>& key);

private:
    friend class StorageService;

    void _open(BoxStore& store);
    void _close();
    Box& _box() const;
    BoxValue::List _stored(const QString& id) const;
    // Writes the versions (newest first) of the item; an empty list removes it.
    void _write(const QString& id, const BoxValue::List& versions);

    StorageService& _storage;
    std::shared_ptr<Box> _history;
};

}  // namespace qm
