/*
 * Keeps the list of password entries as a loading, data or error state and carries out changes to
 * it through storage. A change is never patched into the held list: it is written first, and on
 * success the whole list is read again. A failed change skips that reload, which would otherwise
 * replace the error at once. The notifier can be destroyed while a task waits, so a guard is
 * checked after each wait on storage before members are touched.
 */
#include "state/PasswordEntriesNotifier.h"

#include <QPointer>
#include <algorithm>

#include "state/ListNotifierSupport.h"

namespace qm {

namespace {

const QString providerSource = QStringLiteral("PasswordProvider");
const QString userSource = QStringLiteral("UserOperation");

QString describe(const PasswordEntry& entry) {
    return entry.title + QStringLiteral(" (") + entry.username + u')';
}

}  // namespace

PasswordEntriesNotifier::PasswordEntriesNotifier(std::shared_ptr<StorageService> storage, LogService& log)
    : StateHolder(PasswordEntriesState::loading()), _storage(std::move(storage)), _log(log) {}

QCoro::Task<> PasswordEntriesNotifier::loadEntries() {
    QPointer<PasswordEntriesNotifier> guard(this);
    // This copy keeps the storage alive until the call ends, even if the notifier and its own
    // pointer are gone by then.
    const std::shared_ptr<StorageService> storage = _storage;
    setState(PasswordEntriesState::loading());
    try {
        PasswordEntryList entries = co_await storage->getPasswordEntries();
        if (!guard) {
            co_return;
        }
        // Taken now because the entries are moved into the state before the last log line needs
        // their number.
        const QString count = QString::number(entries.size());
        _log.i(QStringLiteral("Loaded ") + count + QStringLiteral(" password entries from database"),
               providerSource);
        for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), 5); ++i) {
            _log.d(QStringLiteral("Entry: ") + describe(entries[i]), providerSource);
        }
        setState(PasswordEntriesState::data(std::move(entries)));
        _log.i(QStringLiteral("Provider state updated with ") + count + QStringLiteral(" entries"),
               providerSource);
    } catch (const std::exception& error) {
        // A failure can also arrive after the notifier is gone; then there is no state to set.
        if (!guard) {
            co_return;
        }
        _log.e(QStringLiteral("Error loading entries"), providerSource, error);
        setState(listnotifier::errorState<PasswordEntryList>(error));
    }
}

QCoro::Task<> PasswordEntriesNotifier::addEntry(PasswordEntry entry) {
    co_await _save(std::move(entry), QStringLiteral("新增密码: "));
}

QCoro::Task<> PasswordEntriesNotifier::updateEntry(PasswordEntry entry) {
    co_await _save(std::move(entry), QStringLiteral("修改密码: "));
}

QCoro::Task<> PasswordEntriesNotifier::_save(PasswordEntry entry, QString logPrefix) {
    QPointer<PasswordEntriesNotifier> guard(this);
    const std::shared_ptr<StorageService> storage = _storage;
    try {
        co_await storage->savePasswordEntry(entry);
        if (!guard) {
            co_return;
        }
        _log.i(logPrefix + describe(entry), userSource);
    } catch (const std::exception& error) {
        if (guard) {
            listnotifier::failIfLoaded(*this, error);
        }
        co_return;
    }
    // Nothing is awaited between the guard check and this call, so the notifier is still there.
    // Load errors are handled inside loadEntries.
    co_await loadEntries();
}

QCoro::Task<> PasswordEntriesNotifier::deleteEntry(QString id) {
    QPointer<PasswordEntriesNotifier> guard(this);
    const std::shared_ptr<StorageService> storage = _storage;
    if (state().hasError()) {
        co_return;  // no list to look the entry up in
    }
    try {
        std::optional<PasswordEntry> found;
        if (const PasswordEntryList* entries = state().dataOrNull()) {
            const auto it = std::find_if(entries->begin(), entries->end(),
                                         [&id](const PasswordEntry& entry) { return entry.id == id; });
            if (it == entries->end()) {
                // Caught below like a storage error, so an unknown id turns the loaded list into
                // an error and nothing is deleted.
                throw QmError(QStringLiteral("No element"), QmError::Kind::state, QM_TRACE_HERE);
            }
            // Copied because the state, and the list in it, may be replaced during the wait.
            // Without a loaded list it stays empty: the deletion still runs but is not logged.
            found = *it;
        }
        co_await storage->deletePasswordEntry(id);
        if (!guard) {
            co_return;
        }
        if (found) {
            _log.i(QStringLiteral("删除密码: ") + describe(*found), userSource);
        }
    } catch (const std::exception& error) {
        if (guard) {
            listnotifier::failIfLoaded(*this, error);
        }
        co_return;
    }
    co_await loadEntries();
}

// A state without a list passes through unchanged, so loading and errors stay visible in a group's
// view. An empty group id means no filter, while "default" selects just the entries carrying that
// id.
PasswordEntriesState entriesOfGroup(const PasswordEntriesState& entries, const QString& groupId) {
    const PasswordEntryList* list = entries.dataOrNull();
    if (!list || groupId.isEmpty()) {
        return entries;
    }
    PasswordEntryList inGroup;
    std::copy_if(list->begin(), list->end(), std::back_inserter(inGroup),
                 [&groupId](const PasswordEntry& entry) { return entry.groupId == groupId; });
    return PasswordEntriesState::data(std::move(inGroup));
}

}  // namespace qm
