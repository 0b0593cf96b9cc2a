#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qm {

// Decodes the first QR code found in encoded image bytes (PNG, JPEG, ...).
class QrDecoder {
public:
    virtual ~QrDecoder() = default;
    virtual std::optional<QString> decode(const QByteArray& imageBytes) const = 0;
};

}  // namespace qm
