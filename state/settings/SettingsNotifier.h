#pragma once

#include <QCoroTask>
#include <memory>

#include "core/settings/AppSettings.h"
#include "platform/CredentialStore.h"
#include "state/foundation/LoadState.h"
#include "state/foundation/StateHolder.h"
#include "state/registry/CredentialStoreProvider.h"
#include "state/registry/Registry.h"

namespace qm {

// Holds the user's settings. Loads them once from the credential store; each
// update writes its key first and only then publishes the new record, so
// observers never see a value that was not stored.
class SettingsNotifier : public StateHolder<LoadState<AppSettings>> {
    Q_OBJECT
public:
    // documentsDirectory: where the default data directory lies.
    SettingsNotifier(std::shared_ptr<CredentialStore> store, QString documentsDirectory);

    // The settings when loaded, else null.
    const AppSettings* settingsOrNull() const { return state().dataOrNull(); }

    // Reads every setting; a credential store failure becomes the error state.
    QCoro::Task<> loadSettings();

    // A failed write raises to the caller and leaves the state unchanged.
    QCoro::Task<> updateBiometricEnabled(bool enabled);
    QCoro::Task<> updateBiometricFullUnlock(bool enabled);
    QCoro::Task<> updateAutoLockTimeout(std::chrono::microseconds timeout);
    QCoro::Task<> updatePasswordVerificationTimeout(std::chrono::microseconds timeout);
    QCoro::Task<> updateSyncEnabled(bool enabled);
    QCoro::Task<> updateSyncConfig(SyncConfig config);
    QCoro::Task<> updateDataDirectory(QString path);
    QCoro::Task<> updateThemeColor(quint32 argb);
    QCoro::Task<> updateAutoUpdateEnabled(bool enabled);

private:
    QCoro::Task<> _write(QString key, QString text, AppSettingsChanges changes);

    std::shared_ptr<CredentialStore> _store;
    QString _documentsDirectory;
};

// Documents folder of the user, for the default data directory.
QString userDocumentsDirectory();

// The data directory the vault is open in now (the remembered setting while
// the storage is not open): what the pages show, even when the setting
// could not be written or names another folder.
QString dataDirectoryInUse(Registry& registry);

// One notifier for the application; loading starts on first read.
inline const Provider<SettingsNotifier> settingsProvider(
    QStringLiteral("settingsProvider"), [](Registry& registry) {
        auto notifier = std::make_shared<SettingsNotifier>(registry.read(credentialStoreProvider),
                                                           userDocumentsDirectory());
        notifier->loadSettings();  // runs on; the notifier lives as long as the registry
        return notifier;
    });

}  // namespace qm
