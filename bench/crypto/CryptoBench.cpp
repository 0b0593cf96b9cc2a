/*
 * Times the cryptographic work behind a vault: deriving a key from a password, sealing and opening
 * a short secret, and producing a one-time code. The two derivation benchmarks share one password
 * and salt, so the gap between their wall times is the cost of the asynchronous route. Inputs are
 * fixed and prepared outside the loops, and results go through DoNotOptimize so the compiler
 * cannot drop the work.
 */
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <QCoreApplication>
#include <QCoroTask>

#include "bench/support/BenchMain.h"
#include "core/encryption/EncryptionService.h"
#include "core/totp/TotpService.h"

namespace {

const QString password = QStringLiteral("correct horse battery staple");
const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

// The whole asynchronous path: worker start, PBKDF2, result back on the
// event loop. Compare its wall time with the direct call below.
void BM_DeriveKeyAsync(benchmark::State& state) {
    for (auto _ : state) {
        qm::SecureBytes key = QCoro::waitFor(qm::EncryptionService::deriveKeyAsync(password, salt));
        benchmark::DoNotOptimize(key.data());
    }
}
// Wall time is needed here: the CPU time of the waiting thread would leave out the work done on
// the worker.
BENCHMARK(BM_DeriveKeyAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pkcs5Pbkdf2HmacDirect(benchmark::State& state) {
    const QByteArray pass = password.toUtf8();
    unsigned char out[32];
    for (auto _ : state) {
        // 100000 rounds of HMAC-SHA-256 giving 32 bytes. The comparison holds only while these
        // parameters match those of the asynchronous derivation.
        PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), 100000,
                          EVP_sha256(), 32, out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Pkcs5Pbkdf2HmacDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncryptDecrypt64ByteSecret(benchmark::State& state) {
    // A constant 32-byte key keeps derivation out of the figure, which covers one encryption plus
    // one decryption.
    const qm::SecureBytes key(QByteArray(32, '\x42'));
    const QString secret(64, QLatin1Char('s'));
    for (auto _ : state) {
        const qm::EncryptedData sealed = qm::EncryptionService::encrypt(secret, key);
        QString opened = qm::EncryptionService::decrypt(sealed, key);
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(BM_EncryptDecrypt64ByteSecret)->Unit(benchmark::kMicrosecond);

void BM_TotpCode(benchmark::State& state) {
    const QString secret = QStringLiteral("JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI");
    for (auto _ : state) {
        QString code = qm::TotpService::generateTotpCode(secret, 6, 30, QStringLiteral("SHA1"));
        benchmark::DoNotOptimize(code);
    }
}
BENCHMARK(BM_TotpCode)->Unit(benchmark::kMicrosecond);

}  // namespace

// The derivation is awaited on an event loop, which needs an application.
int main(int argc, char** argv) {
    return qm::bench::runBenchmarks(argc, argv, qm::bench::Screens::none);
}
