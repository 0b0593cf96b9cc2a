/*
 * Adapts the generic stored-list base class to password entries. It supplies the hooks that log a
 * load and look up one entry, and turns each user action into a storage operation plus a log text,
 * handed to _change or _delete. The operations capture their data by value, so they do not depend
 * on the caller's arguments staying alive. history() works differently: it reads storage directly
 * and returns its result without a task.
 */
#include "state/passwords/PasswordEntriesNotifier.h"

#include <algorithm>

#include "core/storage/RecycleBin.h"

namespace qm {

namespace {

// Passed as the source of the messages below; it contains "provider", one of the markers
// isSystemLogEntry looks for.
const QString providerSource = QStringLiteral("PasswordProvider");

// The text goes into the log, so it is built from the title and username only and must stay free
// of the secret, e.g. "Mail (anna)".
QString describe(const PasswordEntry& entry) {
    return entry.title + QStringLiteral(" (") + entry.username + u')';
}

}  // namespace

PasswordEntriesNotifier::PasswordEntriesNotifier(std::shared_ptr<StorageService> storage, LogService& log)
    : StoredListNotifier(std::move(storage), log, &StorageService::getPasswordEntries) {}

QCoro::Task<> PasswordEntriesNotifier::loadEntries() {
    return _load();
}

void PasswordEntriesNotifier::_loaded(const PasswordEntryList& entries) {
    _log.i(QStringLiteral("Loaded ") + QString::number(entries.size()) +
               QStringLiteral(" password entries from database"),
           providerSource);
    // Logs at most the first five entries, so a large vault does not flood the log; with fewer, or
    // none, the size is the bound.
    for (std::size_t i = 0; i < std::min<std::size_t>(entries.size(), 5); ++i) {
        _log.d(QStringLiteral("Entry: ") + describe(entries[i]), providerSource);
    }
}

void PasswordEntriesNotifier::_shown(std::size_t count) {
    _log.i(
        QStringLiteral("Provider state updated with ") + QString::number(count) + QStringLiteral(" entries"),
        providerSource);
}

void PasswordEntriesNotifier::_loadFailed(const std::exception& error) {
    _log.e(QStringLiteral("Error loading entries"), providerSource, error);
}

QCoro::Task<std::optional<PasswordEntry>> PasswordEntriesNotifier::_findStored(StorageService& storage,
                                                                               QString id) {
    // Nothing is awaited here; the coroutine just wraps the lookup's result in the task type the
    // hook has to return.
    co_return storage.getPasswordEntry(id);
}

QCoro::Task<> PasswordEntriesNotifier::addEntry(PasswordEntry entry) {
    return _save(std::move(entry), QStringLiteral("新增密码: "), false);
}

QCoro::Task<> PasswordEntriesNotifier::updateEntry(PasswordEntry entry) {
    return _save(std::move(entry), QStringLiteral("修改密码: "), true);
}

QCoro::Task<> PasswordEntriesNotifier::_save(PasswordEntry entry, QString logPrefix, bool keepHistory) {
    // Built before the entry is moved into the lambda below; afterwards its strings could no
    // longer be relied on.
    const QString logLine = logPrefix + describe(entry);
    return _change(
        [entry = std::move(entry), keepHistory](StorageService& storage) {
            // An edit keeps the version it replaces.
            return keepHistory ? storage.itemHistory().saveEdited(entry) : storage.savePasswordEntry(entry);
        },
        logLine);
}

QCoro::Task<> PasswordEntriesNotifier::deleteEntry(QString id) {
    // The caller has only an id, so the log text is given as a function of the entry, which lets
    // the log name its title and username.
    return _delete(
        id,
        [id](StorageService& storage) {
            return storage.recycleBin().moveToBin(RecycleBin::Kind::password, id);
        },
        [](const PasswordEntry& entry) { return QStringLiteral("删除密码: ") + describe(entry); });
}

namespace {

// Takes the id by value because it is used again after the suspension; storage is only a reference
// and must outlive the task.
QCoro::Task<> removeForever(StorageService& storage, QString id) {
    QCoro::Task<> deleting = storage.deletePasswordEntry(id);
    co_await deleting;
    // Reached only when the awaited deletion did not throw, so a failed deletion leaves the
    // history in place.
    storage.itemHistory().forget(id);
}

}  // namespace

QCoro::Task<> PasswordEntriesNotifier::deleteEntryForever(QString id) {
    return _delete(
        id, [id](StorageService& storage) { return removeForever(storage, id); },
        [](const PasswordEntry& entry) { return QStringLiteral("永久删除密码: ") + describe(entry); });
}

QCoro::Task<> PasswordEntriesNotifier::restoreDeleted(QString id) {
    return _change(
        [id](StorageService& storage) {
            return storage.recycleBin().restore(RecycleBin::Kind::password, id);
        },
        QStringLiteral("恢复密码: ") + id);
}

std::vector<ItemHistory::Version> PasswordEntriesNotifier::history(const QString& id) {
    try {
        return _storage->itemHistory().versions(id);
    } catch (const std::exception& error) {
        // The failure is logged and not passed on, so an empty result means either no earlier
        // versions or an unreadable history.
        _log.w(QStringLiteral("Error loading history: ") + errorDisplayText(error), providerSource);
        return {};
    }
}

QCoro::Task<> PasswordEntriesNotifier::restoreVersion(QString id, int index) {
    return _change(
        [id, index](StorageService& storage) { return storage.itemHistory().restoreVersion(id, index); },
        QStringLiteral("恢复历史版本: ") + id);
}

PasswordEntriesState entriesOfGroup(const PasswordEntriesState& entries, const QString& groupId) {
    const PasswordEntryList* list = entries.dataOrNull();
    // The null test has to come before the list is used below. A group id that no entry carries is
    // not caught here: it yields a data state with an empty list.
    if (!list || groupId.isEmpty()) {
        return entries;
    }
    PasswordEntryList inGroup;
    std::copy_if(list->begin(), list->end(), std::back_inserter(inGroup),
                 [&groupId](const PasswordEntry& entry) { return entry.groupId == groupId; });
    return PasswordEntriesState::data(std::move(inGroup));
}

}  // namespace qm
