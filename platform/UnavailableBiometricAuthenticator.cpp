/*
 * Stands in where there is no biometric service, answering at once without waiting on anything.
 */
#include "platform/UnavailableBiometricAuthenticator.h"

#include "common/QmError.h"

namespace qm {

QCoro::Task<bool> UnavailableBiometricAuthenticator::canCheckBiometrics() {
    co_return false;
}

QCoro::Task<bool> UnavailableBiometricAuthenticator::isDeviceSupported() {
    co_return false;
}

QCoro::Task<bool> UnavailableBiometricAuthenticator::authenticate(QString, Options) {
    throw QmError(QStringLiteral("NotAvailable: biometric authentication is not available on this system"));
    // Never reached, but it makes this function a coroutine, so the error arrives when the task is
    // awaited.
    co_return false;
}

}  // namespace qm
