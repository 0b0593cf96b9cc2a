#pragma once

#include <QTemporaryDir>
#include <memory>

#include "core/encryption/EncryptionService.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "crypto/SecureRandom.h"
#include "support/AwaitTask.h"
#include "support/FailingFileSystem.h"

namespace qm::testing {

// An opened storage service in a temporary directory, with a vault key that
// tests can take away (locked) or give back, and box writes that tests can
// make fail (files->failWrites()).
struct TestVault {
    QTemporaryDir root;
    SecureBytes key = SecureRandom::secureBytes(32);
    bool locked = false;
    std::shared_ptr<FailingFileSystem> files = std::make_shared<FailingFileSystem>();
    std::shared_ptr<StorageService> storage = std::make_shared<StorageService>(
        [this]() -> std::optional<SecureBytes> {
            if (locked) {
                return std::nullopt;
            }
            return key.clone();
        },
        files, QString());

    TestVault() { awaitTask(storage->init(root.filePath(QStringLiteral("vault")))); }

    PasswordEntry entry(const QString& id, const QString& title,
                        const QString& username = QStringLiteral("user"),
                        const QString& groupId = QStringLiteral("default")) const {
        PasswordEntry entry;
        entry.id = id;
        entry.title = title;
        entry.username = username;
        entry.encryptedPassword = EncryptionService::encrypt(QStringLiteral("pw"), key);
        entry.groupId = groupId;
        entry.createdAt = Timestamp::now();
        entry.updatedAt = entry.createdAt;
        return entry;
    }

    static PasswordGroup group(const QString& id, const QString& name) {
        PasswordGroup group;
        group.id = id;
        group.name = name;
        group.createdAt = Timestamp::now();
        group.updatedAt = group.createdAt;
        return group;
    }
};

// Messages of the log entries with this source, oldest first.
inline QStringList logMessagesFrom(const QString& source) {
    QStringList messages;
    for (const LogEntry& entry : LogService::instance().logs()) {
        if (entry.source() == source) {
            messages << entry.message();
        }
    }
    return messages;
}

}  // namespace qm::testing
