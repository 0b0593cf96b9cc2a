#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>

#include "platform/BiometricAuthenticator.h"

namespace qm {

// Fingerprint verification through fprintd (net.reactivated.Fprint on the
// system bus), the service the Linux desktops use for fingerprint login.
// It shows nothing itself: a prompt follows verifyStarted/verifyFinished and
// may end the wait with cancel().
class FprintdBiometricAuthenticator : public QObject, public BiometricAuthenticator {
    Q_OBJECT
public:
    static constexpr const char* service = "net.reactivated.Fprint";
    static constexpr const char* managerPath = "/net/reactivated/Fprint/Manager";
    static constexpr const char* managerInterface = "net.reactivated.Fprint.Manager";
    static constexpr const char* deviceInterface = "net.reactivated.Fprint.Device";
    // How long a prompt waits for a finger before it answers no.
    static constexpr std::chrono::milliseconds defaultVerifyTimeout{30000};

    // The system bus unless told otherwise (tests hand in a private one).
    explicit FprintdBiometricAuthenticator(QDBusConnection bus = QDBusConnection::systemBus(),
                                           std::chrono::milliseconds verifyTimeout = defaultVerifyTimeout,
                                           QObject* parent = nullptr);
    ~FprintdBiometricAuthenticator() override;

    // A reader with a finger enrolled for the user running the program.
    QCoro::Task<bool> canCheckBiometrics() override;
    // fprintd answers and has a reader.
    QCoro::Task<bool> isDeviceSupported() override;
    // Claims the reader, waits for any enrolled finger, then always stops and
    // releases it. Yes only on a match; a mismatch, an unplugged reader, the
    // time-out or cancel() answer no. Raises when the reader cannot be used.
    QCoro::Task<bool> authenticate(QString reason, Options options) override;
    QCoro::Task<QString> unavailableReason() override;

    // Ends the prompt that is waiting with no. Nothing when none is running.
    void cancel();
    bool isVerifying() const { return _current != nullptr; }

signals:
    // The reader waits for a finger.
    void verifyStarted(const QString& reason);
    // The scan could not be read (fprintd's status, e.g. "verify-retry-scan"); the reader waits on.
    void retryRequested(const QString& status);
    // The wait is over (whatever the outcome), the reader is being released.
    void verifyFinished();

private:
    // What fprintd says about the default reader.
    struct Reader {
        bool serviceAnswers = false;
        QString devicePath;  // empty: no reader
        QStringList enrolledFingers;
        QString failure;  // what went wrong, in fprintd's words
    };

    QCoro::Task<Reader> _defaultReader();
    QCoro::Task<bool> _verify(QString devicePath, QString reason);
    QCoro::Task<QDBusMessage> _call(QString path, QString interface, QString method, QVariantList args);

    QDBusConnection _bus;
    std::chrono::milliseconds _verifyTimeout;
    // The wait in progress (an FprintdVerification), null between prompts.
    QPointer<QObject> _current;
};

}  // namespace qm
