/*
 * Holds the application settings as a LoadState and saves each changed setting to the credential
 * store. loadSettings() publishes loading first, then the data or the error. The update methods
 * turn their value into text and pass it to _write() with the store key and the matching change;
 * _write() stores the text before it touches the record in memory. Both coroutines check after
 * suspending that the notifier still exists.
 */
#include "state/settings/SettingsNotifier.h"

#include <QDir>
#include <QPointer>
#include <QStandardPaths>

#include "core/security/CredentialKeys.h"
#include "core/settings/SettingsStorage.h"
#include "state/registry/ServiceProviders.h"

namespace qm {

QString userDocumentsDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString dataDirectoryInUse(Registry& registry) {
    const std::shared_ptr<StorageService> storage = registry.read(storageServiceProvider);
    if (storage->isInitialized()) {
        return QDir::toNativeSeparators(storage->dataDirectory());
    }
    // Used while the storage is not initialised. The registry keeps the notifier alive after this
    // temporary pointer is gone, so the record stays valid for the next line; without a record the
    // result is empty.
    const AppSettings* settings = registry.read(settingsProvider)->settingsOrNull();
    return settings != nullptr ? settings->dataDirectory : QString();
}

SettingsNotifier::SettingsNotifier(std::shared_ptr<CredentialStore> store, QString documentsDirectory)
    : StateHolder(LoadState<AppSettings>::loading()),
      _store(std::move(store)),
      _documentsDirectory(std::move(documentsDirectory)) {}

QCoro::Task<> SettingsNotifier::loadSettings() {
    QPointer<SettingsNotifier> guard(this);
    const std::shared_ptr<CredentialStore> store = _store;  // kept alive across the reads
    setState(LoadState<AppSettings>::loading());
    std::optional<AppSettings> loaded;
    QString failure;
    QString trace;
    try {
        SettingsStorage storage(*store, _documentsDirectory);
        loaded = co_await storage.load();
    } catch (const QmError& error) {
        failure = error.displayText();
        trace = error.trace();
    } catch (const std::exception& error) {
        failure = errorDisplayText(error);
    }
    // The notifier may have been destroyed during the load. Up to here only locals of the
    // coroutine are used, and setState() must not run on a dead object.
    if (!guard) {
        co_return;
    }
    if (loaded) {
        setState(LoadState<AppSettings>::data(std::move(*loaded)));
    } else {
        setState(LoadState<AppSettings>::error(failure, trace));
    }
}

// The parameters are taken by value because the temporaries the update methods pass are gone while
// the write is suspended. With no record loaded, only the store changes.
QCoro::Task<> SettingsNotifier::_write(QString key, QString text, AppSettingsChanges changes) {
    QPointer<SettingsNotifier> guard(this);
    const std::shared_ptr<CredentialStore> store = _store;
    // If this throws, the coroutine ends here: the record in memory keeps its old value and the
    // awaiting caller gets the exception.
    co_await store->write(key, text);
    if (!guard) {
        co_return;
    }
    // The record current now, not the one from before the write: two updates
    // running together both survive.
    if (const AppSettings* current = settingsOrNull()) {
        setState(LoadState<AppSettings>::data(current->copyWith(changes)));
    }
}

// The updates hand their task straight back instead of awaiting it: GCC 12
// destroys braced temporaries of a co_await expression twice.
QCoro::Task<> SettingsNotifier::updateBiometricEnabled(bool enabled) {
    // The text goes to the store and the typed value to the record in memory, so both must come
    // from the same argument.
    return _write(CredentialKeys::biometricEnabled, SettingsStorage::boolText(enabled),
                  {.biometricEnabled = enabled});
}

QCoro::Task<> SettingsNotifier::updateBiometricFullUnlock(bool enabled) {
    return _write(CredentialKeys::biometricFullUnlock, SettingsStorage::boolText(enabled),
                  {.biometricFullUnlock = enabled});
}

QCoro::Task<> SettingsNotifier::updateAutoLockTimeout(std::chrono::microseconds timeout) {
    return _write(CredentialKeys::autoLockTimeout, SettingsStorage::durationText(timeout),
                  {.autoLockTimeout = timeout});
}

QCoro::Task<> SettingsNotifier::updatePasswordVerificationTimeout(std::chrono::microseconds timeout) {
    return _write(CredentialKeys::passwordVerificationTimeout, SettingsStorage::durationText(timeout),
                  {.passwordVerificationTimeout = timeout});
}

QCoro::Task<> SettingsNotifier::updateSyncEnabled(bool enabled) {
    return _write(CredentialKeys::syncEnabled, SettingsStorage::boolText(enabled), {.syncEnabled = enabled});
}

QCoro::Task<> SettingsNotifier::updateSyncConfig(SyncConfig config) {
    return _write(CredentialKeys::syncConfig, SettingsStorage::syncConfigText(config),
                  {.syncConfig = config});
}

QCoro::Task<> SettingsNotifier::updateDataDirectory(QString path) {
    // moveDataDirectory() awaits this once the vault has moved and tries to move it back if the
    // write throws, so a failure has to reach the caller.
    return _write(CredentialKeys::dataDirectory, path, {.dataDirectory = path});
}

QCoro::Task<> SettingsNotifier::updateThemeColor(quint32 argb) {
    return _write(CredentialKeys::themeColor, SettingsStorage::themeColorText(argb), {.themeColor = argb});
}

QCoro::Task<> SettingsNotifier::updateAutoUpdateEnabled(bool enabled) {
    return _write(CredentialKeys::autoUpdateEnabled, SettingsStorage::boolText(enabled),
                  {.autoUpdateEnabled = enabled});
}

}  // namespace qm
