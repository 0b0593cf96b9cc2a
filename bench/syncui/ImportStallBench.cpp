// How long the window stops answering while a large backup is imported or
// exported through the screens: the longest gap between two turns of the
// event loop, measured by a zero-interval timer that runs on every turn.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

#include "bench/support/BenchMain.h"
#include "boxstore/BoxFileSystem.h"
#include "core/backup/BackupService.h"
#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "core/storage/VaultDocument.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "state/registry/Providers.h"
#include "state/registry/SecurityProviders.h"
#include "state/registry/ServiceProviders.h"
#include "state/settings/SettingsNotifier.h"
#include "support/pages/AuthPages.h"
#include "support/pages/BackupPages.h"
#include "tests/support/AwaitTask.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/backup/BackupHelper.h"
#include "ui/backup/ExportSuccessDialog.h"
#include "ui/backup/ImportConfirmDialog.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace {

using namespace qm;
using qm::testing::awaitTask;

// Times the import and export flows of BackupHelper against installations built in temporary
// directories. Scripted handlers queued on DialogSeam answer the dialogs while awaitTask waits for
// the flow, and a GapProbe watches the event loop. Both benchmarks share the filled source
// installations, and an import goes into a fresh, empty one. Each installation uses this one
// password, so the import's prompt can be answered with it.
const char* const masterPassword = "bench master password";

// Answers all three folder questions with one directory. Installation passes its temporary one, so
// whatever a flow puts there goes away with the installation.
class DirFolders : public Folders {
public:
    explicit DirFolders(QString dir) : _dir(std::move(dir)) {}
    QString documents() const override { return _dir; }
    QString downloads() const override { return _dir; }
    QString temporary() const override { return _dir; }

private:
    QString _dir;
};

// Records the longest time between two turns of the event loop.
class GapProbe {
public:
    GapProbe() {
        // A zero interval fires once per pass of the loop, so the time between two timeouts is how
        // long other work held the thread.
        _timer.setInterval(0);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed();
            // Timeouts at 2, 5 and 45 ms give gaps of 2, 3 and 40 ms, and 40 is kept. The first
            // gap counts from construction.
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
        _clock.start();
        _last = 0;
        _timer.start();
    }
    // Covers only gaps that a timeout has closed: time since the last timeout is not included.
    double longestMs() const { return double(_longest) / 1e6; }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _longest = 0;
};

// One unlocked installation with its registry and a window for the flows.
struct Installation {
    // Declared first and so destroyed last: the window, registry and storage are gone before the
    // directory is deleted.
    QTemporaryDir dir;
    std::shared_ptr<InMemoryCredentialStore> store = std::make_shared<InMemoryCredentialStore>();
    std::shared_ptr<AuthService> auth =
        std::make_shared<AuthService>(store, std::make_shared<ScriptedBiometricAuthenticator>());
    std::shared_ptr<StorageService> storage;
    Registry registry;
    QWidget window;

    Installation() {
        // Comes before the storage is set up and filled, since both depend on the master key this
        // creates.
        awaitTask(auth->setupMasterPassword(QString::fromLatin1(masterPassword)));
        std::shared_ptr<AuthService> keys = auth;
        // The callback holds its own reference to the AuthService, so the key source lives as long
        // as the storage that asks it.
        storage = std::make_shared<StorageService>([keys] { return keys->masterKeyCopy(); },
                                                   BoxFileSystem::standard(), dir.path());
        awaitTask(storage->init(dir.filePath(QStringLiteral("vault"))));
        registry.overrideWithValue(credentialStoreProvider, std::shared_ptr<CredentialStore>(store));
        registry.overrideWithValue(authServiceProvider, auth);
        registry.overrideWithValue(storageServiceProvider, storage);
        registry.overrideWithValue(foldersProvider,
                                   std::shared_ptr<Folders>(std::make_shared<DirFolders>(dir.path())));
        window.resize(800, 600);
        window.show();
    }

    // n items stored in one batch (one write of the box, not n flushed writes).
    void fill(int n) {
        // Relies on the constructor having set the master password: dereferencing an empty
        // optional would be undefined.
        const SecureBytes key = *auth->masterKeyCopy();
        vaultdocument::Json passwords = vaultdocument::Json::array();
        for (int i = 0; i < n; ++i) {
            PasswordEntry entry;
            // Zero-padded to six digits: i = 42 gives "entry-000042".
            entry.id = QStringLiteral("entry-%1").arg(i, 6, 10, QLatin1Char('0'));
            entry.title = QStringLiteral("站点 %1").arg(i);
            entry.website = QStringLiteral("https://site%1.example.org/login").arg(i);
            entry.username = QStringLiteral("user%1@example.org").arg(i);
            entry.encryptedPassword = EncryptionService::encrypt(QStringLiteral("pw-%1-Zx9!q").arg(i), key);
            entry.groupId = QStringLiteral("default");
            entry.createdAt = Timestamp::now();
            entry.updatedAt = entry.createdAt;
            passwords.push_back(entry.toJson());
        }
        vaultdocument::Json document = vaultdocument::Json::object();
        document["version"] = vaultdocument::version;
        document["passwords"] = std::move(passwords);
        const ImportResult stored = awaitTask(vaultdocument::importData(*storage, std::move(document)));
        // A vault with fewer items would make the measured gaps look better than they are, so the
        // program stops here.
        if (stored.importedPasswords != n) {
            qFatal("filling the bench vault failed");
        }
    }
};

