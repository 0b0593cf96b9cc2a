// Box store costs: a put (frame append + fdatasync) against a raw append+flush
// of the same bytes, put cost against box size, open time and memory, and
// compaction time.

#include <benchmark/benchmark.h>

#include "boxstore/BoxFrame.h"
#include "boxstore/BoxStore.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

using qm::BoxValue;

// A value shaped like a stored password entry.
BoxValue entryValue(int i) {
    const QString id = QStringLiteral("entry-%1").arg(i, 6, 10, QLatin1Char('0'));
    BoxValue::Map encrypted{{BoxValue("nonce"), BoxValue("q83vEjRWeJAAAAAA")},
                            {BoxValue("ciphertext"), BoxValue("c2VjcmV0LXBhc3N3b3JkLWJ5dGVzLTAxMjM0NTY3")},
                            {BoxValue("tag"), BoxValue("3q2+796tvu/erb7v3q2+7w==")}};
    BoxValue::Map map{
        {BoxValue("id"), BoxValue(id)},
        {BoxValue("title"), BoxValue(QStringLiteral("Account %1").arg(i))},
        {BoxValue("website"), BoxValue("https://www.example.com/login")},
        {BoxValue("username"), BoxValue("someone@example.com")},
        {BoxValue("encryptedPassword"), BoxValue(std::move(encrypted))},
        {BoxValue("notes"), BoxValue()},
        {BoxValue("groupId"), BoxValue("default")},
        {BoxValue("createdAt"), BoxValue("2024-03-05T09:03:07.042")},
        {BoxValue("updatedAt"), BoxValue("2024-03-05T09:03:07.042")},
        {BoxValue("customFields"), BoxValue()},
        {BoxValue("type"), BoxValue("website")},
        {BoxValue("syncEnabled"), BoxValue(true)},
    };
    return BoxValue(std::move(map));
}

QString key(int i) {
    return QStringLiteral("entry-%1").arg(i, 6, 10, QLatin1Char('0'));
}

void fillBox(qm::Box& box, int count) {
    for (int i = 0; i < count; ++i) {
        box.put(key(i), entryValue(i));
    }
}

void BM_PutWithFlush(benchmark::State& state) {
    QTemporaryDir dir;
    qm::BoxStore store;
    store.setHome(dir.path());
    auto box = store.openBox("bench");
    fillBox(*box, int(state.range(0)));
    // New keys only, so no frame becomes obsolete and no compaction interferes.
    const BoxValue value = entryValue(0);
    int i = int(state.range(0));
    for (auto _ : state) {
        box->put(key(i++), value);
    }
    state.counters["keys"] = double(state.range(0));
}
BENCHMARK(BM_PutWithFlush)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_RawAppendWithFlush(benchmark::State& state) {
    QTemporaryDir dir;
    const qm::TypeAdapterRegistry adapters;
    const BoxValue value = entryValue(0);
    const QByteArray frame = qm::boxframe::encode(key(0), &value, adapters);
    const int fd = ::open(QFile::encodeName(dir.filePath("raw.bin")).constData(), O_RDWR | O_CREAT, 0600);
    off_t offset = 0;
    for (auto _ : state) {
        if (::pwrite(fd, frame.constData(), size_t(frame.size()), offset) != frame.size() ||
            ::fdatasync(fd) != 0) {
            state.SkipWithError("write failed");
            break;
        }
        offset += frame.size();
    }
    ::close(fd);
    state.counters["frameBytes"] = double(frame.size());
}
BENCHMARK(BM_RawAppendWithFlush)->Unit(benchmark::kMicrosecond);

long residentKiB() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return 0;
}

void BM_Open(benchmark::State& state) {
    QTemporaryDir dir;
    {
        qm::BoxStore store;
        store.setHome(dir.path());
        fillBox(*store.openBox("bench"), int(state.range(0)));
    }
    long before = 0;
    long after = 0;
    for (auto _ : state) {
        qm::BoxStore store;
        store.setHome(dir.path());
        before = residentKiB();
        auto box = store.openBox("bench");
        after = residentKiB();
        benchmark::DoNotOptimize(box->length());
    }
    state.counters["entries"] = double(state.range(0));
    state.counters["fileKiB"] = double(QFileInfo(dir.filePath("bench.qmbox")).size()) / 1024.0;
    state.counters["rssGrowthKiB"] = double(after - before);
}
BENCHMARK(BM_Open)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Compact(benchmark::State& state) {
    QTemporaryDir dir;
    qm::BoxStore store;
    store.setHome(dir.path());
    auto box = store.openBox("bench");
    const int keys = int(state.range(0));
    fillBox(*box, keys);
    for (auto _ : state) {
        state.PauseTiming();
        box->put(key(0), entryValue(0));  // one obsolete frame to drop
        state.ResumeTiming();
        box->compact();
    }
    state.counters["keys"] = double(keys);
}
BENCHMARK(BM_Compact)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
