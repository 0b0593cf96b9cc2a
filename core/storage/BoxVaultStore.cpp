#include "core/storage/BoxVaultStore.h"

#include "common/QmError.h"
#include "core/async/EventLoopSlice.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/logging/LogService.h"
#include "core/storage/BoxJson.h"
#include "core/storage/EncryptedDataAdapter.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/RecycleBin.h"
#include "core/storage/StorageRecordCodec.h"
#include "core/storage/VaultMove.h"

namespace qm {

namespace {

// Every box of the vault folder, the recycle bin's and the item history's too.
constexpr const char* movedBoxes[] = {BoxVaultStore::passwordsBox, BoxVaultStore::groupsBox,
                                      BoxVaultStore::settingsBox,  BoxVaultStore::totpBox,
                                      RecycleBin::boxName,         ItemHistory::boxName};

QmError notOpen() {
    return QmError(QStringLiteral("StorageService not initialized. Call init() first."),
                   QmError::Kind::general, QM_TRACE_HERE);
}

}  // namespace

// Each codec says how one kind of record is stored: its box, whether the box
// may hold anything but maps, the field that names a record, and the two
// conversions (the vault key given for the sealed parts).
struct BoxPasswordCodec {
    using Record = PasswordEntry;
    static constexpr const char* box = BoxVaultStore::passwordsBox;
    static constexpr bool mapsOnly = false;
    static constexpr const char* nameField = "title";
    static Record decode(const BoxValue& value, const std::optional<SecureBytes>& key) {
        return recordcodec::openPasswordRecord(value, key);
    }
    static BoxValue encode(const Record& record, const std::optional<SecureBytes>&) {
        return boxjson::toBoxValue(record.toJson());
    }
};

struct BoxGroupCodec {
    using Record = PasswordGroup;
    static constexpr const char* box = BoxVaultStore::groupsBox;
    static constexpr bool mapsOnly = true;
    static constexpr const char* nameField = nullptr;
    static Record decode(const BoxValue& value, const std::optional<SecureBytes>&) {
        return PasswordGroup::fromJson(recordcodec::textKeyedRecord(value));
    }
    static BoxValue encode(const Record& record, const std::optional<SecureBytes>&) {
        return boxjson::toBoxValue(record.toJson());
    }
};

struct BoxTotpCodec {
    using Record = TotpEntry;
    static constexpr const char* box = BoxVaultStore::totpBox;
    static constexpr bool mapsOnly = true;
    static constexpr const char* nameField = "name";
    static Record decode(const BoxValue& value, const std::optional<SecureBytes>& key) {
        return recordcodec::openTotpRecord(value, key);
    }
    // Raises while locked: a secret is never stored unsealed.
    static BoxValue encode(const Record& record, const std::optional<SecureBytes>& key) {
        return recordcodec::sealedTotpRecord(record, key);
    }
};

// One box holding one kind of record, through its codec.
template <class Codec>
class BoxVaultStore::Table : public RecordTable<typename Codec::Record> {
public:
    using Record = typename Codec::Record;

    Table(std::shared_ptr<Box> box, const KeySource& key) : _box(std::move(box)), _key(key) {}

    bool isOpen() const { return _box->isOpen(); }
    // The box, open or not.
    Box& stored() const { return *_box; }

    Box& box() const {
        if (!_box->isOpen()) {
            throw notOpen();
        }
        return *_box;
    }

    QCoro::Task<std::vector<Record>> all() override {
        // Nothing of this table is touched after a pause: the store may
        // have closed or reopened meanwhile, which the box being closed tells.
        const std::shared_ptr<Box> stored = _box;
        const std::optional<SecureBytes> key = _key();
        std::vector<Record> records;
        EventLoopSlice slice;
        box().refresh();  // other processes may have written since
        for (const BoxKey& id : stored->keys()) {
            if (slice.used()) {
                QCoro::Task<> pausing = slice.nextTurn();
                co_await pausing;
                if (!stored->isOpen()) {
                    throw notOpen();
                }
            }
            if (std::optional<Record> record = decodeStored(*stored, id, key)) {
                records.push_back(std::move(*record));
            }
        }
        co_return records;
    }

    std::optional<Record> find(const QString& id) override {
        box().refresh();  // other processes may have written since
        return decodeStored(box(), BoxKey(id), _key());
    }

    void put(const Record& record) override { box().put(BoxKey(record.id), Codec::encode(record, _key())); }

    int putAll(const std::vector<Record>& records) override {
        const std::optional<SecureBytes> key = _key();
        BoxBatch batch = box().batch();
        int refused = 0;
        for (const Record& record : records) {
            try {
                batch.put(BoxKey(record.id), Codec::encode(record, key));
            } catch (const std::exception&) {
                ++refused;
            }
        }
        if (!batch.isEmpty()) {
            box().putAll(batch);
        }
        return refused;
    }

    void remove(const QString& id) override { box().remove(BoxKey(id)); }

