/*
 * Answers biometric questions from preset fields and records what was asked. A prompt logs its
 * reason and options before it takes its outcome, so prompts that raise are recorded too.
 */
#include "doubles/ScriptedBiometricAuthenticator.h"

#include "common/QmError.h"

namespace qm {

QCoro::Task<bool> ScriptedBiometricAuthenticator::canCheckBiometrics() {
    ++capabilityQuestions;
    co_return canCheck;
}

QCoro::Task<bool> ScriptedBiometricAuthenticator::isDeviceSupported() {
    ++capabilityQuestions;
    co_return deviceSupported;
}

QCoro::Task<bool> ScriptedBiometricAuthenticator::authenticate(QString reason, Options requested) {
    reasons.append(reason);
    options.append(requested);
    // With outcomes {error, success} the first prompt throws and the second answers true.
    const Outcome outcome = outcomes.isEmpty() ? Outcome::failure : outcomes.takeFirst();
    if (outcome == Outcome::error) {
        throw QmError(QStringLiteral("NotAvailable: biometric prompt failed"));
    }
    co_return outcome == Outcome::success;
}

}  // namespace qm
