/*
 * Plays a fingerprint service on a private message bus so that tests can drive verification
 * without hardware. The constructor starts a bus daemon, reads its address, starts the Python mock
 * on that bus and waits until the service name appears. After that the mock is shaped over the
 * control connection: small Python snippets are built as text and installed as method bodies,
 * which run when a client calls them. A reader has to be added before its methods are scripted or
 * its signals emitted. What clients called is read back from the mock's log file, and the first
 * setup error stays in the failure text.
 */
#include "support/FprintdMock.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// One method of a dbusmock object: name, in and out signatures, Python code.
struct MockMethod {
    QString name;
    QString in;
    QString out;
    QString code;
};

}  // namespace

Q_DECLARE_METATYPE(MockMethod)

namespace {

// Writes the four strings as one D-Bus structure, (ssss), so a list of methods travels as a(ssss).
// The order is name, in, out, code, and the reading operator below has to keep the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const MockMethod& method) {
    argument.beginStructure();
    argument << method.name << method.in << method.out << method.code;
    argument.endStructure();
    return argument;
}

// Nothing here reads a MockMethod back, but qDBusRegisterMetaType needs both operators to compile.
const QDBusArgument& operator>>(const QDBusArgument& argument, MockMethod& method) {
    argument.beginStructure();
    argument >> method.name >> method.in >> method.out >> method.code;
    argument.endStructure();
    return argument;
}

}  // namespace

namespace qm::testing {

namespace {

const QString service = QStringLiteral("net.reactivated.Fprint");
const QString managerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString managerInterface = QStringLiteral("net.reactivated.Fprint.Manager");
const QString deviceInterface = QStringLiteral("net.reactivated.Fprint.Device");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
// Debian's python3-dbusmock belongs to the system's Python, whatever python3 is first on PATH.
const QString python = QStringLiteral("/usr/bin/python3");

// The message fills %1 and the error name %2, the reverse of the parameter order. Both go into
// single-quoted Python literals unescaped, so neither may hold a quote or a backslash.
QString raising(const QString& errorName, const QString& message) {
    return QStringLiteral("raise dbus.exceptions.DBusException('%1', name='%2')").arg(message, errorName);
}

// Adds quotes but escapes nothing: right-thumb becomes 'right-thumb', while text with a quote of
// its own would end the literal early.
QString pythonText(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// For verify-match and true this gives self.EmitSignal('net.reactivated.Fprint.Device',
// 'VerifyStatus', 'sb', ['verify-match', True]). The flag is spelled the Python way, with a
// capital letter.
QString emitting(const QString& result, bool done) {
    return QStringLiteral("self.EmitSignal('%1', 'VerifyStatus', 'sb', [%2, %3])")
        .arg(deviceInterface, pythonText(result), done ? QStringLiteral("True") : QStringLiteral("False"));
}

}  // namespace

// QDBusConnection has no default constructor, so the control connection starts under a name that
// is not connected and is replaced once the bus is up. Each early return leaves a failure text and
// an object that can still be destroyed.
FprintdMock::FprintdMock() : _control(QStringLiteral("unconnected")) {
    // Both types must be registered before addReader() sends its method list, or QtDBus cannot
    // marshal it.
    qDBusRegisterMetaType<MockMethod>();
    qDBusRegisterMetaType<QList<MockMethod>>();
    if (!_dir.isValid()) {
        _failure = QStringLiteral("no temporary folder");
        return;
    }
    // Without forking, the daemon stays a child of this process, so the destructor can end it. It
    // prints its address on standard output, where the readLine() below picks it up.
    _daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (!_daemon.waitForStarted(10000) || !_daemon.waitForReadyRead(10000)) {
        _failure = QStringLiteral("dbus-daemon did not start: ") + _daemon.errorString();
        return;
    }
    _address = QString::fromUtf8(_daemon.readLine()).trimmed();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The mock is told to use the system bus; this variable points that at the private daemon
    // instead of the machine's own.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), _address);
    _service.setProcessEnvironment(environment);
    _service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _service.setStandardOutputFile(QProcess::nullDevice());
    _service.start(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                            QStringLiteral("--logfile"), _dir.filePath(QStringLiteral("calls.log")), service,
                            managerPath, managerInterface});
    if (!_service.waitForStarted(10000)) {
        _failure = QStringLiteral("python-dbusmock did not start: ") + _service.errorString();
        return;
    }
    _control = connect();
    // A started process has not necessarily claimed its name yet, and method calls before that
    // would fail, so the bus is polled for up to 15 seconds.
    if (!QTest::qWaitFor([&] { return _control.interface()->isServiceRegistered(service).value(); }, 15000)) {
        _failure = QStringLiteral("the fprintd mock never appeared on the bus");
        return;
    }
    // No reader until a test adds one.
    _setMethod(managerPath, managerInterface, QStringLiteral("GetDevices"), QString(), QStringLiteral("ao"),
               QStringLiteral("ret = dbus.Array([], signature='o')"));
    removeReader();
}

// Connections are closed by name first, then the mock is ended before the daemon it talks to. A
// process that never started or was already stopped is skipped; one that ignores terminate() for 5
// seconds is killed.
FprintdMock::~FprintdMock() {
    for (const QString& name : std::as_const(_names)) {
        QDBusConnection::disconnectFromBus(name);
    }
    for (QProcess* process : {&_service, &_daemon}) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
}

QDBusConnection FprintdMock::connect() {
    // Qt keeps connections by name for the whole process. The object's address separates mocks
    // alive together, and the growing list separates calls: the first name ends in -0, the next in
    // -1.
    const QString name =
        QStringLiteral("fprintd-mock-%1-%2").arg(reinterpret_cast<quintptr>(this)).arg(_names.size());
    _names << name;
    return QDBusConnection::connectToBus(_address, name);
}

void FprintdMock::_mock(const QString& path, const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, mockInterface, method);
    call.setArguments(args);
    const QDBusMessage reply = _control.call(call);
    // Later errors are often consequences of the first, so the first is kept. As this runs for
    // later setup calls too, failure() can become non-empty after construction.
    if (reply.type() == QDBusMessage::ErrorMessage && _failure.isEmpty()) {
        _failure = method + QStringLiteral(": ") + reply.errorMessage();
    }
}

