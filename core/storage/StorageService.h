#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/FileIdentity.h"
#include "core/models/PasswordEntry.h"
#include "core/models/PasswordGroup.h"
#include "core/models/TotpEntry.h"
#include "core/storage/MoveTarget.h"
#include "core/storage/VaultStore.h"
#include "crypto/SecureBytes.h"

namespace qm {

class BoxFileSystem;
class BoxVaultStore;
class Box;
class ItemHistory;
class RecycleBin;

// The only component that touches the vault files: the data directory (which
// one, whether it can be written, whether another process moved it) and the
// records in it, through the vault store (BoxVaultStore: the box store).
//
// Authenticator secrets are kept sealed under the vault key and opened on
// read; everything returned by this class holds them as Base32 text.
//
// One instance per process, used on the UI thread. The store is synchronous;
// the tasks that read every record give the event loop a turn every few
// milliseconds, so a large vault does not freeze the window (a small one
// never suspends). The whole vault as one document (backups, sync, imports)
// is core/storage/VaultDocument.
class StorageService {
public:
    // The vault key while unlocked (a copy), nothing while locked. Read by the
    // authenticator operations each time they run.
    using MasterKeySource = std::function<std::optional<SecureBytes>()>;

    static constexpr const char* writeProbeName = ".write_test";
    // Left in a directory the vault was moved away from, holding the new
    // directory: processes that still have the old one open stop writing there.
    static constexpr const char* movedMarkerName = "vault_moved_to";
    // The probe file this process writes and deletes to check the directory.
    static QString writeProbeFileName();

    // files: the file layer under the vault (nothing: the system's);
    // documentsDirectory: the user's documents folder (default directory and
    // base of relative directories); empty means the platform's.
    explicit StorageService(MasterKeySource masterKey = {}, std::shared_ptr<BoxFileSystem> files = nullptr,
                            QString documentsDirectory = {});
    ~StorageService();
    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    // Start-up connects the service to the vault key of AuthService.
    void setMasterKeySource(MasterKeySource masterKey);
    // Runs before every change of a record (save, delete, import) and raises
    // to refuse it: start-up refuses changes sealed with a key another
    // process has since replaced.
    void setWriteCheck(std::function<void()> check) { _writeCheck = std::move(check); }

    // Opens the store in the directory (empty: defaultDataDirectory() of the
    // documents folder), after checking that files can be created there.
    // Logs and raises on failure. A second call while open only logs.
    QCoro::Task<> init(QString dataDirectory);
    // Raises QmError "StorageService not initialized. Call init() first."
    // unless initialised with the store open.
    void ensureInitialized() const;
    // ensureInitialized, then the checks every change passes (the vault was
    // not moved away, the write check).
    void ensureWritable() const;

    bool isInitialized() const { return _initialized; }
    // The user's notice for a box that lost records to damage when it was opened.
    static QString damageNotice(int lostRecords, const QString& copyPath);
    // The notices of damage found by the opens so far, each returned once.
    QStringList takeDamageNotices();
    // Whether any password item, group or authenticator entry is stored,
    // readable or not, also in the recycle bin or history (after ensureInitialized).
    bool holdsRecords() const;
    // Absolute path of the open data directory (empty before init).
    const QString& dataDirectory() const { return _dataDirectory; }

    // Every readable entry, ascending by id; unreadable records are skipped.
    // While unlocked, an entry whose password does not open with the vault
    // key is returned marked unreadable.
    QCoro::Task<std::vector<PasswordEntry>> getPasswordEntries();
    // The entry with that id as getPasswordEntries gives it, or nothing.
    std::optional<PasswordEntry> getPasswordEntry(const QString& id);
    // Writes under entry.id (replacing a stored entry with that id).
    QCoro::Task<> savePasswordEntry(PasswordEntry entry);
    // No effect for an id that is not stored.
    QCoro::Task<> deletePasswordEntry(QString id);
    // Writes every record that can be stored in one go (all of them, or none:
    // raised); returns how many could not be stored and were left out.
    int saveAll(const std::vector<PasswordEntry>& entries);
    int saveAll(const std::vector<PasswordGroup>& groups);
    int saveAll(const std::vector<TotpEntry>& entries);

    // A stored value that is neither null nor a map raises.
    QCoro::Task<std::vector<PasswordGroup>> getGroups();
    QCoro::Task<> saveGroup(PasswordGroup group);
    QCoro::Task<> deleteGroup(QString id);

