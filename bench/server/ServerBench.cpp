// The sync server under load, on 127.0.0.1 only: 100 clients downloading a
// 10,000-item vault document at once, compared with reading that document's
// file from disk in this process, and uploads of that document per second;
// and the cost of checking an upload as its member count grows.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "bench/support/BenchMain.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/PasswordEntry.h"
#include "server/UploadCheck.h"

namespace {

using namespace qm;
using Json = nlohmann::ordered_json;

constexpr int items = 10000;
constexpr int clients = 100;

// A backup document of a vault with 10,000 password items, built the way an
// export builds it (each password encrypted, the payload encrypted as a whole).
QByteArray vaultDocument() {
    const SecureBytes key = EncryptionService::deriveKey(
        {QStringLiteral("bench password"), QByteArray::fromHex("00112233445566778899aabbccddeeff")});
    Json passwords = Json::array();
    for (int i = 0; i < items; ++i) {
        PasswordEntry entry;
        entry.id = QStringLiteral("entry-%1").arg(i, 6, 10, QLatin1Char('0'));
        entry.title = QStringLiteral("站点 %1").arg(i);
        entry.website = QStringLiteral("https://site%1.example.org/login").arg(i);
        entry.username = QStringLiteral("user%1@example.org").arg(i);
        entry.encryptedPassword = EncryptionService::encrypt(QStringLiteral("pw-%1-Zx9!q").arg(i), key);
        entry.notes = QStringLiteral("note %1").arg(i);
        entry.groupId = QStringLiteral("default");
        entry.createdAt = Timestamp::now();
        entry.updatedAt = entry.createdAt;
        passwords.push_back(entry.toJson());
    }
    Json payload = Json::object();
    payload["version"] = "1.0";
    payload["exportedAt"] = "2024-05-01T14:03:22.123";
    payload["passwords"] = std::move(passwords);
    payload["groups"] = Json::array();
    payload["totpEntries"] = Json::array();
    Json document = Json::object();
    document["version"] = "1.0";
    document["format"] = "quillmere-encrypted";
    document["encrypted"] = true;
    document["salt"] = "00112233445566778899aabbccddeeff";
    document["kdf"] = {{"name", "PBKDF2-HMAC-SHA256"}, {"iterations", 100000}, {"keyLength", 32}};
    document["data"] = EncryptionService::encrypt(QString::fromStdString(payload.dump()), key).toJson();
    document["checksum"] = std::string(64, '0');
    document["exportedAt"] = "2024-05-01T14:03:22.123";
    return QByteArray::fromStdString(document.dump());
}

QByteArray uploadRequest(const QByteArray& document) {
    Json envelope = Json::object();
    envelope["device_id"] = "bench-device";
    envelope["timestamp"] = 1714572202;
    envelope["encrypted_data"] = document.toStdString();
    envelope["version"] = "1.0";
    const QByteArray body = QByteArray::fromStdString(envelope.dump());
    return "POST /api/v1/sync HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The real server binary with --no-auth on a free loopback port.
struct Server {
    QTemporaryDir folder;
    QProcess process;
    quint16 port = 0;
    QByteArray document;
    QString documentFile;

    Server() {
        document = vaultDocument();
        documentFile = folder.filePath(QStringLiteral("document.json"));
        QFile file(documentFile);
        file.open(QIODevice::WriteOnly);
        file.write(document);
        file.close();
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(QM_SERVER_PATH),
                      {QStringLiteral("--no-auth"), QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                       QStringLiteral("--data"), folder.filePath(QStringLiteral("data")),
                       // All 100 clients come from one address, as through a proxy.
                       QStringLiteral("--max-connections-per-address"), QStringLiteral("512")});
        static const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
        QByteArray output;
        while (port == 0 && process.waitForReadyRead(20000)) {
            output += process.readAll();
            const auto match = listening.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                port = quint16(QUrl(match.captured(1)).port());
            }
        }
        // Drop the request log as it comes so the server never waits on a full pipe.
        QObject::connect(&process, &QProcess::readyRead, &process, [this] { process.readAll(); });
    }
    ~Server() {
        process.terminate();
        process.waitForFinished(10000);
    }
};

Server& server() {
    static Server instance;
    return instance;
}

// What one round of concurrent exchanges gave: how many did not complete,
// and how long each completed one took from the round's start.
struct Round {
    qint64 failed = 0;
    std::vector<double> latenciesMs;
};

