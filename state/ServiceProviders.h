#pragma once

#include <memory>

#include "core/logging/LogService.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "platform/StandardFolders.h"
#include "state/Registry.h"

namespace qm {

// The operation log singleton (never destroyed by the registry).
inline const Provider<LogService> logServiceProvider(QStringLiteral("logServiceProvider"), [](Registry&) {
    return std::shared_ptr<LogService>(&LogService::instance(), [](LogService*) {});
});

// The process-wide AuthService; raises before AuthService::initialize ran.
// Start-up installs the instance it initialised.
inline const Provider<AuthService> authServiceProvider(QStringLiteral("authServiceProvider"), [](Registry&) {
    return std::shared_ptr<AuthService>(&AuthService::instance(), [](AuthService*) {});
});

// The application's single StorageService. Start-up installs the one it has
// opened (connected to AuthService with connectVault); without that this is
// a new, not initialised service reading the vault key of AuthService.
inline const Provider<StorageService> storageServiceProvider(
    QStringLiteral("storageServiceProvider"), [](Registry&) {
        return std::make_shared<StorageService>([]() -> std::optional<SecureBytes> {
            try {
                return AuthService::instance().masterKeyCopy();
            } catch (const std::exception&) {
                return std::nullopt;
            }
        });
    });

// Where backups go and the default data directory lies: the user's standard
// folders, replaced by tests.
inline const Provider<Folders> foldersProvider(QStringLiteral("foldersProvider"), [](Registry&) {
    return std::shared_ptr<Folders>(std::make_shared<StandardFolders>());
});

}  // namespace qm
