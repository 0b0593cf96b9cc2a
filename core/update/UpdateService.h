#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>

#include "core/update/UpdateInfo.h"

namespace qm {

class PackageInfo;

// Asks the update server whether a newer version exists. Never raises for
// network or server trouble: the result carries a message for people.
class UpdateService {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout{30000};
        std::chrono::milliseconds receiveTimeout{30000};
    };

    // Largest update description accepted from the server.
    static constexpr qint64 maxResponseSize = 1 << 20;

    // Takes the update server of the current configuration and the installed
    // program's version.
    UpdateService();
    UpdateService(QString updateServer, std::shared_ptr<const PackageInfo> packageInfo);
    UpdateService(QString updateServer, std::shared_ptr<const PackageInfo> packageInfo, Options options);

    // Raises only when the installed version cannot be read.
    QCoro::Task<UpdateCheckResult> checkUpdate();

    // The user's text for a failed check, by kind of failure.
    static QString friendlyErrorMessage(const std::exception& error);

    // The running system and processor as the update server expects them
    // ("windows", "linux", "macos"; "x64", "x86", "arm64", ...).
    static QString platformName();
    static QString architectureName();

    const QString& updateServer() const { return _updateServer; }

private:
    AppVersion _currentVersion() const;

    QString _updateServer;
    std::shared_ptr<const PackageInfo> _packageInfo;
    Options _options;
    QNetworkAccessManager _http;
};

}  // namespace qm