// Sends the request on each socket (to the port) and waits until every answer is complete.
Round exchange(std::vector<std::unique_ptr<QTcpSocket>>& sockets, const QByteArray& request,
               qint64 answerBytes, quint16 port) {
    QEventLoop loop;
    int pending = int(sockets.size());
    std::vector<qint64> received(sockets.size(), 0);
    Round round;
    QElapsedTimer clock;
    clock.start();
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        QTcpSocket* socket = sockets[i].get();
        QObject::connect(socket, &QTcpSocket::readyRead, &loop, [&, socket, i] {
            received[i] += socket->readAll().size();
            if (received[i] >= answerBytes && received[i] - answerBytes < 4096) {
                received[i] = -1LL << 40;  // counted once
                round.latenciesMs.push_back(double(clock.nsecsElapsed()) / 1e6);
                if (--pending == 0) {
                    loop.quit();
                }
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
        socket->connectToHost(QHostAddress::LocalHost, port);
        socket->write(request);
    }
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    for (auto& socket : sockets) {
        socket->disconnect();
    }
    round.failed = pending;
    return round;
}

Round exchange(std::vector<std::unique_ptr<QTcpSocket>>& sockets, const QByteArray& request,
               qint64 answerBytes) {
    return exchange(sockets, request, answerBytes, server().port);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

// Rounds of 100 clients downloading the document at once from the port;
// throughput as bytes processed, and the latencies of single downloads.
void hundredConcurrentDownloads(benchmark::State& state, quint16 port, qint64 answerBytes) {
    const QByteArray request = "GET /api/v1/sync HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    qint64 failed = 0;
    std::vector<double> latencies;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < clients; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
        }
        const Round round = exchange(sockets, request, answerBytes, port);
        failed += round.failed;
        latencies.insert(latencies.end(), round.latenciesMs.begin(), round.latenciesMs.end());
    }
    state.SetBytesProcessed(state.iterations() * clients * answerBytes);
    state.counters["failed"] = double(failed);
    state.counters["p50_ms"] = percentile(latencies, 0.50);
    state.counters["p99_ms"] = percentile(latencies, 0.99);
}

void BM_ReadDocumentFileFromDisk(benchmark::State& state) {
    const QString path = server().documentFile;
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * server().document.size());
    state.counters["document_bytes"] = double(server().document.size());
}

void BM_HundredConcurrentDownloads(benchmark::State& state) {
    Server& s = server();
    {
        std::vector<std::unique_ptr<QTcpSocket>> one;
        one.push_back(std::make_unique<QTcpSocket>());
        exchange(one, uploadRequest(s.document), 1);
    }
    // One disk read of the same file, for the ratio.
    QElapsedTimer clock;
    std::vector<qint64> reads;
    for (int i = 0; i < 20; ++i) {
        clock.restart();
        QFile file(s.documentFile);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
        reads.push_back(clock.nsecsElapsed());
    }
    std::sort(reads.begin(), reads.end());
    const double diskReadNs = double(reads[reads.size() / 2]);

    const qint64 answerBytes = s.document.size();
    QElapsedTimer round;
    round.start();
    hundredConcurrentDownloads(state, s.port, answerBytes);
    const double perRound = double(round.nsecsElapsed()) / double(state.iterations());
    state.counters["disk_read_ms"] = diskReadNs / 1e6;
    // How many single disk reads the 100 concurrent downloads cost, in wall time.
    state.counters["ratio_100_downloads_vs_1_disk_read"] = perRound / diskReadNs;
    // The same per download.
    state.counters["ratio_per_download_vs_disk_read"] = perRound / clients / diskReadNs;
}

// The same 100 downloads from nginx serving the same bytes as a static file
// (bench/server/nginx-compare.sh starts it and names its port and file).
void BM_HundredConcurrentDownloadsNginx(benchmark::State& state) {
    const QByteArray document = server().document;
    QFile file(qEnvironmentVariable("QM_BENCH_NGINX_FILE"));
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size()) {
        state.SkipWithError("cannot write the document where nginx serves it");
        return;
    }
    file.close();
    hundredConcurrentDownloads(state, quint16(qEnvironmentVariableIntValue("QM_BENCH_NGINX_PORT")),
                               document.size());
}

void BM_UploadsPerSecond(benchmark::State& state) {
    Server& s = server();
    const QByteArray request = uploadRequest(s.document);
    qint64 failed = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QTcpSocket>> one;
        one.push_back(std::make_unique<QTcpSocket>());
        failed += exchange(one, request, 60).failed;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * request.size());
    state.counters["failed"] = double(failed);
}

// The check of an upload envelope that carries n members besides its own:
// its time must grow with n (the size), not with n squared. Compare the
// seconds_per_member counter of 20,000 and 200,000 members.
void BM_UploadCheck(benchmark::State& state) {
    const auto members = int(state.range(0));
    const QByteArray small =
        R"({"version":"1.0","exportedAt":"2024-05-01T14:03:22.123","data":{"nonce":"","ciphertext":"","tag":""}})";
    QByteArray body = uploadRequest(small);
    body = body.mid(body.indexOf("\r\n\r\n") + 4);
    body.chop(1);
    for (int i = 0; i < members; ++i) {
        body += ",\"member" + QByteArray::number(i) + "\":{\"n\":" + QByteArray::number(i) + "}";
    }
    body += '}';
    for (auto _ : state) {
        benchmark::DoNotOptimize(server::checkUpload(body));
    }
    state.SetComplexityN(members);
    state.SetBytesProcessed(state.iterations() * body.size());
    state.counters["body_mb"] = double(body.size()) / 1e6;
    state.counters["seconds_per_member"] = benchmark::Counter(
        double(members), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_UploadCheck)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadDocumentFileFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredConcurrentDownloads)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_UploadsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet("QM_BENCH_NGINX_PORT")) {
        benchmark::RegisterBenchmark("BM_HundredConcurrentDownloadsNginx", BM_HundredConcurrentDownloadsNginx)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->UseRealTime();
    }
    return qm::bench::runBenchmarks(argc, argv, qm::bench::Screens::none);
}
