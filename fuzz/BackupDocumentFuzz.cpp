// libFuzzer target for backup documents. The first byte picks what the rest
// is: a whole document as read from a file or a sync server, or the content
// of a backup, which is sealed with a fixed key first so the checks after
// decryption and the record readers see it too. Refusals are QmErrors (or the
// password request); nothing may crash.

#include <QCoroTask>

#include "common/QmError.h"
#include "core/backup/BackupService.h"
#include "core/encryption/EncryptionService.h"
#include "core/json/JsonText.h"
#include "core/models/PasswordEntry.h"
#include "core/models/PasswordGroup.h"
#include "core/models/TotpEntry.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "fuzz/FuzzSupport.h"
#include "platform/CredentialStore.h"
#include "platform/StandardFolders.h"
#include "tests/support/AwaitTask.h"

namespace {

using Json = nlohmann::ordered_json;

// Never reached by decryption; present because the service needs one.
class NoCredentials : public qm::CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<> write(QString, QString) override { co_return; }
    QCoro::Task<> remove(QString) override { co_return; }
};

const qm::SecureBytes& fixedKey() {
    static const QByteArray bytes(32, '\x5a');
    static const qm::SecureBytes key(bytes.constData(), std::size_t(bytes.size()));
    return key;
}

void readRecords(const Json& payload) {
    const auto each = [&](const char* list, auto read) {
        const auto it = payload.find(list);
        if (it == payload.end() || !it->is_array()) {
            return;
        }
        for (const Json& record : *it) {
            try {
                read(record);
            } catch (const qm::QmError&) {
            }
        }
    };
    each("passwords",
         [](const Json& r) { qm::fuzz::require(qm::PasswordEntry::fromJson(r).toJson().is_object()); });
    each("groups",
         [](const Json& r) { qm::fuzz::require(qm::PasswordGroup::fromJson(r).toJson().is_object()); });
    each("totpEntries",
         [](const Json& r) { qm::fuzz::require(qm::TotpEntry::fromJson(r).toJson().is_object()); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::fuzz::ensureApplication();
    if (size == 0) {
        return 0;
    }
    static qm::StorageService storage;
    static qm::AuthService auth(std::make_shared<NoCredentials>(), nullptr);
    static qm::StandardFolders folders;
    qm::BackupService backups(storage, auth, folders);

    const QByteArray rest = qm::fuzz::bytes(data + 1, size - 1);
    try {
        Json document;
        if (data[0] % 2 == 0) {
            document = qm::jsontext::parse(rest);
        } else {
            const qm::EncryptedData sealed =
                qm::EncryptionService::encrypt(QString::fromUtf8(rest), fixedKey());
            document = Json::object();
            document["version"] = "1.0";
            document["encrypted"] = true;
            document["data"] = sealed.toJson();
        }
        // QCoro::waitFor alone never returns from a task that raises.
        const qm::DecryptedBackup opened =
            qm::testing::awaitTask(backups.decryptBackup(document, fixedKey().clone()));
        readRecords(opened.payload);
    } catch (const qm::QmError&) {
    } catch (const qm::BackupPasswordRequired&) {
    }
    return 0;
}
