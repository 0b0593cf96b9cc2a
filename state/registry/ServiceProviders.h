#pragma once

#include <memory>

#include "common/QmError.h"
#include "core/logging/LogService.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "platform/StandardFolders.h"
#include "state/registry/Registry.h"

namespace qm {

// The operation log singleton (never destroyed by the registry).
inline const Provider<LogService> logServiceProvider(QStringLiteral("logServiceProvider"), [](Registry&) {
    return std::shared_ptr<LogService>(&LogService::instance(), [](LogService*) {});
});

// The master password service. Start-up (window and command line alike)
// creates it and installs it here; reading it before that raises.
inline const Provider<AuthService> authServiceProvider(
    QStringLiteral("authServiceProvider"), [](Registry&) -> std::shared_ptr<AuthService> {
        throw QmError::state(QStringLiteral("authServiceProvider has no service installed"));
    });

// The application's single StorageService. Start-up installs the one it has
// opened; without that this is a new, not initialised service reading the
// vault key of the installed AuthService (none installed: it never sees a key).
inline const Provider<StorageService> storageServiceProvider(
    QStringLiteral("storageServiceProvider"), [](Registry& registry) {
        std::weak_ptr<AuthService> auth;
        try {
            auth = registry.read(authServiceProvider);
        } catch (const std::exception&) {
            // No master password service installed.
        }
        return std::make_shared<StorageService>([auth]() -> std::optional<SecureBytes> {
            const std::shared_ptr<AuthService> holder = auth.lock();
            return holder ? holder->masterKeyCopy() : std::nullopt;
        });
    });

// Where backups go and the default data directory lies: the user's standard
// folders, replaced by tests.
inline const Provider<Folders> foldersProvider(QStringLiteral("foldersProvider"), [](Registry&) {
    return std::shared_ptr<Folders>(std::make_shared<StandardFolders>());
});

}  // namespace qm
