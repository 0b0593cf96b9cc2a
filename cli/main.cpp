#include <QCoreApplication>
#include <QCoroTask>

#include "cli/Cli.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    qm::cli::Cli cli;
    return QCoro::waitFor(cli.run(args));
}
