#include "core/storage/StorageVaultReencryptor.h"

#include <QDir>

#include "common/QmError.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/SealedField.h"
#include "core/storage/BoxJson.h"
#include "core/storage/ItemHistory.h"
#include "core/storage/RecycleBin.h"
#include "core/storage/StorageRecordCodec.h"
#include "core/storage/StorageService.h"

namespace qm {

namespace {

using Json = nlohmann::ordered_json;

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

// Re-seals `field` (and, with customFields, the sealed custom field values)
// of every record of the box that opens under `from`, with one batched
// write: the box changes as a whole or not at all.
void reencryptBox(Box& box, const char* field, const SecureBytes& from, const SecureBytes& to,
                  bool customFields = false) {
    BoxBatch batch = box.batch();
    for (const BoxKey& key : box.keys()) {
        if (const std::optional<BoxValue> record = box.get(key)) {
            if (std::optional<BoxValue> resealed =
                    StorageVaultReencryptor::resealRecord(*record, field, from, to, customFields)) {
                batch.put(key, *resealed);
            }
        }
    }
    box.putAll(batch);
}

}  // namespace

std::optional<BoxValue> StorageVaultReencryptor::resealRecord(const BoxValue& stored, const char* field,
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

StorageVaultReencryptor::StorageVaultReencryptor(StorageService& storage) : _storage(storage) {}

QString StorageVaultReencryptor::journalPath() const {
    return QDir(_storage.dataDirectory()).filePath(QString::fromLatin1(journalFileName));
}

QCoro::Task<> StorageVaultReencryptor::writeJournal(QByteArray text) {
    _storage.ensureInitialized();
    BoxFileSystem& files = *_storage.fileSystem();
    const QString path = journalPath();
    const QString next = path + QStringLiteral(".new");
    try {
        // Created owner-only by the file layer; flushed before it takes the
        // journal's name, so the name never points at a partial journal.
        auto file = files.open(next, true);
        file->write(0, text.constData(), text.size());
        file->sync();
        file.reset();
        files.rename(next, path);
    } catch (...) {
        wipeByteArray(text);
        try {
            files.remove(next);
        } catch (const QmError&) {
        }
        throw;
    }
    wipeByteArray(text);
    files.syncDirectory(_storage.dataDirectory());
    co_return;
}

QCoro::Task<std::optional<QByteArray>> StorageVaultReencryptor::readJournal() {
    _storage.ensureInitialized();
    BoxFileSystem& files = *_storage.fileSystem();
    const QString path = journalPath();
    if (!files.exists(path)) {
        co_return std::nullopt;
    }
    auto file = files.open(path, false);
    QByteArray text = file->read(0, file->size());
    co_return text;
}

QCoro::Task<> StorageVaultReencryptor::removeJournal() {
    _storage.ensureInitialized();
    BoxFileSystem& files = *_storage.fileSystem();
    files.remove(journalPath());
    files.syncDirectory(_storage.dataDirectory());
    co_return;
}

QCoro::Task<> StorageVaultReencryptor::reencryptAll(SecureBytes from, SecureBytes to) {
    _storage.ensureInitialized();
    reencryptBox(_storage._box(StorageService::passwordsBox), "encryptedPassword", from, to, true);
    reencryptBox(_storage._box(StorageService::totpBox), "secret", from, to);
    _storage.recycleBin().reseal(from, to);
    _storage.itemHistory().reseal(from, to);
    co_return;
}

}  // namespace qm
