#include <QCoreApplication>
#include <QCoroTask>
#include <QGuiApplication>
#include <memory>

#include "cli/Cli.h"
#include "cli/Command.h"
#include "platform/Language.h"
#include "platform/LocalTimeZone.h"
#include "platform/ProcessHardening.h"
#include "platform/SettingsPreferences.h"

int main(int argc, char** argv) {
    // Before anything secret is in memory: a crash must not write it to disk.
    qm::hardenProcess();
    qm::pinLocalTimeZone();
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        args << QString::fromLocal8Bit(argv[i]);
    }
    // Only clip needs the window system; every other command runs without one.
    std::unique_ptr<QCoreApplication> app = qm::cli::clipboardNeeded(args)
                                                ? std::make_unique<QGuiApplication>(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillmere"));
    qm::language::install(qm::language::forThisProcess(
        qm::SettingsPreferences(),
        qm::language::fromEnvironment([](const char* name) { return qEnvironmentVariable(name); })));
    args = QCoreApplication::arguments();
    args.removeFirst();
    qm::cli::Cli cli;
    return QCoro::waitFor(cli.run(args));
}
