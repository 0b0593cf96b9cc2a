#pragma once

#include "platform/BiometricAuthenticator.h"

namespace qm {

// Biometrics on a build without a biometric service: both capability
// questions answer no, and a prompt raises.
class UnavailableBiometricAuthenticator : public BiometricAuthenticator {
public:
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> authenticate(QString reason, Options options) override;
};

}  // namespace qm
