#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "core/config/ConfigUpdater.h"
#include "core/update/UpdateInfo.h"

namespace qm {

class ConfigService;
class FileOpener;

// Refreshes the configuration from the update server, then hands the
// downloaded installer to the operating system.
class UpdateInstaller {
public:
    UpdateInstaller(std::shared_ptr<FileOpener> opener, ConfigService& configService,
                    std::chrono::milliseconds configTimeout = std::chrono::seconds(30));
    // The desktop's opener and the process-wide configuration.
    UpdateInstaller();

    // Whether the installer was started. The file is checked against the
    // update's size and MD5 once more right before it is opened, so a file
    // swapped after the download is never run. Never raises.
    QCoro::Task<bool> installUpdate(QString filePath, UpdateInfo info);

private:
    QCoro::Task<> _updateAppConfig();

    std::shared_ptr<FileOpener> _opener;
    ConfigService& _configService;
    ConfigUpdater _configUpdater;
};

}  // namespace qm
