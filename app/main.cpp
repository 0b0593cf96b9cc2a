#include <QApplication>
#include <QMainWindow>
#include <cstdio>
#include <cstring>

#include "platform/AppPackageInfo.h"

int main(int argc, char** argv) {
    qm::AppPackageInfo package;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quillmere %s+%s\n", qPrintable(package.version()), qPrintable(package.buildNumber()));
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(package.appName());
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quillmere"));
    window.resize(1200, 800);
    window.show();
    return app.exec();
}
