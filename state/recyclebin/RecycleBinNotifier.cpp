/*
 * Reads and changes the recycle bin through the load and change steps inherited from
 * StoredListNotifier. The purges hand _change() a storage operation and a text naming it, while
 * restore() delegates to the password or TOTP notifier and then reloads the bin itself.
 */
#include "state/recyclebin/RecycleBinNotifier.h"

#include <exception>

namespace qm {

namespace {

QCoro::Task<RecycleBinItems> readItems(StorageService& storage) {
    co_return storage.recycleBin().items();
}

}  // namespace

RecycleBinNotifier::RecycleBinNotifier(std::shared_ptr<StorageService> storage,
                                       std::shared_ptr<PasswordEntriesNotifier> passwords,
                                       std::shared_ptr<TotpEntriesNotifier> totp, LogService& log)
    : StoredListNotifier(std::move(storage), log, &readItems),
      _passwords(std::move(passwords)),
      _totp(std::move(totp)) {}

QCoro::Task<> RecycleBinNotifier::loadItems() {
    return _load();
}

QCoro::Task<> RecycleBinNotifier::restore(RecycleBin::Kind kind, QString id) {
    // Becomes null if this notifier is destroyed while the restore is suspended; the reload is
    // then skipped, but a failure is still raised.
    QPointer<RecycleBinNotifier> guard(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<> restoring =
            kind == RecycleBin::Kind::password ? _passwords->restoreDeleted(id) : _totp->restoreDeleted(id);
        co_await restoring;
    } catch (...) {
        // C++ forbids co_await inside a handler, so the exception is kept until the reload is
        // done.
        failure = std::current_exception();
    }
    if (guard) {
        QCoro::Task<> reloading = _load();
        co_await reloading;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> RecycleBinNotifier::purge(RecycleBin::Kind kind, QString id) {
    return _change([kind, id](StorageService& storage) { return storage.recycleBin().purge(kind, id); },
                   QStringLiteral("永久删除: ") + id);
}

QCoro::Task<> RecycleBinNotifier::purgeAll() {
    return _change([](StorageService& storage) { return storage.recycleBin().purgeAll(); },
                   QStringLiteral("清空回收站"));
}

}  // namespace qm
