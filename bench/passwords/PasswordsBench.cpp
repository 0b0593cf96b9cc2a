// The passwords page at 100 and 10,000 entries: one search keystroke, a sort
// change and opening the page, each up to the repainted card flow (offscreen).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "bench/support/BenchMain.h"
#include "core/models/PasswordSortOrder.h"
#include "state/passwords/PasswordEntriesNotifier.h"
#include "state/passwords/PasswordGroupsNotifier.h"
#include "state/registry/Registry.h"
#include "ui/foundation/AppTheme.h"
#include "ui/passwords/PasswordCardView.h"
#include "ui/passwords/PasswordsScreen.h"

namespace {

using namespace qm;

std::vector<PasswordEntry> makeEntries(int count) {
    static const QStringList words = {QStringLiteral("GitHub"), QStringLiteral("邮箱"),
                                      QStringLiteral("Bank"),   QStringLiteral("服务器"),
                                      QStringLiteral("Wi-Fi"),  QStringLiteral("Steam"),
                                      QStringLiteral("数据库"), QStringLiteral("Router")};
    std::vector<PasswordEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        PasswordEntry entry;
        entry.id = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
        entry.title = words[i % words.size()] + QStringLiteral(" title %1").arg(i);
        entry.username = QStringLiteral("user%1@example.com").arg(i * 7919 % 100000);
        entry.groupId = QStringLiteral("default");
        entry.createdAt.dateTime = base.addSecs(static_cast<qint64>(i) * 3607 % 9000000);
        entry.updatedAt.dateTime = base.addSecs(static_cast<qint64>(i) * 7727 % 9000000);
        entry.type = static_cast<PasswordEntryType>(i % 11);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A registry whose lists are loaded already (the page reads them only), and
// a window to hold the page.
struct Page {
    explicit Page(int count) : entries(makeEntries(count)) {
        fill();
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }

    void fill() {
        registry.read(passwordEntriesProvider)->setState(PasswordEntriesState::data(entries));
        registry.read(passwordGroupsProvider)->setState(PasswordGroupsState::data({}));
    }

    // The page's first frame: built, shown, laid out and painted.
    PasswordsScreen* show() {
        auto* screen = new PasswordsScreen(registry, &window);
        window.layout()->addWidget(screen);
        screen->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        screen->cardView()->doItemsLayout();
        screen->repaint();
        return screen;
    }

    // A shown page reloads its lists from storage once, after its first
    // frame; the benchmark has no vault, so that load is let run out and
    // the lists are filled again before anything is measured.
    void finishLoad() {
        QCoreApplication::sendPostedEvents();
        auto loaded = registry.read(passwordEntriesProvider);
        QElapsedTimer waited;
        waited.start();
        while (loaded->state().isLoading() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        fill();
        QCoreApplication::sendPostedEvents();
    }

    PasswordsScreen* open() {
        PasswordsScreen* screen = show();
        finishLoad();
        settle(screen);
        return screen;
    }

    // What the next turn of the event loop does: every posted event, the
    // card flow's item layout, paint. Posted events left undelivered would
    // pile up and slow every later iteration down.
    static void settle(PasswordsScreen* screen) {
        QCoreApplication::sendPostedEvents();
        screen->cardView()->doItemsLayout();
        screen->repaint();
    }

    const std::vector<PasswordEntry> entries;
    Registry registry;
    QWidget window;
};

void BM_SearchKeystroke(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    PasswordsScreen* screen = page.open();
    bool longer = false;
    for (auto _ : state) {
        // Typing one more character, then taking it back.
        longer = !longer;
        screen->searchField()->setText(longer ? QStringLiteral("ti") : QStringLiteral("tit"));
        Page::settle(screen);
    }
    state.counters["visible"] = screen->cardView()->model()->rowCount();
}

void BM_SortChange(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    PasswordsScreen* screen = page.open();
    size_t next = 0;
    for (auto _ : state) {
        next = (next + 1) % passwordSortOrder::all().size();
        screen->pageState().setSortOrder(passwordSortOrder::all()[next]);
        Page::settle(screen);
    }
}

// The first change to an order after the list was reloaded: the order's
// arrangement is not there yet and is sorted once.
void BM_SortChangeAfterReload(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    PasswordsScreen* screen = page.open();
    for (auto _ : state) {
        state.PauseTiming();
        screen->pageState().setSortOrder(PasswordSortOrder::createdAtDescending);
        page.fill();
        Page::settle(screen);
        state.ResumeTiming();
        screen->pageState().setSortOrder(PasswordSortOrder::nameAscending);
        Page::settle(screen);
    }
}

void BM_OpenPage(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PasswordsScreen* screen = page.show();
        state.PauseTiming();
        page.finishLoad();
        delete screen;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SearchKeystroke)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortChange)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortChangeAfterReload)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenPage)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return qm::bench::runBenchmarks(argc, argv, qm::bench::Screens::offscreen);
}
