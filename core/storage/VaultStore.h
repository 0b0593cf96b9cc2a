#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/PasswordEntry.h"
#include "core/models/PasswordGroup.h"
#include "core/models/TotpEntry.h"
#include "crypto/SecureBytes.h"

namespace qm {

class VaultMove;

// An item's id and title, or an authenticator entry's id and name.
struct RecordName {
    QString id;
    QString name;
};

// A table that lost records to damage when it was opened; the damaged file
// was kept at copyPath.
struct StoreDamage {
    int lostRecords = 0;
    QString copyPath;
};

// One kind of vault record, keyed by its id: records in, records out. How
// they are stored (and sealed) is the store's business.
template <class Record>
class RecordTable {
public:
    virtual ~RecordTable() = default;

    // Every readable record in id order; a record that cannot be decoded is
    // skipped. Long reads give the event loop turns and raise when the store
    // closed meanwhile.
    virtual QCoro::Task<std::vector<Record>> all() = 0;
    // The record with that id as all() gives it, or nothing.
    virtual std::optional<Record> find(const QString& id) = 0;
    // Writes the record under its id, replacing one stored there.
    virtual void put(const Record& record) = 0;
    // Writes every record that can be stored in one go (all of them, or
    // none: raised); returns how many could not be stored and were left out
    // (an id the store cannot hold, a secret that cannot be sealed).
    virtual int putAll(const std::vector<Record>& records) = 0;
    // No effect for an id that is not stored.
    virtual void remove(const QString& id) = 0;
    // Every record's id and name, ascending by id, read without decoding the
    // records (empty where the kind has no name).
    virtual std::vector<RecordName> names() = 0;
    // Number of stored records, readable or not.
    virtual qsizetype size() const = 0;
};

// The vault's records behind the storage service: the password items, groups
// and authenticator entries of one data directory, plus the settings the
// vault keeps beside them. Opening, damage, other processes and the move to
// another directory are the store's; which directory, the checks before a
// write and the rules of the records are the service's.
class VaultStore {
public:
    virtual ~VaultStore() = default;

    // Opens every table in the directory; returns the damage found (each
    // table that lost records). Raises on failure.
    virtual std::vector<StoreDamage> open(const QString& directory) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual RecordTable<PasswordEntry>& passwords() = 0;
    virtual RecordTable<PasswordGroup>& groups() = 0;
    virtual RecordTable<TotpEntry>& totpEntries() = 0;

    // Picks up what other processes wrote since the last read; returns the
    // names of the tables that changed.
    virtual QStringList catchUp() = 0;
    // How long a write waits for another process's write.
    virtual void setLockWait(std::chrono::milliseconds wait) = 0;

    // Re-seals every stored secret that opens under `from` with `to`, each
    // table in one write; secrets under neither key stay as they are.
    virtual void resealAll(const SecureBytes& from, const SecureBytes& to) = 0;

    // A move of the whole vault, as stored, to another directory (files
    // named in carriedFiles travel along); inspected and run on a worker.
    virtual std::shared_ptr<VaultMove> planMove(const QString& target, const QStringList& carriedFiles) = 0;
    // Everything stored, as stored, taken now and written by the returned
    // job into the move (run on a worker, after this store may have closed).
    virtual std::function<void()> copyInto(std::shared_ptr<VaultMove> move) = 0;
};

}  // namespace qm
