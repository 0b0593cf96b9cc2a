#pragma once

#include <memory>

#include "core/security/AuthService.h"
#include "core/security/AutoLockService.h"
#include "core/security/PasswordVerificationService.h"
#include "core/storage/StorageService.h"
#include "platform/BiometricAuthenticator.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "state/registry/CredentialStoreProvider.h"
#include "state/registry/Registry.h"
#include "state/registry/ServiceProviders.h"

namespace qm {

// Biometrics, the password check before showing secrets and the auto-lock
// timer: services the window shell reads (they hold no widgets).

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
            new PasswordVerificationService(registry.read(biometricAuthenticatorProvider),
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
