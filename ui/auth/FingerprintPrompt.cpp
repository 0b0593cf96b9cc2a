/*
 * Shows a dialog while the fingerprint reader waits for a finger, and forwards the biometric
 * queries to that reader. The reader's signals drive the dialog: verifyStarted opens it,
 * retryRequested reveals the repeat line and verifyFinished closes it. In the other direction,
 * rejecting the dialog calls cancel() on the reader. The outcome of authenticate() therefore comes
 * from the reader, not from the dialog's result code. _dialog refers to the current dialog, if
 * there is one.
 */
#include "ui/auth/FingerprintPrompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/security/AuthService.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/widgets/IconLabel.h"

namespace qm {

namespace {

// The window the dialog belongs to: the active one, else the first shown
// window that is not itself a dialog.
QWidget* promptParent() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        if (candidate->isVisible() && qobject_cast<QDialog*>(candidate) == nullptr) {
            return candidate;
        }
    }
    // With no suitable window the prompt is created without a parent and stands alone.
    return nullptr;
}

}  // namespace

FingerprintPromptDialog::FingerprintPromptDialog(const QString& message, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qmFingerprintDialog"));
    setWindowTitle(QStringLiteral("Quillmere"));
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(14);

    auto* icon = new IconLabel(
        QStringLiteral("fingerprint"), 40, [] { return AppTheme::current().colors.primary; }, this);
    icon->setTile(72, 36, [] { return AppTheme::current().colors.primaryContainer; });
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    _message = new QLabel(message, this);
    // By default QLabel guesses the format, and a caller's reason that resembles markup would be
    // rendered as rich text.
    _message->setTextFormat(Qt::PlainText);
    _message->setAlignment(Qt::AlignCenter);
    _message->setWordWrap(true);
    _message->setProperty("textStyle", "subheading");
    layout->addWidget(_message);

    _retry = new QLabel(this);
    _retry->setObjectName(QStringLiteral("qmFingerprintRetry"));
    _retry->setAlignment(Qt::AlignCenter);
    _retry->setProperty("helper", true);
    _retry->hide();
    layout->addWidget(_retry);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(tr("取消"), this);
    _cancel->setProperty("variant", "text");
    buttons->addWidget(_cancel);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);  // Escape rejects as well
    _cancel->setFocus();
}

QString FingerprintPromptDialog::message() const {
    return _message->text();
}

QString FingerprintPromptDialog::retryText() const {
    // isHidden() reflects the explicit hide() in the constructor, so the answer is right even when
    // the dialog itself is not on screen.
    return _retry->isHidden() ? QString() : _retry->text();
}

void FingerprintPromptDialog::showRetry() {
    _retry->setText(tr("未能读取指纹，请重新放置手指"));
    // Nothing hides the line again. A new verification gets a new dialog, in which it starts
    // hidden.
    _retry->show();
}

FingerprintPromptAuthenticator::FingerprintPromptAuthenticator(
    std::shared_ptr<FprintdBiometricAuthenticator> reader, QObject* parent)
    : QObject(parent), _reader(std::move(reader)) {
    // The reader is shared and may outlive this object. Using this as the receiver drops the
    // connections when it is destroyed.
    connect(_reader.get(), &FprintdBiometricAuthenticator::verifyStarted, this,
            &FingerprintPromptAuthenticator::_showDialog);
    connect(_reader.get(), &FprintdBiometricAuthenticator::retryRequested, this, [this] {
        if (_dialog) {
            _dialog->showRetry();
        }
    });
    connect(_reader.get(), &FprintdBiometricAuthenticator::verifyFinished, this,
            &FingerprintPromptAuthenticator::_closeDialog);
}

QCoro::Task<bool> FingerprintPromptAuthenticator::canCheckBiometrics() {
    return _reader->canCheckBiometrics();
}

QCoro::Task<bool> FingerprintPromptAuthenticator::isDeviceSupported() {
    return _reader->isDeviceSupported();
}

QCoro::Task<QString> FingerprintPromptAuthenticator::unavailableReason() {
    return _reader->unavailableReason();
}

QCoro::Task<bool> FingerprintPromptAuthenticator::authenticate(QString reason, Options options) {
    // No dialog is opened here; it appears once the reader emits verifyStarted, so a request that
    // fails earlier shows none.
    return _reader->authenticate(std::move(reason), options);
}

void FingerprintPromptAuthenticator::_showDialog(const QString& reason) {
    // A dialog left from an earlier verification is closed as accepted, so replacing it does not
    // cancel the reader.
    _closeDialog();
    // The unlock asks in the platform's words; the dialog speaks the program's.
    const QString message =
        reason == QLatin1String(AuthService::biometricReason) ? tr(unlockMessage) : reason;
    _dialog = new FingerprintPromptDialog(message, promptParent());
    // Closing deletes the dialog, and the QPointer in _dialog then becomes null by itself.
    _dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Only a rejection reaches cancel(). _closeDialog() finishes with Accepted and so does not
    // send a cancel back to a reader that has just ended.
    connect(_dialog, &QDialog::rejected, _reader.get(), &FprintdBiometricAuthenticator::cancel);
    DialogSeam::present(_dialog);
}

void FingerprintPromptAuthenticator::_closeDialog() {
    if (_dialog) {
        QPointer<FingerprintPromptDialog> closing = _dialog;
        // Cleared before done(), whose signals may lead back here; a nested call then finds no
        // dialog to close.
        _dialog = nullptr;
        closing->done(QDialog::Accepted);  // closed by the reader, not cancelled
    }
}

}  // namespace qm
