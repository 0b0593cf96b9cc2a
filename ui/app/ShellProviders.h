#pragma once

#include <memory>

#include "core/security/AuthService.h"
#include "core/security/AutoLockService.h"
#include "core/security/PasswordVerificationService.h"
#include "core/storage/StorageService.h"
#include "platform/BiometricAuthenticator.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "state/CredentialStoreProvider.h"
#include "state/Registry.h"

namespace qm {

// The process-wide services as registry entries. Start-up replaces the first
// two with the objects it created; nothing else creates them.
inline const Provider<StorageService> storageServiceProvider(
    QStringLiteral("storageServiceProvider"), [](Registry&) -> std::shared_ptr<StorageService> {
        return std::make_shared<StorageService>();  // uninitialised; start-up overrides it
    });

inline const Provider<AuthService> authServiceProvider(QStringLiteral("authServiceProvider"),
                                                       [](Registry&) -> std::shared_ptr<AuthService> {
                                                           // The instance lives for the whole process; the
                                                           // registry must not delete it.
                                                           return std::shared_ptr<AuthService>(
                                                               &AuthService::instance(), [](AuthService*) {});
                                                       });

// The platform biometric service (unavailable on builds without one).
inline const Provider<BiometricAuthenticator> biometricAuthenticatorProvider(
    QStringLiteral("biometricAuthenticatorProvider"),
    [](Registry&) -> std::shared_ptr<BiometricAuthenticator> {
        return std::make_shared<UnavailableBiometricAuthenticator>();
    });

inline const Provider<PasswordVerificationService> passwordVerificationServiceProvider(
    QStringLiteral("passwordVerificationServiceProvider"), [](Registry& registry) {
        auto auth = registry.read(authServiceProvider);
        return std::shared_ptr<PasswordVerificationService>(
            new PasswordVerificationService(registry.read(credentialStoreProvider),
                                            registry.read(biometricAuthenticatorProvider),
                                            [auth] { return auth.get(); }),
            // Torn down with the registry: forget the last verification first.
            [](PasswordVerificationService* service) {
                service->clearVerification();
                delete service;
            });
    });

inline const Provider<AutoLockService> autoLockServiceProvider(QStringLiteral("autoLockServiceProvider"),
                                                               [](Registry&) {
                                                                   return std::make_shared<AutoLockService>();
                                                               });  // its destructor runs dispose()

}  // namespace qm
