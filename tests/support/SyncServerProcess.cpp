/*
 * Runs a server binary as a child process and learns its address by matching the start message in
 * its collected output. All reading goes through output(), which moves new bytes into _output, so
 * text consumed while start() waits can still be read after the process ends.
 */
#include "support/SyncServerProcess.h"

#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QUrl>

namespace qm::testing {

SyncServerProcess::SyncServerProcess(QString program, QStringList arguments, QProcessEnvironment environment)
    : _program(std::move(program)), _arguments(std::move(arguments)) {
    _process.setProcessEnvironment(environment);
    // One merged channel lets start() find its message whichever stream carries it.
    _process.setProcessChannelMode(QProcess::MergedChannels);
}

void SyncServerProcess::setOpenFileLimit(int files) {
    // The modifier runs in the child between fork and exec, so the limit binds the server and not
    // the test program. It must be set before start().
    _process.setChildProcessModifier([files] {
        const rlimit limit{rlim_t(files), rlim_t(files)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
}

SyncServerProcess::~SyncServerProcess() {
    if (_process.state() != QProcess::NotRunning) {
        kill();
    }
}

bool SyncServerProcess::start(int timeoutMs) {
    QStringList arguments{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")};
    arguments += _arguments;
    _process.start(_program, arguments);
    if (!_process.waitForStarted(timeoutMs)) {
        _output += QStringLiteral("[could not start: %1]").arg(_process.errorString());
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QRegularExpressionMatch match = listening.match(output());
        if (match.hasMatch()) {
            _url = match.captured(1);
            _port = quint16(QUrl(_url).port());
            return true;
        }
        // Checked after the match, so a message already read counts even if the process has ended.
        if (_process.state() == QProcess::NotRunning) {
            return false;
        }
        _process.waitForReadyRead(100);
    }
    return false;
}

int SyncServerProcess::terminate(int timeoutMs) {
    _process.terminate();
    if (!_process.waitForFinished(timeoutMs)) {
        return -1;
    }
    output();
    // A crash gives -1, just as a timeout does.
    return _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}

void SyncServerProcess::kill() {
    _process.kill();
    _process.waitForFinished(10000);
    output();
}

QString SyncServerProcess::output() {
    _output += QString::fromUtf8(_process.readAll());
    return _output;
}

}  // namespace qm::testing
