// The passwords page at 100 and 10,000 entries: one search keystroke, a sort
// change and opening the page, each up to the repainted card flow (offscreen).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

#include "core/models/PasswordSortOrder.h"
#include "state/PasswordEntriesNotifier.h"
#include "state/PasswordGroupsNotifier.h"
#include "state/Registry.h"
#include "ui/app/AppTheme.h"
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
    explicit Page(int count) {
        registry.read(passwordEntriesProvider)->setState(PasswordEntriesState::data(makeEntries(count)));
        registry.read(passwordGroupsProvider)->setState(PasswordGroupsState::data({}));
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }

    PasswordsScreen* open() {
        auto* screen = new PasswordsScreen(registry, &window);
        window.layout()->addWidget(screen);
        screen->show();
        settle(screen);
        return screen;
    }

    // What the next frame does: layout, the card flow's item layout, paint.
    static void settle(PasswordsScreen* screen) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        screen->cardView()->doItemsLayout();
        screen->repaint();
    }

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
    auto entries = page.registry.read(passwordEntriesProvider);
    const std::vector<PasswordEntry> list = entries->state().data();
    for (auto _ : state) {
        state.PauseTiming();
        screen->pageState().setSortOrder(PasswordSortOrder::createdAtDescending);
        entries->setState(PasswordEntriesState::data(list));
        Page::settle(screen);
        state.ResumeTiming();
        screen->pageState().setSortOrder(PasswordSortOrder::nameAscending);
        Page::settle(screen);
    }
}

void BM_OpenPage(benchmark::State& state) {
    Page page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PasswordsScreen* screen = page.open();
        state.PauseTiming();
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    AppTheme::apply(AppTheme::current());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
