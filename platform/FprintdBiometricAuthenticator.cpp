/*
 * Talks to fprintd over D-Bus in coroutines: authenticate() finds the default reader, claims it,
 * lets _verify() run one scan and releases it. That order matters, since fprintd accepts a scan
 * only from the client holding the claim. D-Bus signals, a timer and cancel() meet in one
 * FprintdVerification, whose first outcome decides the answer and wakes the waiting coroutine;
 * _current is how cancel() reaches it. The capability questions share _defaultReader() and differ
 * in the fields they test.
 */
#include "platform/FprintdBiometricAuthenticator.h"

#include <QCoroDBusPendingCall>
#include <QCoroSignal>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <optional>

#include "common/QmError.h"

namespace qm {

// One wait for a finger: the first of fprintd's final VerifyStatus, the
// reader or the service going away, the time-out or a cancel ends it. It is
// listening before VerifyStart is sent, because fprintd may report the
// result before it answers the call.
class FprintdVerification : public QObject {
    Q_OBJECT
public:
    enum class Outcome { matched, notMatched, disconnected, timedOut, cancelled };

    FprintdVerification(QDBusConnection bus, const QString& devicePath, std::chrono::milliseconds timeout)
        : _bus(std::move(bus)), _devicePath(devicePath) {
        // A failed connect shows only in this result: _verify() raises when it is false, and the
        // destructor disconnects only what was connected.
        _listening = _bus.connect(QString::fromLatin1(FprintdBiometricAuthenticator::service), _devicePath,
                                  QString::fromLatin1(FprintdBiometricAuthenticator::deviceInterface),
                                  QStringLiteral("VerifyStatus"), this, SLOT(_onVerifyStatus(QString, bool)));
        // If fprintd exits during a scan no VerifyStatus will come, so losing its bus name ends
        // the wait without using up the time-out.
        _watcher = new QDBusServiceWatcher(QString::fromLatin1(FprintdBiometricAuthenticator::service), _bus,
                                           QDBusServiceWatcher::WatchForUnregistration, this);
        connect(_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                [this] { finish(Outcome::disconnected); });
        _timer.setSingleShot(true);
        _timer.setInterval(timeout);
        connect(&_timer, &QTimer::timeout, this, [this] { finish(Outcome::timedOut); });
    }

    ~FprintdVerification() override {
        if (_listening) {
            _bus.disconnect(QString::fromLatin1(FprintdBiometricAuthenticator::service), _devicePath,
                            QString::fromLatin1(FprintdBiometricAuthenticator::deviceInterface),
                            QStringLiteral("VerifyStatus"), this, SLOT(_onVerifyStatus(QString, bool)));
        }
    }

    bool isListening() const { return _listening; }
    // The time-out runs from the moment the reader waits.
    void startTimer() { _timer.start(); }
    const std::optional<Outcome>& outcome() const { return _outcome; }

