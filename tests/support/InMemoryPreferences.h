#pragma once

#include <QMap>

#include "common/QmError.h"
#include "platform/Preferences.h"

namespace qm::testing {

// Preferences kept in memory; failWrites() makes every write raise, as a
// broken store would.
class InMemoryPreferences : public Preferences {
public:
    std::optional<QString> getString(const QString& key) const override {
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional(*it);
    }
    void setString(const QString& key, const QString& value) override {
        if (failWrites) {
            throw QmError(QStringLiteral("preferences store is read-only"));
        }
        values.insert(key, value);
    }
    void remove(const QString& key) override { values.remove(key); }

    QMap<QString, QString> values;
    bool failWrites = false;
};

}  // namespace qm::testing
