/*
 * Derives a changed settings value from an existing one, leaving the original untouched, and lists
 * the theme colours on offer.
 */
#include "core/settings/AppSettings.h"

namespace qm {

AppSettings AppSettings::copyWith(const AppSettingsChanges& changes) const {
    AppSettings copy = *this;
    copy.biometricEnabled = changes.biometricEnabled.value_or(biometricEnabled);
    copy.biometricFullUnlock = changes.biometricFullUnlock.value_or(biometricFullUnlock);
    copy.autoLockTimeout = changes.autoLockTimeout.value_or(autoLockTimeout);
    copy.passwordVerificationTimeout =
        changes.passwordVerificationTimeout.value_or(passwordVerificationTimeout);
    copy.syncEnabled = changes.syncEnabled.value_or(syncEnabled);
    // The target is itself optional, so value_or does not fit: it would need a configuration to
    // fall back on. Skipping the assignment keeps an absent one absent.
    if (changes.syncConfig) {
        copy.syncConfig = changes.syncConfig;
    }
    copy.dataDirectory = changes.dataDirectory.value_or(dataDirectory);
    copy.themeColor = changes.themeColor.value_or(themeColor);
    copy.autoUpdateEnabled = changes.autoUpdateEnabled.value_or(autoUpdateEnabled);
    return copy;
}

QList<quint32> AppSettings::availableThemeColors() {
    // The first colour equals defaultThemeColor; all have full alpha.
    return {0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFFE91E63, 0xFF9C27B0, 0xFF00BCD4, 0xFFFF5722, 0xFF607D8B};
}

}  // namespace qm
