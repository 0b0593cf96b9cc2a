#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

#include "core/settings/AppSettings.h"
#include "platform/CredentialStore.h"

namespace qm {

// Credential store keys of the settings.
namespace SettingsKeys {
inline const QString biometricEnabled = QStringLiteral("biometric_enabled");
inline const QString biometricFullUnlock = QStringLiteral("biometric_full_unlock");
inline const QString autoLockTimeout = QStringLiteral("auto_lock_timeout");
inline const QString passwordVerificationTimeout = QStringLiteral("password_verification_timeout");
inline const QString syncEnabled = QStringLiteral("sync_enabled");
inline const QString syncConfig = QStringLiteral("sync_config");
inline const QString dataDirectory = QStringLiteral("data_directory");
inline const QString themeColor = QStringLiteral("theme_color");
inline const QString autoUpdateEnabled = QStringLiteral("auto_update_enabled");
}  // namespace SettingsKeys

// Each setting is one text in the credential store; this is the conversion
// both ways and the whole-record load.
class SettingsStorage {
public:
    // documentsDirectory: where the default data directory is placed.
    SettingsStorage(CredentialStore& store, QString documentsDirectory);

    // Reads every key in turn. Unparsable values take their defaults and an
    // unreadable sync configuration is absent; a credential store failure raises.
    QCoro::Task<AppSettings> load();

    // Stored texts.
    static QString boolText(bool value);
    // Whole seconds, fraction cut off.
    static QString durationText(std::chrono::microseconds duration);
    static QString themeColorText(quint32 argb);
    // Compact JSON of the configuration.
    static QString syncConfigText(const SyncConfig& config);

    // Readers of stored texts.
    static bool parseBool(const std::optional<QString>& text);
    static std::chrono::microseconds parseSeconds(const std::optional<QString>& text, int fallbackSeconds);
    static quint32 parseThemeColor(const std::optional<QString>& text);
    // Absent for missing text, non-JSON, non-objects and unreadable configurations.
    static std::optional<SyncConfig> parseSyncConfig(const std::optional<QString>& text);
    static QString defaultDataDirectory(const QString& documentsDirectory);

private:
    CredentialStore& _store;
    QString _documentsDirectory;
};

}  // namespace qm
