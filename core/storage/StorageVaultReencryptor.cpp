#include "core/storage/StorageVaultReencryptor.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "common/QmError.h"
#include "common/TimeText.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/BoxJson.h"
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
            return EncryptedData::fromJson(StorageService::_convertJson(value));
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

// Re-seals `field` of every record of the box that opens under `from`, with
// one batched write: the box changes as a whole or not at all.
void reencryptBox(Box& box, const char* field, const SecureBytes& from, const SecureBytes& to) {
    BoxBatch batch = box.batch();
    for (const BoxKey& key : box.keys()) {
        const std::optional<BoxValue> record = box.get(key);
        if (!record) {
            continue;
        }
        const std::optional<EncryptedData> sealed = sealedField(*record, field);
        if (!sealed) {
            continue;  // nothing sealed here (plain legacy secret, unreadable record)
        }
        QString secret;
        try {
            secret = EncryptionService::decrypt(*sealed, from);
        } catch (const std::exception&) {
            continue;  // already under `to`, or under neither key
        }
        batch.put(key, withField(*record, field, EncryptionService::encrypt(secret, to)));
    }
    box.putAll(batch);
}

// Every record of the box in its JSON form, secrets as stored; plain legacy
// secrets under `plainField` are sealed with the key so the file holds none.
Json recordsOf(Box& box, const char* plainField, const SecureBytes& key) {
    Json records = Json::array();
    for (const BoxKey& boxKey : box.keys()) {
        const std::optional<BoxValue> record = box.get(boxKey);
        if (!record || !record->isMap()) {
            continue;
        }
        Json json;
        try {
            json = StorageService::_convertJson(*record);
        } catch (const std::exception&) {
            continue;
        }
        if (plainField) {
            if (auto plain = json.find(plainField); plain != json.end() && plain->is_string()) {
                *plain = EncryptionService::encrypt(QString::fromStdString(plain->get<std::string>()), key)
                             .toJson();
            }
        }
        records.push_back(std::move(json));
    }
    return records;
}

}  // namespace

StorageVaultReencryptor::StorageVaultReencryptor(StorageService& storage) : _storage(storage) {}

QString StorageVaultReencryptor::recoveryFilePath() const {
    return QDir(_storage.dataDirectory()).filePath(QString::fromLatin1(recoveryFileName));
}

QCoro::Task<> StorageVaultReencryptor::writeRecoveryBackup(SecureBytes oldKey, QString oldSaltHex,
                                                           QString oldVerifierJson) {
    _storage._ensureInitialized();
    Json document = Json::object();
    document["kind"] = "quillmere_master_password_recovery";
    document["createdAt"] = toTimeText(Timestamp::now()).toStdString();
    // With these two the old password opens every secret below.
    document["masterSalt"] = oldSaltHex.toStdString();
    document["passwordVerifier"] = oldVerifierJson.toStdString();
    document["passwords"] = recordsOf(_storage._box(StorageService::passwordsBox), nullptr, oldKey);
    document["totp"] = recordsOf(_storage._box(StorageService::totpBox), "secret", oldKey);

    const QString path = recoveryFilePath();
    QSaveFile file(path);
    const std::string text = document.dump();
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        throw QmError(
            QStringLiteral("Cannot write the recovery file \"%1\": %2").arg(path, file.errorString()));
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    co_return;
}

QCoro::Task<> StorageVaultReencryptor::reencryptAll(SecureBytes from, SecureBytes to) {
    _storage._ensureInitialized();
    reencryptBox(_storage._box(StorageService::passwordsBox), "encryptedPassword", from, to);
    reencryptBox(_storage._box(StorageService::totpBox), "secret", from, to);
    co_return;
}

QCoro::Task<> StorageVaultReencryptor::removeRecoveryBackup() {
    const QString path = recoveryFilePath();
    if (QFile::exists(path) && !QFile::remove(path)) {
        throw QmError(QStringLiteral("Cannot delete the recovery file \"%1\"").arg(path));
    }
    co_return;
}

}  // namespace qm
