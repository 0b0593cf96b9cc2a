#pragma once

#include <QCoroTask>
#include <QString>

namespace qm {

// Platform biometric user verification: two capability questions and one
// prompt with a reason text.
class BiometricAuthenticator {
public:
    struct Options {
        bool biometricOnly = true;
        bool stickyAuth = true;
        bool sensitiveTransaction = true;
        bool useErrorDialogs = true;
    };

    virtual ~BiometricAuthenticator() = default;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    // True only when the user was verified; errors raise QmError.
    virtual QCoro::Task<bool> authenticate(QString reason, Options options) = 0;
    // Why biometrics cannot be used here, in words for the user; empty when
    // both capability questions answer yes. Errors raise.
    virtual QCoro::Task<QString> unavailableReason();
};

}  // namespace qm
