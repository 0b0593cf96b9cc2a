#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/BiometricAuthenticator.h"
#include "platform/FprintdBiometricAuthenticator.h"

class QLabel;
class QPushButton;

namespace qm {

// The program's own small dialog while the fingerprint reader waits: the
// message, a line for a scan to repeat, and "取消" (Escape too).
class FingerprintPromptDialog : public QDialog {
    Q_OBJECT
public:
    explicit FingerprintPromptDialog(const QString& message, QWidget* parent = nullptr);

    QString message() const;
    // Empty until a scan could not be read.
    QString retryText() const;

    void showRetry();

private:
    QLabel* _message;
    QLabel* _retry;
    QPushButton* _cancel;
};

// The window's biometrics: fprintd's verification with the dialog above
// shown over the active window while it waits; closing the dialog cancels.
class FingerprintPromptAuthenticator : public QObject, public BiometricAuthenticator {
    Q_OBJECT
public:
    static constexpr const char* unlockMessage =
        QT_TRANSLATE_NOOP("qm::FingerprintPromptAuthenticator", "请验证指纹以解锁 Quillmere");

    explicit FingerprintPromptAuthenticator(std::shared_ptr<FprintdBiometricAuthenticator> reader,
                                            QObject* parent = nullptr);

    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> authenticate(QString reason, Options options) override;
    QCoro::Task<QString> unavailableReason() override;

    // The dialog while one is shown.

private:
    void _showDialog(const QString& reason);
    void _closeDialog();

    std::shared_ptr<FprintdBiometricAuthenticator> _reader;
    QPointer<FingerprintPromptDialog> _dialog;
};

}  // namespace qm
