#include "state/shell/VaultChangeWatcher.h"

#include <QPointer>

#include "common/QmError.h"
#include "core/logging/LogService.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "state/registry/Providers.h"
#include "state/registry/SecurityProviders.h"
#include "state/shell/VaultLists.h"

namespace qm {

VaultChangeWatcher::VaultChangeWatcher(Registry& registry, std::chrono::milliseconds interval,
                                       QObject* parent)
    : QObject(parent), _registry(registry) {
    _timer.setInterval(interval);
    connect(&_timer, &QTimer::timeout, this, [this] { _check(this); });
    _timer.start();
}

QCoro::Task<bool> VaultChangeWatcher::checkNow() {
    const std::shared_ptr<StorageService> storage = _registry.read(storageServiceProvider);
    if (_checking || !storage->isInitialized()) {
        co_return false;
    }
    _checking = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{_checking};
    if (_lockIfVaultGone(*storage)) {
        co_return true;
    }
    if (storage->catchUp().isEmpty()) {
        co_return false;
    }
    co_await reloadVaultLists(_registry);
    co_return true;
}

bool VaultChangeWatcher::_lockIfVaultGone(StorageService& storage) {
    std::shared_ptr<AuthService> auth;
    try {
        auth = _registry.read(authServiceProvider);
    } catch (const QmError&) {
        return false;  // no master password service installed: no key to lose
    }
    if (!auth->masterKey()) {
        return false;
    }
    if (storage.movedTo()) {
        // Its writes are refused from now on, naming the new place.
        auth->lock();
    } else if (!auth->lockIfChangedElsewhere()) {
        return false;
    }
    // The key is already gone; the session's lock takes the screens back to
    // the unlock page.
    _registry.read(autoLockServiceProvider)->lockNow();
    return true;
}

QCoro::Task<> VaultChangeWatcher::_check(VaultChangeWatcher* watcher) {
    const QPointer<VaultChangeWatcher> alive(watcher);
    try {
        QCoro::Task<bool> checking = watcher->checkNow();
        co_await checking;
    } catch (const std::exception& error) {
        // The next look tries again; a failed reload already shows on the page.
        if (alive) {
            LogService::instance().w(QStringLiteral("VaultChangeWatcher: ") + errorDisplayText(error),
                                     QStringLiteral("Storage"));
        }
    }
}

}  // namespace qm
