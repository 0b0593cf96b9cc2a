#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

#include "core/sync/SyncConfig.h"

namespace qm {

// The fields a copyWith call replaces; every field left empty keeps its value.
struct AppSettingsChanges {
    std::optional<bool> biometricEnabled{};
    std::optional<bool> biometricFullUnlock{};
    std::optional<std::chrono::microseconds> autoLockTimeout{};
    std::optional<std::chrono::microseconds> passwordVerificationTimeout{};
    std::optional<bool> syncEnabled{};
    std::optional<SyncConfig> syncConfig{};
    std::optional<QString> dataDirectory{};
    std::optional<quint32> themeColor{};
    std::optional<bool> autoUpdateEnabled{};
};

// The user's settings: one immutable value, replaced as a whole on change.
struct AppSettings {
    static constexpr quint32 defaultThemeColor = 0xFF2196F3;

    bool biometricEnabled = false;
    bool biometricFullUnlock = false;
    std::chrono::microseconds autoLockTimeout = std::chrono::seconds(60);
    std::chrono::microseconds passwordVerificationTimeout = std::chrono::seconds(30);
    bool syncEnabled = false;
    std::optional<SyncConfig> syncConfig;
    QString dataDirectory;
    quint32 themeColor = defaultThemeColor;  // ARGB, alpha in the top byte
    bool autoUpdateEnabled = false;

    // Given fields replace, the rest are kept (an absent field cannot be
    // reset to absent through this).
    AppSettings copyWith(const AppSettingsChanges& changes) const;

    // Blue, green, orange, pink, purple, cyan, deep orange, blue grey.
    static QList<quint32> availableThemeColors();

    bool operator==(const AppSettings& other) const = default;
};

}  // namespace qm
