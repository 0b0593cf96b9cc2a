#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "core/config/AppConfig.h"

namespace qm {

class LogService;

// Loads, saves and moves the configuration file "app_config.yaml". Never
// raises: every failure is logged and answered with a fallback.
class ConfigService {
public:
    static constexpr const char* fileName = "app_config.yaml";
    static constexpr const char* defaultAssetPath = ":/config/app_config.yaml";

    // The process-wide service, on the user's documents folder.
    static ConfigService& instance();

    ConfigService(QString documentsDirectory, QString assetPath = QString::fromLatin1(defaultAssetPath));

    // Local file, else the old location, else the packaged default (then
    // saved locally), else the built-in default.
    QCoro::Task<AppConfig> loadConfig();
    // Moves the file into the data directory and keeps using it there.
    QCoro::Task<> setDataDirectory(QString path);
    // Makes the configuration current and saves it.
    QCoro::Task<> updateConfig(AppConfig config);

    // None until loaded.
    const std::optional<AppConfig>& config() const { return _config; }
    // The current configuration, or the built-in default before loading.
    AppConfig currentConfig() const { return _config.value_or(AppConfig{}); }
    const std::optional<QString>& configPath() const { return _configPath; }

    // The packaged default file, else the built-in default; never raises.
    AppConfig loadDefaultConfig();

private:
    // Steps of the operations above.
    std::optional<AppConfig> _loadLocalConfigFile();
    std::optional<AppConfig> _tryLoadFromOldLocation();
    void _saveLocalConfigFile(const AppConfig& config);
    QString _oldLocation() const;

    QString _documentsDirectory;
    QString _assetPath;
    std::optional<AppConfig> _config;
    std::optional<QString> _configPath;
};

}  // namespace qm