    // The first caller wins and later ones change nothing, so a time-out after a match cannot undo
    // it and finished() is emitted at most once.
    void finish(Outcome outcome) {
        if (_outcome) {
            return;
        }
        // Stored before the signal goes out, because the coroutine that finished() resumes reads
        // outcome().
        _outcome = outcome;
        _timer.stop();
        emit finished();
    }

signals:
    void finished();
    void retryRequested(const QString& status);

private slots:
    // A match and a disconnect are tested before done, since done alone would turn them into
    // notMatched. Any other status is final only with done set: "verify-retry-scan" with false
    // asks for another try, with true it ends as notMatched.
    void _onVerifyStatus(const QString& result, bool done) {
        if (result == QLatin1String("verify-match")) {
            finish(Outcome::matched);
        } else if (result == QLatin1String("verify-disconnected")) {
            finish(Outcome::disconnected);
        } else if (done || result == QLatin1String("verify-no-match") ||
                   result == QLatin1String("verify-unknown-error")) {
            finish(Outcome::notMatched);
        } else if (!_outcome) {
            emit retryRequested(result);  // a scan to repeat: the reader waits on
        }
    }

private:
    QDBusConnection _bus;
    QString _devicePath;
    bool _listening = false;
    QDBusServiceWatcher* _watcher;
    QTimer _timer;
    std::optional<Outcome> _outcome;
};

namespace {

const QString fprintdService = QString::fromLatin1(FprintdBiometricAuthenticator::service);
const QString deviceInterface = QString::fromLatin1(FprintdBiometricAuthenticator::deviceInterface);

bool isError(const QDBusMessage& reply) {
    return reply.type() != QDBusMessage::ReplyMessage;
}

QString describe(const QDBusMessage& reply) {
    const QString message = reply.errorMessage();
    return message.isEmpty() ? reply.errorName() : reply.errorName() + QStringLiteral(": ") + message;
}

}  // namespace

FprintdBiometricAuthenticator::FprintdBiometricAuthenticator(QDBusConnection bus,
                                                             std::chrono::milliseconds verifyTimeout,
                                                             QObject* parent)
    : QObject(parent), _bus(std::move(bus)), _verifyTimeout(verifyTimeout) {}

FprintdBiometricAuthenticator::~FprintdBiometricAuthenticator() = default;

// Error replies are returned, not raised, so a caller has to test isError() before reading the
// arguments. The parameters are taken by value because references could dangle once the coroutine
// suspends.
QCoro::Task<QDBusMessage> FprintdBiometricAuthenticator::_call(QString path, QString interface,
                                                               QString method, QVariantList args) {
    QDBusMessage message = QDBusMessage::createMethodCall(fprintdService, path, interface, method);
    message.setArguments(args);
    const QDBusPendingCall pending = _bus.asyncCall(message);
    const QDBusMessage reply = co_await pending;
    co_return reply;
}

// A D-Bus failure is not raised here: the function returns early with the fields learnt so far and
// the cause in failure.
QCoro::Task<FprintdBiometricAuthenticator::Reader> FprintdBiometricAuthenticator::_defaultReader() {
    Reader reader;
    if (!_bus.isConnected()) {
        reader.failure = QStringLiteral("No system bus: ") + _bus.lastError().message();
        co_return reader;
    }
    const QDBusMessage device =
        co_await _call(QString::fromLatin1(managerPath), QString::fromLatin1(managerInterface),
                       QStringLiteral("GetDefaultDevice"), {});
    // "net.reactivated.Fprint.Error.NoSuchDevice" sets serviceAnswers, so unavailableReason()
    // reports a missing reader; "org.freedesktop.DBus.Error.ServiceUnknown" leaves it false and
    // the service is reported as not running.
    if (isError(device)) {
        // fprintd names its own errors; anything else means it did not answer.
        reader.serviceAnswers = device.errorName().startsWith(QStringLiteral("net.reactivated.Fprint."));
        reader.failure = describe(device);
        co_return reader;
    }
    reader.serviceAnswers = true;
    if (device.arguments().isEmpty()) {
        reader.failure = QStringLiteral("fprintd named no default device");
        co_return reader;
    }
    reader.devicePath = device.arguments().constFirst().value<QDBusObjectPath>().path();
    if (reader.devicePath.isEmpty()) {
        reader.failure = QStringLiteral("fprintd named no default device");
        co_return reader;
    }
    // The empty user name is the user this program runs as.
    const QDBusMessage fingers = co_await _call(reader.devicePath, deviceInterface,
                                                QStringLiteral("ListEnrolledFingers"), {QString()});
    // devicePath stays set on this path, so isDeviceSupported() still answers yes while
    // canCheckBiometrics() answers no.
    if (isError(fingers)) {
        reader.failure = describe(fingers);  // NoEnrolledPrints among others
        co_return reader;
    }
    if (!fingers.arguments().isEmpty()) {
        reader.enrolledFingers = fingers.arguments().constFirst().toStringList();
    }
    co_return reader;
}

QCoro::Task<bool> FprintdBiometricAuthenticator::canCheckBiometrics() {
    const Reader reader = co_await _defaultReader();
    co_return !reader.devicePath.isEmpty() && !reader.enrolledFingers.isEmpty();
}

QCoro::Task<bool> FprintdBiometricAuthenticator::isDeviceSupported() {
    const Reader reader = co_await _defaultReader();
    co_return !reader.devicePath.isEmpty();
}

// Tells three causes apart where the base version has one text. The order matters: without the
// service there is no path, and without a path no finger list, so the earliest gap is the one to
// name.
QCoro::Task<QString> FprintdBiometricAuthenticator::unavailableReason() {
    const Reader reader = co_await _defaultReader();
    if (!reader.serviceAnswers) {
        co_return QStringLiteral("指纹服务 fprintd 未运行");
    }
    if (reader.devicePath.isEmpty()) {
        co_return QStringLiteral("未检测到指纹识别器");
    }
    if (reader.enrolledFingers.isEmpty()) {
        co_return QStringLiteral("尚未录入指纹，请先在系统设置中录入");
    }
    co_return QString();
}

void FprintdBiometricAuthenticator::cancel() {
    if (auto* verification = qobject_cast<FprintdVerification*>(_current.data())) {
        verification->finish(FprintdVerification::Outcome::cancelled);
    }
}

QCoro::Task<bool> FprintdBiometricAuthenticator::authenticate(QString reason, Options) {
    // fprintd verifies fingerprints only, so every option is honoured as it stands.
    if (_current) {
        throw QmError(QStringLiteral("A fingerprint prompt is already open"));
    }
    const Reader reader = co_await _defaultReader();
    if (reader.devicePath.isEmpty() || reader.enrolledFingers.isEmpty()) {
        throw QmError(QStringLiteral("NotAvailable: ") + (reader.failure.isEmpty()
                                                              ? QStringLiteral("no enrolled fingerprint")
                                                              : reader.failure));
    }
    // A failed claim leaves nothing to release, so the error below can be raised at once.
    const QDBusMessage claimed =
        co_await _call(reader.devicePath, deviceInterface, QStringLiteral("Claim"), {QString()});
    if (isError(claimed)) {
        throw QmError(QStringLiteral("The fingerprint reader could not be claimed: ") + describe(claimed));
    }
    // co_await is not allowed inside a catch block, so the error text is kept here until Release
    // has been sent.
    std::optional<QString> failure;
    bool matched = false;
    try {
        matched = co_await _verify(reader.devicePath, std::move(reason));
    } catch (const std::exception& error) {
        failure = errorDisplayText(error);
    }
    // Released whatever happened, so the reader is free for the login screen and others.
    const QDBusMessage released =
        co_await _call(reader.devicePath, deviceInterface, QStringLiteral("Release"), {});
    (void)released;
    if (failure) {
        throw QmError(*failure);
    }
    co_return matched;
}

// The verification object lives in this coroutine's frame, so its connections and timer end with
// it on return or throw.
QCoro::Task<bool> FprintdBiometricAuthenticator::_verify(QString devicePath, QString reason) {
    FprintdVerification verification(_bus, devicePath, _verifyTimeout);
    if (!verification.isListening()) {
        throw QmError(QStringLiteral("Cannot listen to the fingerprint reader: ") +
                      _bus.lastError().message());
    }
    connect(&verification, &FprintdVerification::retryRequested, this,
            &FprintdBiometricAuthenticator::retryRequested);
    // Set before VerifyStart is sent so that cancel() works during the call; the outcome then
    // exists when the reply comes and the wait is skipped.
    _current = &verification;
    const QDBusMessage started =
        co_await _call(devicePath, deviceInterface, QStringLiteral("VerifyStart"), {QStringLiteral("any")});
    if (isError(started)) {
        _current = nullptr;
        throw QmError(QStringLiteral("The fingerprint reader did not start: ") + describe(started));
    }
    // With an outcome already there, no prompt is needed, and neither verifyStarted nor
    // verifyFinished is emitted.
    if (!verification.outcome()) {
        verification.startTimer();
        emit verifyStarted(reason);
        // Whoever shows the prompt may already have cancelled it.
        if (!verification.outcome()) {
            // This sees only a later signal: had finished() gone out before, the coroutine would
            // not wake, hence the second test of outcome().
            co_await qCoro(&verification, &FprintdVerification::finished);
        }
        emit verifyFinished();
    }
    // Cleared before VerifyStop, so isVerifying() is false and a late cancel() does nothing while
    // the reader is being stopped.
    _current = nullptr;
    const QDBusMessage stopped =
        co_await _call(devicePath, deviceInterface, QStringLiteral("VerifyStop"), {});
    (void)stopped;  // a reader that went away cannot be stopped; nothing is left to do
    // Read from the local object, as _current is already null; every outcome but matched becomes a
    // plain no, not an error.
    co_return verification.outcome() == FprintdVerification::Outcome::matched;
}

}  // namespace qm

#include "FprintdBiometricAuthenticator.moc"
