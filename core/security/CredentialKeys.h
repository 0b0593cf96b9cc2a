#pragma once

#include <QString>

// Every entry the program keeps in the platform credential store, by name:
// the one table of these keys (stored installations depend on the texts).
namespace qm::CredentialKeys {

// Master password and biometric unlock.
inline const QString masterSalt = QStringLiteral("master_salt");
inline const QString passwordVerifier = QStringLiteral("password_verifier");
inline const QString biometricUnlockPassword = QStringLiteral("biometric_unlock_password");

// Settings (core/settings/SettingsStorage reads them all).
inline const QString biometricEnabled = QStringLiteral("biometric_enabled");
inline const QString biometricFullUnlock = QStringLiteral("biometric_full_unlock");
inline const QString autoLockTimeout = QStringLiteral("auto_lock_timeout");
inline const QString passwordVerificationTimeout = QStringLiteral("password_verification_timeout");
inline const QString syncEnabled = QStringLiteral("sync_enabled");
inline const QString syncConfig = QStringLiteral("sync_config");
inline const QString dataDirectory = QStringLiteral("data_directory");
inline const QString themeColor = QStringLiteral("theme_color");
inline const QString autoUpdateEnabled = QStringLiteral("auto_update_enabled");

// Sync.
inline const QString deviceId = QStringLiteral("device_id");

}  // namespace qm::CredentialKeys
