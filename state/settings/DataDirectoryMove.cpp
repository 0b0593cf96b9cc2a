#include "state/settings/DataDirectoryMove.h"

#include <exception>

#include "state/registry/ServiceProviders.h"
#include "state/settings/SettingsNotifier.h"

namespace qm {

QCoro::Task<QString> moveDataDirectory(Registry& registry, QString path, bool replaceEarlierCopy) {
    const std::shared_ptr<StorageService> storage = registry.read(storageServiceProvider);
    const std::shared_ptr<SettingsNotifier> settings = registry.read(settingsProvider);
    const QString previous = storage->dataDirectory();
    QCoro::Task<> moving = storage->changeDataDirectory(path, replaceEarlierCopy);
    co_await moving;
    const QString moved = storage->dataDirectory();
    std::exception_ptr failure;
    try {
        QCoro::Task<> remembering = settings->updateDataDirectory(moved);
        co_await remembering;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The old directory still holds this same vault, unchanged.
        try {
            QCoro::Task<> back = storage->changeDataDirectory(previous, true);
            co_await back;
        } catch (const std::exception&) {
            // The vault stays where it moved; the reason below is the first failure.
        }
        std::rethrow_exception(failure);
    }
    // The master password's proof is read from the folder in use. A service
    // not yet installed (no vault open) has nothing to follow.
    try {
        registry.read(authServiceProvider)->setVaultFolder(moved, true);
    } catch (const QmError&) {
    }
    co_return moved;
}

}  // namespace qm
