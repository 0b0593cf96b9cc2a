#include <gtest/gtest.h>

#include <QApplication>

#include "platform/Language.h"

// Every test program gets one application object (offscreen) so event loops,
// timers, widgets and the clipboard work as in the program.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuillmereTests"));
    // Chinese, the texts the tests pin, unless QUILLMERE_LANG asks for English.
    qm::language::install(qm::language::choose(qEnvironmentVariable(qm::language::overrideVariable), {},
                                               {QStringLiteral("zh_CN")}));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
