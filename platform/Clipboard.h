#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace qm {

// System clipboard. Secrets are marked so clipboard managers skip them and are
// cleared after a while if still there.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual void setSecretText(const QString& text) = 0;
    virtual std::optional<QString> text() const = 0;
    // The clipboard image encoded as PNG, absent when there is none.
    virtual std::optional<QByteArray> imageBytes() const = 0;
    // Time left until the secret copied last is cleared; absent when no secret
    // waits (none copied, already cleared, or replaced by something else).
    virtual std::optional<std::chrono::milliseconds> secretTimeLeft() const { return std::nullopt; }
};

}  // namespace qm
