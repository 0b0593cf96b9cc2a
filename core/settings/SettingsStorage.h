#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

#include "core/settings/AppSettings.h"
#include "platform/CredentialStore.h"

namespace qm {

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

private:
    CredentialStore& _store;
    QString _documentsDirectory;
};

}  // namespace qm