    std::vector<RecordName> names() override {
        std::vector<RecordName> names;
        if (!Codec::nameField) {
            return names;
        }
        box().refresh();
        for (const auto& [id, name] : box().fieldOfEach(QString::fromLatin1(Codec::nameField))) {
            if (!id.isText()) {
                continue;  // records are stored under their text id
            }
            names.push_back({id.text(), name && name->isText() ? name->toText() : QString()});
        }
        return names;
    }

    qsizetype size() const override { return box().length(); }

private:
    // The record stored under id, decoded; nothing for an absent or null
    // record or one the codec raises for (unreadable, or a secret sealed under
    // a key that is not in memory). A box that must hold maps raises for
    // anything else: it holds foreign data.
    static std::optional<Record> decodeStored(const Box& box, const BoxKey& id,
                                              const std::optional<SecureBytes>& key) {
        const std::optional<BoxValue> value = box.get(id);
        if (!value) {
            return std::nullopt;
        }
        if (Codec::mapsOnly) {
            recordcodec::requireMapOrNull(*value, Codec::box, id);
        }
        if (value->isNull()) {
            return std::nullopt;
        }
        try {
            return Codec::decode(*value, key);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

    // Closed with the store; a table keeps its box until the store reopens.
    std::shared_ptr<Box> _box;
    const KeySource& _key;
};

BoxVaultStore::BoxVaultStore(std::shared_ptr<BoxFileSystem> files, KeySource key)
    : _files(std::move(files)), _key(std::move(key)), _store(_files) {}

BoxVaultStore::~BoxVaultStore() = default;

std::vector<StoreDamage> BoxVaultStore::open(const QString& directory) {
    if (_store.home() != directory) {
        // Boxes left open by an earlier failed attempt belong to another directory.
        _store.closeAll();
    }
    LogService& log = LogService::instance();
    const QString logSource = QStringLiteral("StorageService");
    log.d(QStringLiteral("StorageService: 初始化 ") + QLatin1String(BoxStore::storeName) +
              QStringLiteral("..."),
          logSource);
    _store.setHome(directory);
    if (!_store.isAdapterRegistered(EncryptedDataAdapter::id)) {
        log.d(QStringLiteral("StorageService: 注册 EncryptedDataAdapter"), logSource);
        _store.registerAdapter(std::make_shared<EncryptedDataAdapter>());
    }
    log.d(QStringLiteral("StorageService: 打开 boxes..."), logSource);
    const auto openBox = [this](const char* name) { return _store.openBox(QString::fromLatin1(name)); };
    std::shared_ptr<Box> passwords = openBox(passwordsBox);
    std::shared_ptr<Box> groups = openBox(groupsBox);
    _settings = openBox(settingsBox);
    std::shared_ptr<Box> totp = openBox(totpBox);
    std::vector<StoreDamage> damage;
    for (const Box* box : {passwords.get(), groups.get(), _settings.get(), totp.get()}) {
        if (const auto& lost = box->damage()) {
            damage.push_back({lost->lostRecords, lost->copyPath});
        }
    }
    _passwords = std::make_unique<Table<BoxPasswordCodec>>(std::move(passwords), _key);
    _groups = std::make_unique<Table<BoxGroupCodec>>(std::move(groups), _key);
    _totp = std::make_unique<Table<BoxTotpCodec>>(std::move(totp), _key);
    return damage;
}

void BoxVaultStore::close() {
    for (Box* box : {_passwords ? &_passwords->stored() : nullptr, _groups ? &_groups->stored() : nullptr,
                     _settings.get(), _totp ? &_totp->stored() : nullptr}) {
        if (box) {
            box->close();
        }
    }
    _passwords.reset();
    _groups.reset();
    _settings.reset();
    _totp.reset();
}

bool BoxVaultStore::isOpen() const {
    return _passwords && _passwords->isOpen() && _groups && _groups->isOpen() && _totp && _totp->isOpen() &&
           _settings && _settings->isOpen();
}

RecordTable<PasswordEntry>& BoxVaultStore::passwords() {
    if (!_passwords) {
        throw notOpen();
    }
    return *_passwords;
}

RecordTable<PasswordGroup>& BoxVaultStore::groups() {
    if (!_groups) {
        throw notOpen();
    }
    return *_groups;
}

RecordTable<TotpEntry>& BoxVaultStore::totpEntries() {
    if (!_totp) {
        throw notOpen();
    }
    return *_totp;
}

Box& BoxVaultStore::box(const char* name) const {
    const std::shared_ptr<Box> open = isOpen() ? _store.box(QString::fromLatin1(name)) : nullptr;
    if (!open) {
        throw notOpen();
    }
    return *open;
}

QStringList BoxVaultStore::catchUp() {
    QStringList changed;
    for (const char* name : {passwordsBox, groupsBox, settingsBox, totpBox}) {
        Box& open = box(name);
        if (open.refresh()) {
            changed << open.name();
        }
    }
    return changed;
}

namespace {

// The index of a text key in a stored record map, or -1.
int fieldIndex(const BoxValue::Map& map, const char* field) {
    const QString name = QString::fromLatin1(field);
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (map[i].first.isText() && map[i].first.toText() == name) {
            return int(i);
        }
    }
    return -1;
}

// The sealed secret under `field` of a stored record, or nothing when the
// record or the field is not a sealed secret.
std::optional<EncryptedData> sealedField(const BoxValue& record, const char* field) {
    if (!record.isMap()) {
        return std::nullopt;
    }
    const int index = fieldIndex(record.toMap(), field);
    if (index < 0) {
        return std::nullopt;
    }
    const BoxValue& value = record.toMap()[std::size_t(index)].second;
    try {
        if (const auto* data = value.objectAs<EncryptedData>()) {
            return *data;
        }
        if (value.isMap()) {
            return EncryptedData::fromJson(recordcodec::toJson(value));
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

BoxValue withField(const BoxValue& record, const char* field, const EncryptedData& data) {
    BoxValue::Map map = record.toMap();
    map[std::size_t(fieldIndex(map, field))].second = boxjson::toBoxValue(data.toJson());
    return BoxValue(std::move(map));
}

// The record with every sealed custom field value re-sealed from `from` to
// `to`; nothing when none changed.
std::optional<BoxValue> withResealedCustomFields(const BoxValue& record, const SecureBytes& from,
                                                 const SecureBytes& to) {
    if (!record.isMap()) {
        return std::nullopt;
    }
    const int index = fieldIndex(record.toMap(), "customFields");
    if (index < 0 || !record.toMap()[std::size_t(index)].second.isMap()) {
        return std::nullopt;
    }
    BoxValue::Map fields = record.toMap()[std::size_t(index)].second.toMap();
    bool changed = false;
    for (auto& [name, value] : fields) {
        if (value.isText() && sealedfield::isSealed(value.toText())) {
            QString next = sealedfield::reseal(value.toText(), from, to);
            if (next != value.toText()) {
                value = BoxValue(std::move(next));
                changed = true;
            }
        }
    }
    if (!changed) {
        return std::nullopt;
    }
    BoxValue::Map map = record.toMap();
    map[std::size_t(index)].second = BoxValue(std::move(fields));
    return BoxValue(std::move(map));
}

// Re-seals every record of the box (see resealRecord) with one batched
// write: the box changes as a whole or not at all.
void resealBox(Box& box, const char* field, const SecureBytes& from, const SecureBytes& to,
               bool customFields = false) {
    BoxBatch batch = box.batch();
    for (const BoxKey& key : box.keys()) {
        if (const std::optional<BoxValue> record = box.get(key)) {
            if (std::optional<BoxValue> resealed =
                    BoxVaultStore::resealRecord(*record, field, from, to, customFields)) {
                batch.put(key, *resealed);
            }
        }
    }
    box.putAll(batch);
}

}  // namespace

std::optional<BoxValue> BoxVaultStore::resealRecord(const BoxValue& stored, const char* field,
                                                    const SecureBytes& from, const SecureBytes& to,
                                                    bool customFields) {
    std::optional<BoxValue> record = stored;
    bool changed = false;
    // Nothing sealed (plain legacy secret, unreadable record), already
    // under `to`, or under neither key: the secret stays as it is.
    if (const std::optional<EncryptedData> sealed = sealedField(*record, field)) {
        try {
            const QString secret = EncryptionService::decrypt(*sealed, from);
            record = withField(*record, field, EncryptionService::encrypt(secret, to));
            changed = true;
        } catch (const std::exception&) {
        }
    }
    if (customFields) {
        if (std::optional<BoxValue> resealed = withResealedCustomFields(*record, from, to)) {
            record = std::move(resealed);
            changed = true;
        }
    }
    return changed ? record : std::nullopt;
}

void BoxVaultStore::resealAll(const SecureBytes& from, const SecureBytes& to) {
    resealBox(box(passwordsBox), "encryptedPassword", from, to, true);
    resealBox(box(totpBox), "secret", from, to);
}

std::shared_ptr<VaultMove> BoxVaultStore::planMove(const QString& target, const QStringList& carriedFiles) {
    QStringList boxes;
    for (const char* name : movedBoxes) {
        boxes << QString::fromLatin1(name);
    }
    return std::make_shared<VaultMove>(_files, _store.home(), target, boxes, carriedFiles);
}

std::function<void()> BoxVaultStore::copyInto(std::shared_ptr<VaultMove> move) {
    // The stored records themselves are carried over, not their decoded form:
    // authenticator secrets stay sealed (no vault key needed) and records this
    // version cannot read are not lost in the move.
    std::vector<VaultMove::BoxRecords> boxes;
    for (const char* name : movedBoxes) {
        const Box& open = box(name);
        VaultMove::BoxRecords records{QString::fromLatin1(name), {}};
        for (const BoxKey& key : open.keys()) {
            if (auto value = open.get(key)) {
                records.records.emplace_back(key, *value);
            }
        }
        boxes.push_back(std::move(records));
    }
    return [move = std::move(move), boxes = std::move(boxes)] { move->run(boxes); };
}

}  // namespace qm
