#pragma once

#include <QList>
#include <QString>

#include "core/storage/DataDirectory.h"

namespace YAML {
class Node;
}

namespace qm {

// The parsed configuration file. Only updateServer is acted upon; the other
// values are carried and written back unchanged. Default-constructed, it is
// the built-in default configuration.
struct AppConfig {
    // api
    QString updateServer;
    QString syncDefaultEndpoint;
    qint64 syncTimeout = 30;
    // security
    QString encryptionSalt = QStringLiteral("pick-a-fresh-pepper-42");
    qint64 generatorDefaultLength = 16;
    bool generatorIncludeUppercase = true;
    bool generatorIncludeLowercase = true;
    bool generatorIncludeNumbers = true;
    bool generatorIncludeSymbols = true;
    qint64 requirementsMinLength = 8;
    bool requireUppercase = true;
    bool requireLowercase = true;
    bool requireNumbers = true;
    bool requireSymbols = false;
    // auto_lock
    qint64 autoLockDefaultTimeout = 60;
    QList<qint64> autoLockTimeoutOptions{30, 60, 300, 900};
    // sync
    QString syncDefaultInterval = QStringLiteral("none");
    qint64 syncMaxRetryCount = 3;
    qint64 syncRetryDelay = 1000;
    // backup
    qint64 maxBackupCount = 5;
    QString backupFileNameFormat = QStringLiteral("quillmere_backup_{timestamp}.json");
    // storage
    QString storageDefaultDirName = QLatin1String(defaultDataDirectoryName);
    QString storageDatabaseFile = QStringLiteral("passwords.db");
    QString storageBackupDir = QStringLiteral("backups");
    // logging
    QString loggingLevel = QStringLiteral("info");
    qint64 loggingMaxFileSize = 10;
    qint64 loggingMaxFileCount = 5;
    QString loggingFileName = QStringLiteral("quillmere.log");
    // ui
    qint64 defaultThemeColor = 4280391411;  // 0xFF2196F3
    QList<qint64> themeColors{4280391411, 4283215696, 4294940672, 4293467747,
                              4288423856, 4278238420, 4294924066, 4284513675};
    // auto_update
    qint64 autoUpdateCheckInterval = 24;
    bool autoUpdateEnabled = true;
    QString autoUpdateDownloadDir = QStringLiteral("updates");
    // features
    bool biometricEnabled = true;
    bool syncEnabled = true;
    bool autoBackupEnabled = true;
    qint64 autoBackupInterval = 24;
    // network
    qint64 networkConnectTimeout = 30;
    qint64 networkReceiveTimeout = 30;
    qint64 networkMaxConnections = 10;
    // constants
    QString appId = QStringLiteral("com.quillmere.app");
    QString encryptionAlgorithm = QStringLiteral("AES-256-GCM");
    QString kdfAlgorithm = QStringLiteral("PBKDF2");
    qint64 kdfIterations = 100000;
    QString dataVersion = QStringLiteral("1.0");

    // Version the writer puts in the app section.
    static constexpr const char* writerVersion = "1.0.0";

    // Reads the top-level mapping. Every section must be a mapping; a missing
    // or null key takes its default; a present value of another type (a
    // quoted "30" or 30.0 for an integer) raises a type error.
    static AppConfig fromYaml(const YAML::Node& mapping);
    // Parses a whole file text; raises a format error for text that is not
    // YAML and a type error when the top level is not a mapping.
    static AppConfig fromYamlText(const QByteArray& utf8);

    // The file text, always in the same layout.
    QString toYamlString() const;

    bool operator==(const AppConfig& other) const = default;
};

}  // namespace qm
