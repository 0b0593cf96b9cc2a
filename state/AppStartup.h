#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "platform/BiometricAuthenticator.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"

namespace qm {

class StorageService;
class AuthService;
class VaultReencryptor;

// The start-up sequence shared by the desktop program and the command line:
// log, configuration, data directory, vault storage and master password
// service, each step waiting for the one before. No window is involved.
class AppStartup {
public:
    struct Platform {
        std::shared_ptr<CredentialStore> credentials;
        std::shared_ptr<BiometricAuthenticator> biometrics;
        std::shared_ptr<Folders> folders;
    };

    struct Services {
        std::shared_ptr<StorageService> storage;
        std::shared_ptr<AuthService> auth;
        std::shared_ptr<VaultReencryptor> reencryptor;
        QString dataDirectory;
    };

    // Raises when the credential store cannot be read or written, or the
    // storage cannot be opened (it has logged its own error entries then).
    static QCoro::Task<Services> run(Platform platform);

    // Reads "data_directory", writing the default on first start (or when empty).
    static QCoro::Task<QString> resolveDataDirectory(Platform platform);

private:
    // The stored data directory, or nothing when the key is absent.
    static QCoro::Task<std::optional<QString>> _getDataDirectory(
        std::shared_ptr<CredentialStore> credentials);
};

}  // namespace qm
