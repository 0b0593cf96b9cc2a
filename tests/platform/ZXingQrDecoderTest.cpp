/*
 * Feeds encoded image files to the QR decoder and compares the answer with the text that was
 * drawn, or with std::nullopt where there is no code to find. The helpers build pictures in
 * memory: a code from ZXing's writer, then variants of it that are framed, rotated, made
 * transparent or placed in a large picture. Each picture is turned into file bytes before
 * decoding, so image loading is tested together with recognition.
 */
#include "platform/ZXingQrDecoder.h"

#include <gtest/gtest.h>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <QBuffer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTransform>

namespace qm {
namespace {

// A QR code drawn by ZXing's own encoder, black on white with a quiet zone.
QImage qrImage(const QString& text, int size = 240) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setMargin(4)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .encode(text.toStdWString(), size, size);
    // Sized from the matrix rather than from the requested size, so the loops below cover exactly
    // what the writer produced.
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            // A set bit in the matrix is a dark module.
            image.setPixel(x, y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

// Gives the bytes of an image file in the named format, written through a buffer that fills the
// array directly. A failed save is reported as a test failure here, not later as a puzzling decode
// result.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// Dark modules on a transparent background, as some screenshots and
// generators produce.
QImage onTransparent(const QImage& qr) {
    QImage image(qr.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < qr.height(); ++y) {
        for (int x = 0; x < qr.width(); ++x) {
            // Grey below 128 counts as dark and becomes opaque black. Lighter pixels keep the
            // transparent fill, so a reader that drops the alpha channel may see no contrast.
            if (qGray(qr.pixel(x, y)) < 128) {
                image.setPixelColor(x, y, Qt::black);
            }
        }
    }
    return image;
}

QImage blank() {
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage noise() {
    QImage image(200, 200, QImage::Format_RGB32);
    // The fixed seed gives the same noise on every run, so the expected absence of a code cannot
    // change by chance.
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Forces the top byte, the alpha, to full so that every random value is an opaque
            // colour.
            image.setPixel(x, y, random.generate() | 0xff000000u);
        }
    }
    return image;
}

// A QR code at (x, y) of a large light-grey picture, as in a full-screen
// screenshot.
QImage inLargePicture(const QImage& qr, QSize size, QPoint at) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(236, 236, 236));
    // The temporary painter is destroyed at the end of this statement, so painting has finished
    // before the picture is returned.
    QPainter(&picture).drawImage(at, qr);
    return picture;
}

const QString link = QStringLiteral(
    "otpauth://totp/"
    "Example:alice@example.com?secret=JBFHX9CSUMMI2IFV&issuer=Example&algorithm=SHA1&digits=6&period=30");

TEST(ZXingQrDecoderTest, DecodesQrCodesAndAnswersAbsentOtherwise) {
    const QImage qr = qrImage(link);
    // For a 240 pixel code this makes a 440 by 360 frame. Drawn at (150, 40), the code leaves 50
    // pixels on the right and 80 below, so it is off centre.
    QImage framed(qr.width() + 200, qr.height() + 120, QImage::Format_RGB32);
    framed.fill(QColor(230, 240, 250));
    QPainter(&framed).drawImage(150, 40, qr);

    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QString> expected;
    };
    // The bytes that are not an image spell a valid-looking link, which must not be handed back as
    // if it had been decoded. The 40 bytes of the truncated PNG cover the 8-byte signature and the
    // 25-byte header chunk but no complete chunk after them, so the data looks like a PNG and has
    // no pixels.
    const std::vector<Case> cases = {
        {"png", encoded(qr, "PNG"), link},
        {"jpeg", encoded(qr, "JPG"), link},
        {"bmp in colour", encoded(qr.convertToFormat(QImage::Format_RGB888), "BMP"), link},
        {"rotated", encoded(qr.transformed(QTransform().rotate(90)), "PNG"), link},
        {"inside a larger picture", encoded(framed, "PNG"), link},
        {"transparent background", encoded(onTransparent(qr), "PNG"), link},
        {"non-ASCII text", encoded(qrImage(QStringLiteral("otpauth://totp/银行:张三?secret=ABC")), "PNG"),
         QStringLiteral("otpauth://totp/银行:张三?secret=ABC")},
        {"large code in a large screenshot", encoded(inLargePicture(qr, {2560, 1646}, {900, 500}), "PNG"),
         link},
        // Its modules shrink below a pixel on a reduced copy: the full image must be read.
        {"small code in a large picture",
         encoded(inLargePicture(qrImage(link, 100), {4000, 3000}, {3000, 2400}), "PNG"), link},
        {"blank image", encoded(blank(), "PNG"), std::nullopt},
        {"noise", encoded(noise(), "PNG"), std::nullopt},
        {"not an image", QByteArray("otpauth://totp/x?secret=ABC"), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
        {"truncated png", encoded(qr, "PNG").left(40), std::nullopt},
    };
    // One const decoder serves all the cases, so a result must not depend on the pictures decoded
    // before it.
    const ZXingQrDecoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoder.decode(c.bytes), c.expected);
    }
}

}  // namespace
}  // namespace qm
