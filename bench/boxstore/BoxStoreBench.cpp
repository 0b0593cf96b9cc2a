// Box store costs: a put (frame append + fdatasync) against a raw append+flush
// of the same bytes, put cost against box size, open time and memory, and
// compaction time.

#include <benchmark/benchmark.h>

#include "boxstore/BoxFrame.h"
#include "boxstore/BoxStore.h"

#include <fcntl.h>
#include <malloc.h>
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

// Leaves a closed box "bench" with count entries in the directory.
void writeFilledBox(const QString& directory, int count) {
    qm::BoxStore store;
    store.setHome(directory);
    fillBox(*store.openBox("bench"), count);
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

// Heap bytes in use (glibc): unlike the resident size it does not hide memory
// that an earlier iteration freed and the allocator kept.
long heapInUseKiB() {
    const struct mallinfo2 info = mallinfo2();
    return long((info.uordblks + info.hblkhd) / 1024);
}

void BM_Open(benchmark::State& state) {
    QTemporaryDir dir;
    writeFilledBox(dir.path(), int(state.range(0)));
    long rssGrowth = 0;
    long heapGrowth = 0;
    for (auto _ : state) {
        qm::BoxStore store;
        store.setHome(dir.path());
        const long rssBefore = residentKiB();
        const long heapBefore = heapInUseKiB();
        auto box = store.openBox("bench");
        rssGrowth = std::max(rssGrowth, residentKiB() - rssBefore);
        heapGrowth = heapInUseKiB() - heapBefore;
        benchmark::DoNotOptimize(box->length());
    }
    state.counters["entries"] = double(state.range(0));
    state.counters["fileKiB"] = double(QFileInfo(dir.filePath("bench.qmbox")).size()) / 1024.0;
    // Largest growth of the resident size over all iterations.
    state.counters["rssGrowthKiB"] = double(rssGrowth);
    state.counters["heapGrowthKiB"] = double(heapGrowth);
}
BENCHMARK(BM_Open)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reading every value of an open box, as loading the password list does.
void BM_ReadAll(benchmark::State& state) {
    QTemporaryDir dir;
    writeFilledBox(dir.path(), int(state.range(0)));
    qm::BoxStore store;
    store.setHome(dir.path());
    auto box = store.openBox("bench");
    for (auto _ : state) {
        benchmark::DoNotOptimize(box->values());
    }
    state.counters["entries"] = double(state.range(0));
}
BENCHMARK(BM_ReadAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Opening and then reading every value once: the first list load after start.
void BM_OpenAndReadAll(benchmark::State& state) {
    QTemporaryDir dir;
    writeFilledBox(dir.path(), int(state.range(0)));
    long heapGrowth = 0;
    for (auto _ : state) {
        qm::BoxStore store;
        store.setHome(dir.path());
        const long heapBefore = heapInUseKiB();
        auto box = store.openBox("bench");
        benchmark::DoNotOptimize(box->values());
        heapGrowth = heapInUseKiB() - heapBefore;
    }
    state.counters["entries"] = double(state.range(0));
    state.counters["heapGrowthKiB"] = double(heapGrowth);
}
BENCHMARK(BM_OpenAndReadAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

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
