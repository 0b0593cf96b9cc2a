/*
 * Stores text preferences through QSettings and turns its silent status codes into exceptions.
 * Both changing methods end in _sync, so a write error reaches the caller that made the change.
 */
#include "platform/SettingsPreferences.h"

#include "common/QmError.h"

namespace qm {

SettingsPreferences::SettingsPreferences()
    : _settings(std::make_unique<QSettings>(QStringLiteral("Quillmere"), QStringLiteral("Quillmere"))) {}

SettingsPreferences::SettingsPreferences(const QString& iniFilePath)
    : _settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat)) {}

std::optional<QString> SettingsPreferences::getString(const QString& key) const {
    // An invalid QVariant means the key is absent, while a stored empty text is valid and comes
    // back as an empty string.
    const QVariant value = _settings->value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    return value.toString();
}

void SettingsPreferences::setString(const QString& key, const QString& value) {
    _settings->setValue(key, value);
    _sync();
}

void SettingsPreferences::remove(const QString& key) {
    _settings->remove(key);
    _sync();
}

void SettingsPreferences::_sync() {
    // setValue and remove may only change memory; sync writes the change out and must come before
    // status is read.
    _settings->sync();
    switch (_settings->status()) {
        case QSettings::NoError:
            return;
        case QSettings::AccessError:
            throw QmError(QStringLiteral("Preferences could not be written: access denied (%1)")
                              .arg(_settings->fileName()));
        case QSettings::FormatError:
            throw QmError(QStringLiteral("Preferences could not be written: malformed store (%1)")
                              .arg(_settings->fileName()));
    }
}

}  // namespace qm
