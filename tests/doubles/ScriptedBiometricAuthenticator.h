#pragma once

#include <QList>

#include "platform/BiometricAuthenticator.h"

namespace qm {

// Biometrics driven by a script: what the capability questions answer and
// what each prompt returns. Test-only (qm_testdoubles); the programs use
// UnavailableBiometricAuthenticator where no biometric service exists.
class ScriptedBiometricAuthenticator : public BiometricAuthenticator {
public:
    enum class Outcome { success, failure, error };

    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> authenticate(QString reason, Options options) override;

    bool canCheck = false;
    bool deviceSupported = false;
    // Outcomes of the next prompts, in order; an empty list answers failure.
    QList<Outcome> outcomes;
    // What was asked, for assertions.
    QStringList reasons;
    QList<Options> options;
    int capabilityQuestions = 0;
};

}  // namespace qm