    // Secrets are opened with the vault key; an entry whose secret cannot be
    // opened (locked vault, other key, damaged) is returned marked
    // unreadable, with an empty secret. Plain-text secrets written by earlier
    // versions are returned as they are.
    QCoro::Task<std::vector<TotpEntry>> getTotpEntries();
    // The entry with that id as getTotpEntries gives it, or nothing.
    std::optional<TotpEntry> getTotpEntry(const QString& id);
    // Raises "Master key not available. User must be unlocked first." while
    // locked, and refuses an entry marked unreadable; otherwise stores the
    // secret encrypted under the vault key.
    QCoro::Task<> saveTotpEntry(TotpEntry entry);
    QCoro::Task<> deleteTotpEntry(QString id);

    // Every stored item's id and title, or authenticator entry's id and name,
    // ascending by id, read without opening the records: finding one record
    // by its name costs a scan of names, not of whole records.
    std::vector<RecordName> passwordTitles();
    std::vector<RecordName> totpNames();

    // The directory another process moved the vault to since this one opened
    // it (its marker appeared); nothing while it is still the vault's place.
    // Every change refuses to write once there is one.
    std::optional<QString> movedTo() const;
    // What a process still on the old directory is told.
    static QString movedText(const QString& target);

    // What a move to the directory would find there (off the interface thread).
    QCoro::Task<MoveTarget> inspectMoveTarget(QString directory);
    // Copies the vault into another directory and continues there, as one
    // transaction: the copy is written and read back while the old directory
    // stays open, and any failure leaves the service on the old directory
    // with the target as it was (the reason raised). The old directory and
    // its files are left as they are; remembering the new directory for the
    // next start is the caller's task. A target holding another vault is
    // refused; one holding an earlier copy of this vault is replaced only
    // with replaceEarlierCopy.
    QCoro::Task<> changeDataDirectory(QString directory, bool replaceEarlierCopy = false);

    // How long a write waits for another process's write (default 5 s).
    void setLockWait(std::chrono::milliseconds wait);
    // Picks up what other processes wrote to the vault since it was last read
    // (every read does this itself); returns the names of the boxes that changed.
    QStringList catchUp();

    // Closes the four boxes; does nothing when not initialised.
    QCoro::Task<> close();

    // Deleted items and authenticator entries, and earlier versions of items,
    // each in a box of their own beside the records (after init).
    RecycleBin& recycleBin() const { return *_recycleBin; }
    ItemHistory& itemHistory() const { return *_itemHistory; }

    // The file layer under the vault; files written next to it go through it too.
    const std::shared_ptr<BoxFileSystem>& fileSystem() const { return _files; }

private:
    // The re-encryption re-seals the stored records; tests look at the stored form.
    friend class StorageVaultReencryptor;
    // The bin and the history keep records in their stored form.
    friend class RecycleBin;
    friend class ItemHistory;
    friend struct StorageServiceTestAccess;

    // The open store (after ensureInitialized).
    VaultStore& _vault() const;
    // The store as the box store it is, for the stored form.
    BoxVaultStore& _boxStore() const;
    // The open box of that name (after ensureInitialized).
    Box& _box(const char* name) const;
    // The vault key now, or nothing while locked.
    std::optional<SecureBytes> _masterKey() const;
    QString _movedMarkerPath(const QString& directory) const;
    void _writeMovedMarker(const QString& target) const;
    QString _resolveDirectory(const QString& dataDirectory, bool* isDefault) const;
    void _writeProbe(const QString& directory) const;
    std::shared_ptr<VaultMove> _planMove(const QString& directory) const;

    MasterKeySource _masterKeySource;
    std::function<void()> _writeCheck;
    std::shared_ptr<BoxFileSystem> _files;
    QString _documentsDirectory;
    std::unique_ptr<VaultStore> _store;
    std::unique_ptr<RecycleBin> _recycleBin;
    std::unique_ptr<ItemHistory> _itemHistory;
    QString _dataDirectory;
    // The move marker the directory held when it was opened: an earlier move
    // away from it, which this process is not concerned by.
    std::optional<FileIdentity> _movedMarkerAtOpen;
    QStringList _damageNotices;
    bool _initialized = false;
};

}  // namespace qm
