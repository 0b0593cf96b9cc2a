/*
 * Lets callers read and write text settings without knowing the store; a missing key can be told
 * from an empty text.
 */
#pragma once

#include <QString>
#include <optional>

namespace qm {

// Key-value preferences store (texts only).
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

}  // namespace qm