void FprintdMock::_setMethod(const QString& path, const QString& interface, const QString& name,
                             const QString& in, const QString& out, const QString& code) {
    _mock(path, QStringLiteral("AddMethod"), {interface, name, in, out, code});
}

void FprintdMock::addReader(const QStringList& enrolled) {
    QStringList fingers;
    for (const QString& finger : enrolled) {
        fingers << pythonText(finger);
    }
    // One enrolled right-thumb gives ret = ['right-thumb'].
    const QString listing = enrolled.isEmpty()
                                ? raising(QStringLiteral("net.reactivated.Fprint.Error.NoEnrolledPrints"),
                                          QStringLiteral("No fingerprints enrolled"))
                                : QStringLiteral("ret = [%1]").arg(fingers.join(QStringLiteral(", ")));
    // Methods with empty code succeed and return nothing, so a new reader can be claimed and
    // started but reports no status by itself.
    const QList<MockMethod> methods{
        {QStringLiteral("ListEnrolledFingers"), QStringLiteral("s"), QStringLiteral("as"), listing},
        {QStringLiteral("Claim"), QStringLiteral("s"), QString(), QString()},
        {QStringLiteral("Release"), QString(), QString(), QString()},
        {QStringLiteral("VerifyStart"), QStringLiteral("s"), QString(), QString()},
        {QStringLiteral("VerifyStop"), QString(), QString(), QString()},
    };
    QVariantMap properties{{QStringLiteral("name"), QStringLiteral("Mock Fingerprint Reader")},
                           {QStringLiteral("scan-type"), QStringLiteral("press")},
                           {QStringLiteral("num-enroll-stages"), 5}};
    _mock(managerPath, QStringLiteral("AddObject"),
          {QString::fromLatin1(devicePath), deviceInterface, properties, QVariant::fromValue(methods)});
    // Set after the object exists, so the manager does not name a path that has nothing behind it.
    _setMethod(managerPath, managerInterface, QStringLiteral("GetDefaultDevice"), QString(),
               QStringLiteral("o"),
               QStringLiteral("ret = dbus.ObjectPath('%1')").arg(QString::fromLatin1(devicePath)));
}

// Changes just the manager's answer; a device object added earlier stays on the bus.
void FprintdMock::removeReader() {
    _setMethod(managerPath, managerInterface, QStringLiteral("GetDefaultDevice"), QString(),
               QStringLiteral("o"),
               raising(QStringLiteral("net.reactivated.Fprint.Error.NoSuchDevice"),
                       QStringLiteral("No devices available")));
}

// Joins one emit statement per status, so two statuses make a two-line body sent in list order. It
// replaces the whole VerifyStart body, including an error set by failMethod().
void FprintdMock::scriptVerify(const QList<Status>& statuses) {
    QStringList code;
    for (const Status& status : statuses) {
        code << emitting(status.first, status.second);
    }
    _setMethod(QString::fromLatin1(devicePath), deviceInterface, QStringLiteral("VerifyStart"),
               QStringLiteral("s"), QString(), code.join(QLatin1Char('\n')));
}

void FprintdMock::failMethod(const QString& method, const QString& errorName) {
    // The input signature must match what clients send: Release and VerifyStop take no argument,
    // the others one string. The error stays until the method is set again.
    _setMethod(QString::fromLatin1(devicePath), deviceInterface, method,
               method == QLatin1String("Release") || method == QLatin1String("VerifyStop")
                   ? QString()
                   : QStringLiteral("s"),
               QString(), raising(errorName, QStringLiteral("refused by the test")));
}

void FprintdMock::emitStatus(const QString& result, bool done) {
    _mock(QString::fromLatin1(devicePath), QStringLiteral("EmitSignal"),
          {deviceInterface, QStringLiteral("VerifyStatus"), QStringLiteral("sb"),
           QVariant::fromValue(QVariantList{result, done})});
}

// The bus daemon keeps running, so clients stay connected and see the service name vanish.
void FprintdMock::stopService() {
    _service.terminate();
    _service.waitForFinished(5000);
}

QStringList FprintdMock::deviceCalls() const {
    static const QStringList deviceMethods{QStringLiteral("ListEnrolledFingers"), QStringLiteral("Claim"),
                                           QStringLiteral("Release"), QStringLiteral("VerifyStart"),
                                           QStringLiteral("VerifyStop")};
    QFile log(_dir.filePath(QStringLiteral("calls.log")));
    QStringList calls;
    // A log that cannot be opened gives the same empty list as no calls.
    if (!log.open(QIODevice::ReadOnly)) {
        return calls;
    }
    for (const QByteArray& line : log.readAll().split('\n')) {
        // "<time> <method> <arguments>"
        const QString call = QString::fromUtf8(line).section(QLatin1Char(' '), 1);
        // Cutting the time from "12.5 Claim" leaves "Claim", whose first word is looked up. Other
        // log lines drop out here, and so do those reporting a raised error, which would otherwise
        // list a failing call again.
        if (deviceMethods.contains(call.section(QLatin1Char(' '), 0, 0)) &&
            !call.contains(QLatin1String(" raised: "))) {
            calls << call;
        }
    }
    return calls;
}

}  // namespace qm::testing
