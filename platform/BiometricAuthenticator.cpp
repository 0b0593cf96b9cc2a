/*
 * Supplies the default unavailability reason: both capability questions are asked, and either no
 * gives one general text.
 */
#include "platform/BiometricAuthenticator.h"

namespace qm {

QCoro::Task<QString> BiometricAuthenticator::unavailableReason() {
    const bool canCheck = co_await canCheckBiometrics();
    const bool supported = co_await isDeviceSupported();
    if (canCheck && supported) {
        co_return QString();
    }
    co_return QStringLiteral("此设备无法使用生物识别");
}

}  // namespace qm
