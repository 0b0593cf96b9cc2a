#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QProcessEnvironment>

#include "server/ServerCommand.h"

int main(int argc, char** argv) {
    // No core dumps and no ptrace by other processes of the user: the
    // process holds credentials, and stored data stays private to its owner.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::umask(077);
    // As many open files as allowed: each client connection takes one.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmere-sync-server"));
    qm::server::ServerCommand command;
    const std::optional<int> done =
        command.start(QCoreApplication::arguments().mid(1), QProcessEnvironment::systemEnvironment());
    if (done) {
        return *done;
    }
    const int code = QCoreApplication::exec();
    command.stop();
    return code;
}
