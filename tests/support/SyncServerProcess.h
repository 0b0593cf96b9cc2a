#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qm::testing {

// The real quillmere-sync-server binary, started on a free loopback port
// (--listen 127.0.0.1:0) and asked for its address from its start message.
class SyncServerProcess {
public:
    // program: path of the built binary; arguments come after the listen option.
    SyncServerProcess(QString program, QStringList arguments,
                      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());
    ~SyncServerProcess();
    SyncServerProcess(const SyncServerProcess&) = delete;
    SyncServerProcess& operator=(const SyncServerProcess&) = delete;

    // Starts it with at most this many open files (as `ulimit -n` would).
    void setOpenFileLimit(int files);
    // Starts it and waits for "listening on URL"; false (with output() telling
    // why) when it exits or says nothing within the time.
    bool start(int timeoutMs = 20000);
    // The endpoint URL from the start message.
    const QString& url() const { return _url; }
    quint16 port() const { return _port; }
    qint64 processId() const { return _process.processId(); }

    // SIGTERM; the exit code, or -1 when it did not exit in time.
    int terminate(int timeoutMs = 10000);
    // SIGKILL, waiting for the end.
    void kill();
    // Everything written so far on both streams.
    QString output();

private:
    QString _program;
    QStringList _arguments;
    QProcess _process;
    QString _output;
    QString _url;
    quint16 _port = 0;
};

}  // namespace qm::testing
