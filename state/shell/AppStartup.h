#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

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

    struct Options {
        // A data directory named for this run: used as given, the stored
        // "data_directory" is neither read nor written, and the vault opens
        // from its folder's own proof only (the credential store's belongs
        // to the user's vault). The configuration file stays where it is.
        std::optional<QString> dataDirectory;
        // When the credential store cannot be reached, go on with the
        // default data directory instead of failing (the command line without
        // a Secret Service); Services::credentialStoreFailure says why.
        bool continueWithoutCredentialStore = false;
    };

    struct Services {
        std::shared_ptr<StorageService> storage;
        std::shared_ptr<AuthService> auth;
        std::shared_ptr<VaultReencryptor> reencryptor;
        QString dataDirectory;
        // The credential store's error when start-up went on without it.
        std::optional<QString> credentialStoreFailure;
    };

    // Raises when the credential store cannot be read or written (unless
    // options allow going on without it), or the storage cannot be opened
    // (it has logged its own error entries then).
    static QCoro::Task<Services> run(Platform platform, Options options);
    static QCoro::Task<Services> run(Platform platform) { return run(std::move(platform), Options()); }

    // Reads "data_directory", writing the default on first start (or when empty).
    static QCoro::Task<QString> resolveDataDirectory(Platform platform);

private:
    // The stored data directory, or nothing when the key is absent.
    static QCoro::Task<std::optional<QString>> _getDataDirectory(
        std::shared_ptr<CredentialStore> credentials);
};

}  // namespace qm
