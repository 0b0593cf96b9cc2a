/*
 * Turns text into a bitmap by encoding it with libqrencode and painting one filled square per dark
 * module.
 */
#include "ui/totp/QrCodeImage.h"

#include <qrencode.h>

#include <QPainter>
#include <memory>

namespace qm {

QImage QrCodeImage::render(const QString& text, int moduleSize) {
    const QByteArray utf8 = text.toUtf8();
    // Version 0 lets the library choose the smallest symbol that fits; the deleter frees it on
    // both return paths.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code) {
        return {};
    }
    constexpr int quietZone = 4;
    // The quiet zone counts on both sides: 25 modules become 33, or 198 pixels at module size 6.
    const int modules = code->width + 2 * quietZone;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each byte: dark module.
            if (code->data[y * code->width + x] & 1) {
                painter.fillRect((x + quietZone) * moduleSize, (y + quietZone) * moduleSize, moduleSize,
                                 moduleSize, Qt::black);
            }
        }
    }
    return image;
}

}  // namespace qm
