// Password health: the whole report over 10,000 stored items (secrets opened
// with the vault key, strength estimated, reuse and age found), and one
// lookup in a breach list of more than 200 MB, which is searched in place.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "bench/support/BenchMain.h"
#include "core/encryption/EncryptionService.h"
#include "core/health/BreachFile.h"
#include "core/health/PasswordHealth.h"
#include "crypto/SecureRandom.h"

namespace {

using namespace qm;

std::vector<PasswordEntry> storedItems(int count, const SecureBytes& key) {
    std::vector<PasswordEntry> entries;
    entries.reserve(size_t(count));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        PasswordEntry entry;
        entry.id = QStringLiteral("p%1").arg(i);
        entry.title = QStringLiteral("Item %1").arg(i);
        entry.type = PasswordEntryType::website;
        // A mix: weak words, shared secrets and long random ones.
        const QString secret = i % 10 == 0   ? QStringLiteral("summer%1").arg(i % 7)
                               : i % 10 == 1 ? QStringLiteral("shared-secret-2024")
                                             : QStringLiteral("Kq7!vR2#mZ9@%1xP4$wL").arg(i);
        entry.encryptedPassword = EncryptionService::encrypt(secret, key);
        entry.createdAt.dateTime = now.addDays(-(i % 800));
        entry.updatedAt = entry.createdAt;
        entries.push_back(std::move(entry));
    }
    return entries;
}

void BM_HealthReport(benchmark::State& state) {
    const SecureBytes key(SecureRandom::bytes(32));
    const std::vector<PasswordEntry> entries = storedItems(int(state.range(0)), key);
    size_t findings = 0;
    for (auto _ : state) {
        findings = passwordHealth::checkEntries(entries, key, QDateTime::currentDateTimeUtc()).size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["findings"] = double(findings);
}
BENCHMARK(BM_HealthReport)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sorted "HASH:COUNT" lines of random hashes, written once per run.
QString breachList(const QTemporaryDir& dir, qint64 lines) {
    std::vector<QByteArray> hashes;
    hashes.reserve(size_t(lines));
    for (qint64 i = 0; i < lines; ++i) {
        hashes.push_back(
            QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1).toHex().toUpper());
    }
    std::sort(hashes.begin(), hashes.end());
    const QString path = dir.filePath(QStringLiteral("breaches.txt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk;
    for (size_t i = 0; i < hashes.size(); ++i) {
        chunk += hashes[i] + ':' + QByteArray::number(qint64(i % 5000 + 1)) + "\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return path;
}

void BM_BreachLookup(benchmark::State& state) {
    // Written once for every run of the benchmark.
    static const QTemporaryDir dir;
    static const QString path = breachList(dir, 4'500'000);  // about 210 MB
    BreachFile breaches(path);
    benchmark::DoNotOptimize(breaches.count(QStringLiteral("warm-up")));
    int i = 0;
    for (auto _ : state) {
        // Listed and unlisted passwords in turn.
        const QString password =
            i % 2 == 0 ? QString::number(i * 7919 % 4'500'000) : QStringLiteral("not-%1").arg(i);
        benchmark::DoNotOptimize(breaches.count(password));
        ++i;
    }
    state.counters["file_mb"] = double(QFile(path).size()) / 1e6;
}
BENCHMARK(BM_BreachLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return qm::bench::runBenchmarks(argc, argv, qm::bench::Screens::none);
}
