/*
 * Holds the application settings as a loading, loaded or failed state backed by the credential
 * store. A load reads them all through SettingsStorage. Each update prepares the text to store and
 * a change record with one field, then hands both to _write, which stores first and changes the
 * state afterwards. A failed load becomes the error state, while a failed write is raised to the
 * caller and leaves the state alone.
 */
#include "state/SettingsNotifier.h"

#include <QPointer>
#include <QStandardPaths>

#include "core/settings/SettingsStorage.h"

namespace qm {

QString userDocumentsDirectory() {
    // Qt returns an empty string when it cannot determine the location, and that is passed on
    // unchanged.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Nothing is read here; the state stays loading until _loadSettings has run.
SettingsNotifier::SettingsNotifier(std::shared_ptr<CredentialStore> store, QString documentsDirectory)
    : StateHolder(LoadState<AppSettings>::loading()),
      _store(std::move(store)),
      _documentsDirectory(std::move(documentsDirectory)) {}

QCoro::Task<> SettingsNotifier::_loadSettings() {
    QPointer<SettingsNotifier> guard(this);
    const std::shared_ptr<CredentialStore> store = _store;  // kept alive across the reads
    setState(LoadState<AppSettings>::loading());
    // Both outcomes are collected in locals, so a single guard check after the try covers success
    // and failure.
    std::optional<AppSettings> loaded;
    QString failure;
    QString trace;
    try {
        SettingsStorage storage(*store, _documentsDirectory);
        loaded = co_await storage.load();
    } catch (const QmError& error) {
        // QmError has to be caught before std::exception, or its trace would be lost. Other
        // exceptions leave the trace empty.
        failure = error.displayText();
        trace = error.trace();
    } catch (const std::exception& error) {
        failure = errorDisplayText(error);
    }
    if (!guard) {
        co_return;
    }
    if (loaded) {
        setState(LoadState<AppSettings>::data(std::move(*loaded)));
    } else {
        setState(LoadState<AppSettings>::error(failure, trace));
    }
}

// The parameters are taken by value so that they live in the coroutine frame across the write.
QCoro::Task<> SettingsNotifier::_write(QString key, QString text, AppSettingsChanges changes) {
    QPointer<SettingsNotifier> guard(this);
    const std::shared_ptr<CredentialStore> store = _store;
    co_await store->write(key, text);
    if (!guard) {
        co_return;
    }
    // The record current now, not the one from before the write: two updates
    // running together both survive.
    if (const AppSettings* current = settingsOrNull()) {
        // Reached only with settings loaded. Otherwise the new value is in the store alone, and a
        // later load picks it up.
        setState(LoadState<AppSettings>::data(current->copyWith(changes)));
    }
}

// Every argument of a _write is a named local: GCC 12 destroys braced
// temporaries of a co_await expression twice.
QCoro::Task<> SettingsNotifier::updateBiometricEnabled(bool enabled) {
    const QString text = SettingsStorage::boolText(enabled);
    // Only the named field is set, so the update does not carry old values of other settings into
    // the state.
    AppSettingsChanges changes{.biometricEnabled = enabled};
    co_await _write(SettingsKeys::biometricEnabled, text, std::move(changes));
}

QCoro::Task<> SettingsNotifier::updateBiometricFullUnlock(bool enabled) {
    const QString text = SettingsStorage::boolText(enabled);
    AppSettingsChanges changes{.biometricFullUnlock = enabled};
    co_await _write(SettingsKeys::biometricFullUnlock, text, std::move(changes));
}

QCoro::Task<> SettingsNotifier::updateAutoLockTimeout(std::chrono::microseconds timeout) {
    // SettingsStorage makes the text here and also does the reading in a load, which keeps the
    // stored format in one class.
    const QString text = SettingsStorage::durationText(timeout);
    AppSettingsChanges changes{.autoLockTimeout = timeout};
    co_await _write(SettingsKeys::autoLockTimeout, text, std::move(changes));
}

QCoro::Task<> SettingsNotifier::updatePasswordVerificationTimeout(std::chrono::microseconds timeout) {
    const QString text = SettingsStorage::durationText(timeout);
    AppSettingsChanges changes{.passwordVerificationTimeout = timeout};
    co_await _write(SettingsKeys::passwordVerificationTimeout, text, std::move(changes));
}

QCoro::Task<> SettingsNotifier::updateSyncEnabled(bool enabled) {
    const QString text = SettingsStorage::boolText(enabled);
    AppSettingsChanges changes{.syncEnabled = enabled};
    co_await _write(SettingsKeys::syncEnabled, text, std::move(changes));
}

QCoro::Task<> SettingsNotifier::updateSyncConfig(SyncConfig config) {
    // The text must be made before config is moved into the change record; after the move its
    // content is unspecified.
    const QString text = SettingsStorage::syncConfigText(config);
    AppSettingsChanges changes{.syncConfig = std::move(config)};
    co_await _write(SettingsKeys::syncConfig, text, std::move(changes));
}

QCoro::Task<> SettingsNotifier::updateDataDirectory(QString path) {
    // The path is stored exactly as given. Only the setting changes here; no files are moved and
    // the folder is not checked.
    const QString text = path;
    AppSettingsChanges changes{.dataDirectory = path};
    co_await _write(SettingsKeys::dataDirectory, text, std::move(changes));
}

QCoro::Task<> SettingsNotifier::updateThemeColor(quint32 argb) {
    // The store receives the colour as text, while the state keeps the number.
    const QString text = SettingsStorage::themeColorText(argb);
    AppSettingsChanges changes{.themeColor = argb};
    co_await _write(SettingsKeys::themeColor, text, std::move(changes));
}

QCoro::Task<> SettingsNotifier::updateAutoUpdateEnabled(bool enabled) {
    const QString text = SettingsStorage::boolText(enabled);
    AppSettingsChanges changes{.autoUpdateEnabled = enabled};
    co_await _write(SettingsKeys::autoUpdateEnabled, text, std::move(changes));
}

}  // namespace qm
