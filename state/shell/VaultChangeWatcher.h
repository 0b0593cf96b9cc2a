#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace qm {

class Registry;
class StorageService;

// Notices what other processes (the command line) change in the vault and
// reloads the lists the screens show. A look costs one stat per box file, so
// it polls instead of watching the directory (a watch would also fire for
// this process's own writes).
class VaultChangeWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultInterval{1500};

    explicit VaultChangeWatcher(Registry& registry, std::chrono::milliseconds interval = defaultInterval,
                                QObject* parent = nullptr);

    // One look now: picks up what others wrote and reloads the lists when
    // anything changed (awaited, so a caller knows the lists are current).
    // When another process changed the master password (the key this window
    // holds no longer opens what is stored) or moved the vault elsewhere (this
    // directory is no longer read), the session locks instead.
    QCoro::Task<bool> checkNow();

private:
    static QCoro::Task<> _check(VaultChangeWatcher* watcher);
    // Yes when the vault moved or its password changed elsewhere and the
    // session locked.
    bool _lockIfVaultGone(StorageService& storage);

    Registry& _registry;
    QTimer _timer;
    bool _checking = false;
};

}  // namespace qm
