#include "platform/ZXingQrDecoder.h"

#include <QPainter>
#include <algorithm>

// Result::text() as UTF-8 (the library's announced default).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace qm {

std::optional<QString> ZXingQrDecoder::decode(const QByteArray& imageBytes) const {
    return decodeImage(QImage::fromData(imageBytes));
}

namespace {

// Longest side of the first, quick pass. A QR code photographed or captured
// whole keeps modules of several pixels at this size; the full pass is for
// codes small inside a large picture.
constexpr int quickPassSide = 1200;

std::optional<QString> readQr(const QImage& gray) {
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

}  // namespace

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
    // A large picture is read quickly on a smaller copy first; the time goes
    // with the pixels, and a screenshot of a whole screen seldom needs them all.
    if (std::max(gray.width(), gray.height()) > quickPassSide) {
        const QImage small =
            gray.scaled(quickPassSide, quickPassSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (std::optional<QString> found = readQr(small)) {
            return found;
        }
    }
    return readQr(gray);
}

}  // namespace qm
