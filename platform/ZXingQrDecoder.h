#pragma once

#include <QImage>

#include "platform/QrDecoder.h"

namespace qm {

// QR codes read with ZXing-cpp.
class ZXingQrDecoder : public QrDecoder {
public:
    // Absent when the bytes are not an image or the image holds no QR code.
    std::optional<QString> decode(const QByteArray& imageBytes) const override;
    std::optional<QString> decodeImage(const QImage& image) const;
};

}  // namespace qm
