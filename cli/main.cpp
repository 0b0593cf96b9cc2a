#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#include "platform/AppPackageInfo.h"

int main(int argc, char** argv) {
    qm::AppPackageInfo package;
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quillmere-cli %s+%s\n", qPrintable(package.version()), qPrintable(package.buildNumber()));
        return 0;
    }
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "usage: quillmere-cli --version\n");
    return 2;
}
