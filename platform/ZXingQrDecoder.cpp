#include "platform/ZXingQrDecoder.h"

#include <QPainter>

// Result::text() as UTF-8 (the library's announced default).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace qm {

std::optional<QString> ZXingQrDecoder::decode(const QByteArray& imageBytes) const {
    return decodeImage(QImage::fromData(imageBytes));
}

std::optional<QString> ZXingQrDecoder::decodeImage(const QImage& image) const {
    if (image.isNull()) {
        return std::nullopt;
    }
    // Transparent pixels would read as black: flatten onto white first.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const QImage gray = flat.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return QString::fromStdString(result.text());
}

}  // namespace qm