// Runs the export flow of the installation; the written file.
QString exportFrom(Installation& source) {
    QString path;
    // Queued before the flow starts, because the flow opens the dialog while awaitTask is still
    // waiting. That wait also keeps the captured path valid.
    DialogSeam::onNextDialog([&path](QDialog* d) {
        path = testing::ExportSuccessPage{d}.pathLabel()->text();
        d->accept();
    });
    awaitTask(BackupHelper::exportBackup(&source.window, source.registry));
    return path;
}

// Presses "确认导入" once the dialog has read the file (it reads it off the
// interface thread; the button stays off until then).
// The measuring starts there: picking the file comes before the import.
void confirmOnceRead(ImportConfirmDialog* dialog, std::optional<GapProbe>* probe) {
    if (dialog->isLoading()) {
        // Returns to the event loop between checks so the reading can finish. With the dialog as
        // context, a pending check is dropped if the dialog is destroyed.
        QTimer::singleShot(1, dialog, [dialog, probe] { confirmOnceRead(dialog, probe); });
        return;
    }
    // Started before the click, so work done directly in the click handler counts too.
    probe->emplace();
    testing::ImportConfirmPage{dialog}.confirmButton()->click();
}

// A filled installation per size, built once.
Installation& filled(int n) {
    static std::map<int, std::unique_ptr<Installation>> installations;
    // The first request for a size creates a null slot, which is then filled. Both benchmarks with
    // the same size get the same installation.
    auto& slot = installations[n];
    if (!slot) {
        slot = std::make_unique<Installation>();
        slot->fill(n);
    }
    return *slot;
}

// Exports once per size and remembers the path, so later requests reuse the file.
QString backupOf(int n) {
    static std::map<int, QString> files;
    if (!files.contains(n)) {
        files[n] = exportFrom(filled(n));
    }
    return files[n];
}

void BM_ImportStall(benchmark::State& state) {
    const QString file = backupOf(int(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new target each time, so an iteration never imports into a vault that already holds
        // the items. Building it is not timed.
        auto target = std::make_unique<Installation>();
        // The handlers are queued in the order the dialogs appear: file picker, confirmation,
        // password prompt. The casts depend on that order.
        DialogSeam::onNextDialog([file](QDialog* d) {
            static_cast<QFileDialog*>(d)->selectFile(file);
            d->accept();
        });
        std::optional<GapProbe> probe;
        DialogSeam::onNextDialog(
            [&probe](QDialog* d) { confirmOnceRead(static_cast<ImportConfirmDialog*>(d), &probe); });
        // Another installation's backup: its own salt, so the password prompt
        // comes up (unanswered it would wait forever) and the key is derived.
        DialogSeam::onNextDialog([](QDialog* d) {
            const testing::MasterPasswordPage prompt{d};
            prompt.field()->edit()->setText(QString::fromLatin1(masterPassword));
            prompt.confirmButton()->click();
        });
        state.ResumeTiming();
        awaitTask(BackupHelper::importBackup(&target->window, target->registry));
        // Still empty if the confirm button was never reached, in which case there is no gap to
        // report.
        if (!probe) {
            state.SkipWithError("the import was never confirmed");
            break;
        }
        longest = std::max(longest, probe->longestMs());
        // Stops the probe's timer before the check and teardown below.
        probe.reset();
        state.PauseTiming();
        if (awaitTask(target->storage->getPasswordEntries()).size() != size_t(state.range(0))) {
            state.SkipWithError("import did not bring every item");
        }
        target.reset();
        state.ResumeTiming();
    }
    // The worst gap of all iterations, not a mean: 30, 45 and 38 ms report 45.
    state.counters["longest_gap_ms"] = longest;
}

void BM_ExportStall(benchmark::State& state) {
    Installation& source = filled(int(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        // Unlike in the import, the probe covers the whole flow, including the handling of the
        // success dialog.
        GapProbe probe;
        const QString path = exportFrom(source);
        longest = std::max(longest, probe.longestMs());
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = longest;
}

// The fixed count keeps the library from choosing its own, which matters as each iteration builds
// a whole installation.
BENCHMARK(BM_ImportStall)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportStall)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return qm::bench::runBenchmarks(argc, argv, qm::bench::Screens::offscreen);
}
