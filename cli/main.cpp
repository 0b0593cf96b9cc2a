#include <QCoreApplication>
#include <QCoroTask>

#include "cli/Cli.h"
#include "platform/ProcessHardening.h"

int main(int argc, char** argv) {
    // Before anything secret is in memory: a crash must not write it to disk.
    qm::hardenProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    qm::cli::Cli cli;
    return QCoro::waitFor(cli.run(args));
}
