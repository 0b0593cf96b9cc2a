#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <chrono>

namespace qm {

class ConfigService;

// Replaces the local configuration with the file the update server offers
// when its version differs from the one this program writes.
class ConfigUpdater {
public:
    // Largest configuration file accepted from the server.
    static constexpr qint64 maxFileSize = 1 << 20;

    explicit ConfigUpdater(ConfigService& service,
                           std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30));
    ConfigUpdater();

    // Whether the local configuration was replaced. Never raises.
    QCoro::Task<bool> updateConfigFromServer(QString url);

private:
    ConfigService& _service;
    std::chrono::milliseconds _receiveTimeout;
    QNetworkAccessManager _http;
};

}  // namespace qm
