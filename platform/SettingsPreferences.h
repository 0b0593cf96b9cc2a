#pragma once

#include <QSettings>
#include <memory>

#include "platform/Preferences.h"

namespace qm {

// Preferences kept with QSettings: the platform's native store by default, or
// an INI file at a given path (tests).
class SettingsPreferences : public Preferences {
public:
    SettingsPreferences();
    explicit SettingsPreferences(const QString& iniFilePath);

    std::optional<QString> getString(const QString& key) const override;
    // Raise QmError when the store cannot be written.
    void setString(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    void _sync();

    std::unique_ptr<QSettings> _settings;
};

}  // namespace qm
