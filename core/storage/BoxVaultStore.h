#pragma once

#include <functional>
#include <memory>

#include "boxstore/Box.h"
#include "boxstore/BoxFileSystem.h"
#include "boxstore/BoxStore.h"
#include "core/storage/VaultStore.h"

namespace qm {

// How each kind of record is stored (BoxVaultStore.cpp).
struct BoxPasswordCodec;
struct BoxGroupCodec;
struct BoxTotpCodec;

// The vault in the box store: the boxes "passwords", "groups", "settings" and
// "totp" of the data directory. Records are stored as JSON-style maps under
// their id; authenticator secrets sealed under the vault key in "totp".
class BoxVaultStore : public VaultStore {
public:
    static constexpr const char* passwordsBox = "passwords";
    static constexpr const char* groupsBox = "groups";
    static constexpr const char* settingsBox = "settings";
    static constexpr const char* totpBox = "totp";

    // The vault key while unlocked, nothing while locked (read at each use).
    using KeySource = std::function<std::optional<SecureBytes>()>;

    BoxVaultStore(std::shared_ptr<BoxFileSystem> files, KeySource key);
    ~BoxVaultStore() override;

    std::vector<StoreDamage> open(const QString& directory) override;
    void close() override;
    bool isOpen() const override;

    RecordTable<PasswordEntry>& passwords() override;
    RecordTable<PasswordGroup>& groups() override;
    RecordTable<TotpEntry>& totpEntries() override;

    QStringList catchUp() override;
    void setLockWait(std::chrono::milliseconds wait) override { _store.setLockWait(wait); }
    void resealAll(const SecureBytes& from, const SecureBytes& to) override;
    std::shared_ptr<VaultMove> planMove(const QString& target, const QStringList& carriedFiles) override;
    std::function<void()> copyInto(std::shared_ptr<VaultMove> move) override;

    // The open box of that name, for checks of the stored form; raises when closed.
    Box& box(const char* name) const;
    // The box store itself: the recycle bin and the item history keep boxes of
    // their own in it.
    BoxStore& boxStore() { return _store; }
    std::chrono::milliseconds lockWait() const { return _store.lockWait(); }

    // The stored record with its sealed secret under `field` (and, with
    // customFields, its sealed custom field values) moved from `from` to
    // `to`; nothing when nothing in it opens under `from`.
    static std::optional<BoxValue> resealRecord(const BoxValue& record, const char* field,
                                                const SecureBytes& from, const SecureBytes& to,
                                                bool customFields);

private:
    template <class Codec>
    class Table;

    std::shared_ptr<BoxFileSystem> _files;
    KeySource _key;
    BoxStore _store;
    std::shared_ptr<Box> _settings;
    std::unique_ptr<Table<BoxPasswordCodec>> _passwords;
    std::unique_ptr<Table<BoxGroupCodec>> _groups;
    std::unique_ptr<Table<BoxTotpCodec>> _totp;
};

}  // namespace qm
