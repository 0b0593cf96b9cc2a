// The log page with a full log (1,000 entries, the bound) against a short one:
// one search keystroke and one level change, each until the list is laid out
// and painted again. The full log should cost at most twice the short one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <memory>

#include "bench/support/BenchMain.h"
#include "state/logs/LogListNotifier.h"
#include "state/registry/Registry.h"
#include "support/pages/LogsPages.h"
#include "ui/foundation/AppTheme.h"
#include "ui/logs/LogListModel.h"
#include "ui/logs/LogsScreen.h"

namespace {

using namespace qm;

// A page over a log of n mixed entries, shown offscreen.
struct Page {
    explicit Page(int n) {
        LogService& log = LogService::instance();
        log.clear();
        const QString sources[] = {QStringLiteral("StorageService"), QStringLiteral("UserOperation"),
                                   QStringLiteral("UpdateService"), QStringLiteral("PasswordProvider")};
        for (int i = 1; i < n; ++i) {
            const QString message =
                QStringLiteral("entry %1: saved item %2 in group %3").arg(i).arg(i * 7).arg(i % 13);
            const QString& source = sources[i % 4];
            switch (i % 4) {
                case 0:
                    log.d(message, source);
                    break;
                case 1:
                    log.i(message, source);
                    break;
                case 2:
                    log.w(message, source);
                    break;
                default:
                    log.e(message, source, QStringLiteral("details of the failure"));
            }
        }
        QCoreApplication::processEvents();
        screen = std::make_unique<LogsScreen>(registry);
        screen->resize(1000, 800);
        screen->show();
        settle();
    }

    void settle() {
        QCoreApplication::processEvents();
        testing::LogsPage{screen.get()}.list()->viewport()->repaint();
    }

    Registry registry;
    std::unique_ptr<LogsScreen> screen;
};

void BM_SearchKeystroke(benchmark::State& state) {
    Page page(int(state.range(0)));
    QLineEdit* search = testing::LogsPage{page.screen.get()}.searchField();
    bool longer = false;
    for (auto _ : state) {
        // Typing or deleting the second letter; both texts match every entry.
        search->setText(longer ? QStringLiteral("en") : QStringLiteral("e"));
        longer = !longer;
        page.settle();
    }
    state.counters["rows"] = testing::LogsPage{page.screen.get()}.model()->rowCount();
}

void BM_LevelFilterChange(benchmark::State& state) {
    Page page(int(state.range(0)));
    auto level = page.registry.read(logFilterLevelProvider);
    bool info = false;
    for (auto _ : state) {
        level->setState(info ? LogLevel::info : LogLevel::debug);
        info = !info;
        page.settle();
    }
    state.counters["rows"] = testing::LogsPage{page.screen.get()}.model()->rowCount();
}

BENCHMARK(BM_SearchKeystroke)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFilterChange)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return qm::bench::runBenchmarks(argc, argv, qm::bench::Screens::offscreen);
}
