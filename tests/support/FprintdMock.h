#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <utility>

namespace qm::testing {

// fprintd as python-dbusmock plays it, following fprintd's published D-Bus
// interface (net.reactivated.Fprint.Manager and .Device), on a private bus:
// a dbus-daemon and the mock, both started here and ended with this object.
// Nothing of the machine's own buses is touched.
class FprintdMock {
public:
    static constexpr const char* devicePath = "/net/reactivated/Fprint/Device/0";
    // A VerifyStatus signal: fprintd's result text and its "done" flag.
    using Status = std::pair<QString, bool>;

    FprintdMock();
    ~FprintdMock();
    FprintdMock(const FprintdMock&) = delete;
    FprintdMock& operator=(const FprintdMock&) = delete;

    // Empty when the bus and the mock run, else what failed.
    const QString& failure() const { return _failure; }
    // A connection of its own to the private bus (a new name each call).
    QDBusConnection connect();

    // The default reader with these fingers enrolled (none: ListEnrolledFingers
    // raises NoEnrolledPrints, as fprintd does).
    void addReader(const QStringList& enrolled);
    // GetDefaultDevice raises NoSuchDevice again (the reader was unplugged).
    void removeReader();
    // What the reader reports while VerifyStart runs, before its answer
    // (fprintd may send the result first). Empty: it waits for a finger.
    void scriptVerify(const QList<Status>& statuses);
    // The reader's method raises this fprintd error.
    void failMethod(const QString& method, const QString& errorName);
    // The reader reports a status now (a finger put on it later).
    void emitStatus(const QString& result, bool done);
    // Ends fprintd (the service leaves the bus).
    void stopService();

    // The reader's methods called so far, in order, with their arguments as
    // the mock logs them: "Claim \"\"", "VerifyStart \"any\"", "Release".
    QStringList deviceCalls() const;

private:
    void _mock(const QString& path, const QString& method, const QVariantList& args);
    void _setMethod(const QString& path, const QString& interface, const QString& name, const QString& in,
                    const QString& out, const QString& code);

    QTemporaryDir _dir;
    QProcess _daemon;
    QProcess _service;
    QString _address;
    QString _failure;
    QDBusConnection _control;
    QStringList _names;  // of the connections handed out
};

}  // namespace qm::testing
