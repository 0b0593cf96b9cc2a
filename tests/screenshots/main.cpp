/*
 * Prepares an isolated environment, then runs the registered screenshot areas and writes their
 * pictures into the given folder. The environment variables are set before QApplication is
 * created, since the platform plugin is chosen there. An area that throws is counted and the rest
 * still run. The exit code is 0 when nothing failed, 1 after a failure and 2 when no folder was
 * named.
 */
#include <QApplication>

#include <QCommandLineParser>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include "platform/Language.h"

#include "Screenshots.h"

namespace qm::shots {
// Repeats the declaration of the table defined in Screenshots.cpp; the two signatures have to
// match.
std::map<QString, ShotFunction>& areas();
}

// Writes PNGs of the screens into a folder, one group per screen area
// (tests/screenshots/<Area>Shots.cpp). For looking at layouts, not for
// asserting on pixels. Runs over test doubles with a temporary HOME, so no
// vault or keyring of the user is touched.
int main(int argc, char** argv) {
    // Lives until main returns and then removes the folder with whatever the areas left in it.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot create a temporary HOME\n");
        return 1;
    }
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        qputenv(name, home.path().toLocal8Bit());
    }
    // A platform chosen by the caller is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuillmereScreenshots"));
    // Chinese, the texts the tests pin, unless QUILLMERE_LANG asks for English.
    qm::language::install(qm::language::choose(qEnvironmentVariable(qm::language::overrideVariable), {},
                                               {QStringLiteral("zh_CN")}));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes screenshots of the screens."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("list"), QStringLiteral("Print the areas and stop.")});
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where the PNGs go."));
    parser.addPositionalArgument(QStringLiteral("areas"), QStringLiteral("Only these areas."),
                                 QStringLiteral("[areas...]"));
    // Handles --help and unknown options itself by ending the program, so the code below sees
    // valid options.
    parser.process(app);

    const auto& areas = qm::shots::areas();
    if (parser.isSet(QStringLiteral("list"))) {
        for (const auto& [name, shoot] : areas) {
            std::printf("%s\n", qPrintable(name));
        }
        return 0;
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        // Ends the process, so the list is not empty when the first argument is taken below.
        parser.showHelp(2);
    }
    // Taking the folder out leaves just the area names in the list.
    QDir output(args.takeFirst());
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(output.path()));
        return 1;
    }
    int failures = 0;
    // An unknown name counts as a failure without stopping the valid ones: "out Home Nope" still
    // shoots Home and then returns 1.
    for (const QString& wanted : args) {
        if (!areas.contains(wanted)) {
            std::fprintf(stderr, "no screenshot area %s (see --list)\n", qPrintable(wanted));
            ++failures;
        }
    }
    for (const auto& [name, shoot] : areas) {
        // No names means every area.
        if (!args.isEmpty() && !args.contains(name)) {
            continue;
        }
        try {
            // Built anew for each area, so no shell state carries over. It is inside the try
            // block, so a failing constructor is reported like any other error.
            qm::shots::ShotContext context(output);
            shoot(context);
            std::printf("%s: done\n", qPrintable(name));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: failed: %s\n", qPrintable(name), error.what());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
