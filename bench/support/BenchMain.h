#pragma once

// The one main of the benchmark programs: the application object they need,
// then Google Benchmark.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "ui/foundation/AppTheme.h"

namespace qm::bench {

enum class Screens { none, offscreen };

// Screen benchmarks get the offscreen platform (unless another is chosen),
// the default theme, and a temporary HOME, so that nothing a page loads on
// its own reaches the vault of whoever runs them.
inline int runBenchmarks(int argc, char** argv, Screens screens) {
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<QCoreApplication> app;
    if (screens == Screens::offscreen) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        home = std::make_unique<QTemporaryDir>();
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_DATA_HOME", (home->path() + QStringLiteral("/.local/share")).toUtf8());
        app = std::make_unique<QApplication>(argc, argv);
        AppTheme::apply(AppTheme::light(QColor::fromRgba(AppTheme::defaultSeed)));
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace qm::bench
