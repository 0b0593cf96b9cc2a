// Export and import of whole vaults through the encrypted backup document.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "bench/support/BenchMain.h"
#include "boxstore/BoxFileSystem.h"
#include "core/backup/BackupService.h"
#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "platform/Folders.h"
#include "tests/support/AwaitTask.h"

namespace {

using namespace qm;
using qm::testing::awaitTask;

// Sixteen bytes in hex. The same text feeds the key derivation and each vault's stored salt, so
// the two agree; change it in one place only.
const QString saltText = QStringLiteral("00112233445566778899aabbccddeeff");

// Points all three folders at one directory, so whatever the backup service writes through them
// stays inside the vault's own temporary directory.
class DirFolders : public Folders {
public:
    explicit DirFolders(QString dir) : _dir(std::move(dir)) {}
    QString documents() const override { return _dir; }
    QString downloads() const override { return _dir; }
    QString temporary() const override { return _dir; }

private:
    QString _dir;
};

// The function-local static derives the key on the first call and returns the same object
// afterwards. Filling a vault already calls it, so the slow derivation happens before a timed loop
// starts.
const SecureBytes& masterKey() {
    static const SecureBytes key = EncryptionService::deriveKey(
        {QStringLiteral("bench password"), QByteArray::fromHex(saltText.toLatin1())});
    return key;
}

// A vault directory with its service, filled with n entries and n/10 groups.
struct Vault {
    // Member order matters: the services below take paths and objects from the members above them,
    // and destruction runs in reverse, so both directories are removed only after the services are
    // gone.
    QTemporaryDir dataDir;
    QTemporaryDir backupDir;
    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
    AuthService auth{store, nullptr};
    DirFolders folders{backupDir.path()};
    // Each request for the key gets a fresh clone, so storage never finds the vault locked and the
    // shared key stays intact.
    StorageService storage{[] { return std::optional<SecureBytes>(masterKey().clone()); },
                           BoxFileSystem::standard(), dataDir.path()};
    BackupService backup{storage, auth, folders};

    Vault() {
        // The salt the master key comes from; the verifier is never checked here.
        store->values().insert(QStringLiteral("master_salt"), saltText);
        store->values().insert(QStringLiteral("password_verifier"), QStringLiteral("{}"));
        awaitTask(storage.init(dataDir.path()));
    }

    void fill(int n) {
        const Timestamp now = Timestamp::now();
        for (int i = 0; i < n; ++i) {
            PasswordEntry entry;
            entry.id = QStringLiteral("entry-%1").arg(i, 6, 10, QLatin1Char('0'));
            entry.title = QStringLiteral("站点 %1").arg(i);
            entry.website = QStringLiteral("https://site%1.example.org/login").arg(i);
            entry.username = QStringLiteral("user%1@example.org").arg(i);
            entry.encryptedPassword =
                EncryptionService::encrypt(QStringLiteral("pw-%1-Zx9!q").arg(i), masterKey());
            entry.notes = QStringLiteral("note %1").arg(i);
            // One group per ten entries: with n = 1000 there are 100 groups and entry 250 lands in
            // group-50. The lower bound of 1 avoids a modulo by zero when n is below 10.
            entry.groupId = QStringLiteral("group-%1").arg(i % std::max(1, n / 10));
            entry.createdAt = now;
            entry.updatedAt = now;
            awaitTask(storage.savePasswordEntry(std::move(entry)));
        }
        // Uses the same bound as the modulo above, so each group id an entry refers to gets saved.
        for (int g = 0; g < std::max(1, n / 10); ++g) {
            PasswordGroup group;
            group.id = QStringLiteral("group-%1").arg(g);
            group.name = QStringLiteral("分组 %1").arg(g);
            group.createdAt = now;
            group.updatedAt = now;
            awaitTask(storage.saveGroup(std::move(group)));
        }
    }
};

// Filled vaults are expensive to build; one per size for the whole run.
Vault& filledVault(int n) {
    static std::map<int, std::unique_ptr<Vault>> vaults;
    // An unseen size inserts a null pointer here, which the check below turns into a filled vault.
    auto& vault = vaults[n];
    if (!vault) {
        vault = std::make_unique<Vault>();
        vault->fill(n);
    }
    return *vault;
}

void BM_ExportBackupFile(benchmark::State& state) {
    Vault& vault = filledVault(int(state.range(0)));
    for (auto _ : state) {
        const QString path = awaitTask(vault.backup.exportEncryptedBackup(masterKey().clone()));
        // Deleting the exported file is untimed, and keeps files from piling up across iterations.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_ImportBackupDocument(benchmark::State& state) {
    Vault& source = filledVault(int(state.range(0)));
    // Built once outside the loop, so the cost of exporting is not part of the import time.
    const nlohmann::ordered_json document =
        awaitTask(source.backup.createEncryptedBackup(masterKey().clone()));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration imports into a new, empty vault; reusing one would make later rounds meet
        // the entries of earlier ones. It can open the document because every vault shares one
        // master key.
        auto target = std::make_unique<Vault>();
        state.ResumeTiming();
        DecryptedBackup decrypted = awaitTask(target->backup.decryptBackup(document, masterKey().clone()));
        const ImportResult result =
            awaitTask(target->backup.importDecryptedBackup(std::move(decrypted), masterKey().clone()));
        if (!result.success) {
            state.SkipWithError("import reported failures");
        }
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ExportBackupFile)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
// The fixed count limits how many target vaults are built, since their untimed set-up would not
// count towards the library's own choice of iterations.
BENCHMARK(BM_ImportBackupDocument)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    return qm::bench::runBenchmarks(argc, argv, qm::bench::Screens::none);
}
