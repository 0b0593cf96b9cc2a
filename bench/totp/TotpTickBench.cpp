// CPU time of one second's tick of the authenticator page with the detail
// panel open, for a short and a long list: only the panel may change, so the
// two should cost the same.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "bench/support/BenchMain.h"
#include "core/encryption/EncryptionService.h"
#include "core/storage/StorageService.h"
#include "crypto/SecureRandom.h"
#include "state/registry/Registry.h"
#include "state/totp/TotpEntriesNotifier.h"
#include "tests/support/AwaitTask.h"
#include "ui/totp/TotpScreen.h"

namespace {

using namespace qm;
using qm::testing::awaitTask;

struct Page {
    QTemporaryDir dir;
    SecureBytes key = SecureRandom::secureBytes(32);
    std::shared_ptr<StorageService> storage;
    Registry registry;
    std::unique_ptr<QWidget> window;
    TotpScreen* screen = nullptr;

    explicit Page(int entries) {
        storage =
            std::make_shared<StorageService>([this]() -> std::optional<SecureBytes> { return key.clone(); });
        awaitTask(storage->init(dir.filePath(QStringLiteral("vault"))));
        for (int i = 0; i < entries; ++i) {
            TotpEntry entry;
            entry.id = QStringLiteral("e%1").arg(i, 4, 10, QLatin1Char('0'));
            entry.issuer = QStringLiteral("Issuer %1").arg(i);
            entry.name = QStringLiteral("account%1@example.com").arg(i);
            entry.account = entry.name;
            entry.secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
            entry.createdAt = Timestamp::now();
            entry.updatedAt = entry.createdAt;
            awaitTask(storage->saveTotpEntry(entry));
        }
        registry.overrideWithValue(storageServiceProvider, storage);
        window = std::make_unique<QWidget>();
        window->resize(1400, 900);
        screen = new TotpScreen(registry, window.get());
        screen->resize(window->size());
        window->show();
        auto notifier = registry.read(totpEntriesProvider);
        while (!notifier->state().hasData()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        screen->ticker().stop();  // the benchmark drives the ticks
        screen->openEntry(notifier->state().data().front());
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
    }
};

void BM_TickWithPanelOpen(benchmark::State& state) {
    Page page(int(state.range(0)));
    std::int64_t now = 1'700'000'000;
    page.screen->panel()->setClock([&now] { return now; });
    for (auto _ : state) {
        ++now;  // a new second: new countdown, sometimes a new code
        page.screen->tick();
        QCoreApplication::processEvents();  // includes the repaint it caused
    }
}
BENCHMARK(BM_TickWithPanelOpen)->Arg(5)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return qm::bench::runBenchmarks(argc, argv, qm::bench::Screens::offscreen);
}
