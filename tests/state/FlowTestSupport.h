/*
 * Builds a complete unlocked vault in a temporary directory for tests of the state flows. The
 * constructor sets up the master password, opens storage that takes its key from the auth service,
 * and then puts both into the registry with the folders, credentials and preferences. Code given
 * that registry therefore works on the same objects the test can inspect through the struct.
 * Member order matters, because later members are built from earlier ones and destroyed before
 * them.
 */
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "boxstore/BoxFileSystem.h"
#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "platform/Folders.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "state/registry/Providers.h"
#include "state/settings/SettingsNotifier.h"
#include "state/update/AutoUpdateManagerProvider.h"
#include "support/AwaitTask.h"
#include "support/InMemoryPreferences.h"

namespace qm::testing {

class TempFolders : public Folders {
public:
    explicit TempFolders(QString root) : _root(std::move(root)) {}
    QString documents() const override { return _root; }
    QString downloads() const override { return _root; }
    QString temporary() const override { return _root; }

private:
    QString _root;
};

// An unlocked vault as the window has it: a master password set up in an
// in-memory credential store, storage sealed with its key, and a registry
// that hands these out.
struct UnlockedVault {
    static inline const QString masterPassword = QStringLiteral("master password");

    // Declared first so it is destroyed last: the directory is removed after the struct has let go
    // of its registry and storage.
    QTemporaryDir root;
    std::shared_ptr<InMemoryCredentialStore> credentials = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<AuthService> auth =
        std::make_shared<AuthService>(credentials, std::make_shared<UnavailableBiometricAuthenticator>());
    std::shared_ptr<StorageService> storage;
    Registry registry;

    UnlockedVault() {
        // Comes before storage is opened, so the auth service holds a master key when the callback
        // below asks for it.
        awaitTask(auth->setupMasterPassword(masterPassword));
        // The callback captures a plain pointer and does not keep the auth service alive. A copy
        // of storage that outlives this struct must not call it.
        AuthService* keyHolder = auth.get();
        storage = std::make_shared<StorageService>([keyHolder] { return keyHolder->masterKeyCopy(); },
                                                   BoxFileSystem::standard(), root.path());
        awaitTask(storage->init(root.filePath(QStringLiteral("vault"))));
        // A sibling of the vault directory, not a child, so a test can check that it stayed empty.
        QDir(root.path()).mkpath(QStringLiteral("backups"));
        registry.overrideWithValue(storageServiceProvider, storage);
        registry.overrideWithValue(authServiceProvider, auth);
        registry.overrideWithValue(credentialStoreProvider, std::shared_ptr<CredentialStore>(credentials));
        registry.overrideWithValue(foldersProvider, std::shared_ptr<Folders>(std::make_shared<TempFolders>(
                                                        root.filePath(QStringLiteral("backups")))));
        // The sync flows remember ETags here, never in the preferences of whoever runs the tests.
        registry.overrideWithValue(preferencesProvider, std::shared_ptr<Preferences>(preferences));
    }

    // Although declared below the constructor, this is already initialised when the constructor
    // body passes it to the registry, since member initialisers run before the body.
    std::shared_ptr<testing::InMemoryPreferences> preferences =
        std::make_shared<testing::InMemoryPreferences>();

    // Adds an item whose secret is sealed with the vault key.
    PasswordEntry addEntry(const QString& id, const QString& title, const QString& secret) {
        PasswordEntry entry;
        entry.id = id;
        entry.title = title;
        entry.username = QStringLiteral("user");
        entry.encryptedPassword = EncryptionService::encrypt(secret, *auth->masterKey());
        entry.groupId = QStringLiteral("default");
        entry.createdAt = Timestamp::now();
        entry.updatedAt = entry.createdAt;
        awaitTask(storage->savePasswordEntry(entry));
        return entry;
    }

    // Needs the vault unlocked, because masterKey() is dereferenced without a check; addEntry has
    // the same precondition.
    QString secretOf(const PasswordEntry& entry) const {
        return EncryptionService::decrypt(entry.encryptedPassword, *auth->masterKey());
    }
};

}  // namespace qm::testing
