/*
 * Checks the stored passwords on a worker thread and keeps the latest result for display. A
 * refresh copies the master key, reads the entries, hands both to the worker and then replaces
 * entries, findings and failure together. Choosing a breach file ends in the same refresh, while
 * ignoring an item saves it first and then edits the kept lists without a new run.
 */
#include "state/health/HealthReport.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "common/QmError.h"
#include "core/health/BreachFile.h"
#include "core/security/AuthService.h"
#include "state/foundation/ChangeFailure.h"
#include "state/registry/Providers.h"

namespace qm {

namespace {

// An empty failure means the check went through; when it threw, findings stays empty.
struct Run {
    std::vector<HealthFinding> findings;
    QString failure;
};

// Runs on a worker thread: it opens its own breach file, so nothing it
// touches is shared with the interface thread.
Run checkAll(const std::vector<PasswordEntry>& entries, const std::shared_ptr<SecureBytes>& key,
             const QString& breachPath) {
    Run run;
    try {
        std::unique_ptr<BreachFile> breaches;
        if (!breachPath.isEmpty()) {
            breaches = std::make_unique<BreachFile>(breachPath);
        }
        run.findings =
            passwordHealth::checkEntries(entries, *key, QDateTime::currentDateTime(), breaches.get());
    } catch (const std::exception& error) {
        run.failure = errorDisplayText(error);
    }
    return run;
}

}  // namespace

HealthReport::HealthReport(Registry& registry, QObject* parent)
    : QObject(parent),
      _auth(registry.read(authServiceProvider)),
      _storage(registry.read(storageServiceProvider)),
      _entriesNotifier(registry.read(passwordEntriesProvider)) {}

std::optional<PasswordEntry> HealthReport::entry(const QString& id) const {
    for (const PasswordEntry& entry : _entries) {
        if (entry.id == id) {
            return entry;
        }
    }
    return std::nullopt;
}

QCoro::Task<> HealthReport::refresh() {
    QPointer<HealthReport> self(this);
    // Numbers this run so that an overlapping one can be told apart. If run 1 is still waiting
    // when run 2 starts, run 1 later finds 2 here and leaves without touching the results;
    // _running then stays true until run 2 ends.
    const int generation = ++_generation;
    _running = true;
    emit changed();
    std::optional<SecureBytes> key = _auth->masterKeyCopy();
    std::vector<PasswordEntry> entries;
    QString failure;
    // A locked vault is reported without reading the storage.
    if (!key) {
        failure = tr("请先解锁 Quillmere");
    } else {
        try {
            entries = co_await _storage->getPasswordEntries();
        } catch (const std::exception& error) {
            failure = errorDisplayText(error);
        }
    }
    Run run;
    if (failure.isEmpty()) {
        // A future's result must be copyable: the key travels in a shared pointer.
        auto shared = std::make_shared<SecureBytes>(std::move(*key));
        // The worker gets its own copy of the entries, so the local list can still be moved into
        // _entries afterwards.
        QFuture<Run> checking = QtConcurrent::run(checkAll, entries, shared, _breachPath);
        run = co_await checking;
    } else {
        run.failure = failure;
    }
    if (!self || generation != self->_generation) {
        co_return;  // gone, or a later run replaces this one
    }
    _running = false;
    _failure = run.failure;
    // A failed run also clears the entries, so the checked count drops to 0 and entry() finds
    // nothing from an earlier run.
    _entries = run.failure.isEmpty() ? std::move(entries) : std::vector<PasswordEntry>{};
    _checked = int(_entries.size());
    _findings = std::move(run.findings);
    emit changed();
}

QCoro::Task<std::optional<QString>> HealthReport::useBreachFile(QString path) {
    QPointer<HealthReport> self(this);
    std::optional<QString> failure;
    try {
        // The probe is closed again at the end of this block; each run opens the file anew from
        // the kept path.
        BreachFile probe(path);  // refuses what cannot be opened before the choice is kept
    } catch (const std::exception& error) {
        failure = errorDisplayText(error);
    }
    if (failure) {
        co_return failure;
    }
    _breachPath = path;
    co_await refresh();
    co_return std::nullopt;
}

QCoro::Task<bool> HealthReport::ignore(QString id) {
    QPointer<HealthReport> self(this);
    const std::optional<PasswordEntry> stored = entry(id);
    if (!stored) {
        co_return false;
    }
    const PasswordEntry marked = passwordHealth::withIgnored(*stored, true);
    std::shared_ptr<PasswordEntriesNotifier> notifier = _entriesNotifier;
    QCoro::Task<std::optional<QString>> saving = changeFailure(notifier->updateEntry(marked));
    const std::optional<QString> failure = co_await saving;
    if (failure) {
        co_return false;
    }
    if (!self) {
        co_return true;
    }
    // Looked up again by id because a refresh may have replaced the list during the save. The kept
    // entry takes the mark too, so entry() returns what was saved.
    for (PasswordEntry& kept : _entries) {
        if (kept.id == id) {
            kept = marked;
        }
    }
    std::erase_if(_findings, [&](const HealthFinding& finding) { return finding.id == id; });
    emit changed();
    co_return true;
}

}  // namespace qm
