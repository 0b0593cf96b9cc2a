#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "boxstore/BoxKey.h"
#include "boxstore/BoxValue.h"
#include "common/TimeText.h"
#include "crypto/SecureBytes.h"

namespace qm {

class Box;
class BoxStore;
class StorageService;

// Deleted password items and authenticator entries, kept in a box of their
// own exactly as they were stored (secrets sealed under the vault key) until
// they are restored, deleted for good, or older than keepDays. The record
// boxes and their stored form are not touched by it: backups and sync
// documents never see the bin.
//
// A record in the bin box, under "<kind>/<id>":
//   {"kind": "password"|"totp", "id": id, "deletedAt": time text,
//    "record": the stored record as it was in its box}
//
// Moving in and out writes the bin first and the record box second, under
// the bin's own lock file, so a stop between the two leaves the record in
// both places (never in neither); the next open drops such a copy from the
// bin, which keeps the record where it was before the interrupted step.
class RecycleBin {
public:
    static constexpr const char* boxName = "recycle_bin";
    // Held across the two writes of a move, and while an open tidies up.
    static constexpr const char* moveLockName = "recycle_bin.move.lock";
    static constexpr int keepDays = 30;

    enum class Kind { password, totp };

    // One deleted record as the bin lists it (nothing is opened).
    struct Item {
        Kind kind = Kind::password;
        QString id;
        // Title and user name of an item; display name and account of an
        // authenticator entry.
        QString name;
        QString detail;
        Timestamp deletedAt;
        // The stored record, sealed as it was.
        BoxValue record;
    };

    explicit RecycleBin(StorageService& storage);
    ~RecycleBin();
    RecycleBin(const RecycleBin&) = delete;
    RecycleBin& operator=(const RecycleBin&) = delete;

    static QString kindWord(Kind kind);
    // The key of a deleted record in the bin box.
    static BoxKey keyOf(Kind kind, const QString& id);

    // Every deleted record, newest deletion first.
    std::vector<Item> items();
    std::optional<Item> item(Kind kind, const QString& id);

    // Moves the stored record into the bin, then removes it from its box.
    // No effect when no record with that id is stored.
    QCoro::Task<> moveToBin(Kind kind, QString id);
    // Puts the record back as it was stored, then removes it from the bin.
    // An item whose group no longer exists goes to no group ("default").
    // Raises when the bin has no such record or a record with the same id is
    // stored again (nothing is overwritten).
    QCoro::Task<> restore(Kind kind, QString id);
    // Deletes the record for good (and an item's history). No effect when absent.
    QCoro::Task<> purge(Kind kind, QString id);
    // Deletes every record of the bin for good.
    QCoro::Task<> purgeAll();
    // Deletes the records deleted keepDays or more before now; returns how many.
    int expire(const Timestamp& now);

    // Re-seals the secrets of every record that opens under `from` with `to`,
    // in one batched write (part of the master password change).
    void reseal(const SecureBytes& from, const SecureBytes& to);

private:
    friend class StorageService;

    void _open(BoxStore& store);
    void _close();
    // Drops copies of records that are stored in their own box as well (a
    // move that stopped half way). Run by the open; never raises (logs).
    void _dropRestoredCopies();
    Box& _bin() const;
    Box& _source(Kind kind) const;
    static std::optional<Item> _decode(const BoxValue& value);
    // Removes the bin records, and the history of items among them.
    void _purge(const std::vector<Item>& items);

    StorageService& _storage;
    std::shared_ptr<Box> _box;
};

}  // namespace qm
