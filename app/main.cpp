#include <QApplication>
#include <QCoroTask>
#include <QLocale>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>

#include "platform/AppPackageInfo.h"
#include "platform/Language.h"
#include "platform/LocalTimeZone.h"
#include "platform/ProcessHardening.h"
#include "platform/SettingsPreferences.h"
#include "state/registry/Registry.h"
#include "ui/foundation/AppTheme.h"
#include "ui/shell/AppWindow.h"
#include "ui/shell/QuillmereApp.h"
#include "ui/shell/SingleWindow.h"
#include "ui/shell/Startup.h"

namespace {

// Kept for the whole run: the registry owns the shared values, the result
// owns the window (or the error window).
QCoro::Task<> start(qm::Registry& registry, qm::Startup::Result& result) {
    result = co_await qm::Startup::run(registry, qm::Startup::registerPlatformServices());
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything secret is in memory: a crash must not write it to disk.
    qm::hardenProcess();
    qm::pinLocalTimeZone();
    qm::AppPackageInfo package;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quillmere %s+%s\n", qPrintable(package.version()),
                        qPrintable(package.buildNumber()));
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(package.appName());
    QApplication::setApplicationVersion(package.version());
    // Chosen once per run: a changed setting takes effect at the next start.
    qm::language::install(
        qm::language::forThisProcess(qm::SettingsPreferences(), QLocale::system().uiLanguages()));
    // One window per user: a second start brings the first window forward.
    const std::unique_ptr<qm::SingleWindow> single =
        qm::SingleWindow::claim(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    if (!single) {
        return 0;
    }
    qm::AppTheme::apply(qm::AppTheme::current());

    qm::Registry registry;
    qm::Startup::Result result;
    single->setOnForward([&result] {
        QWidget* window = result.app ? static_cast<QWidget*>(result.app->window()) : result.errorWindow.get();
        if (window) {
            window->show();
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
            window->raise();
            window->activateWindow();
        }
    });
    start(registry, result);
    const int code = app.exec();
    // The process-wide services are not closed at exit.
    return code;
}
