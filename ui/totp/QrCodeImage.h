#pragma once

#include <QImage>
#include <QString>

namespace qm {

// A QR code (libqrencode, error correction M, UTF-8 byte mode) drawn black on
// white with the four-module quiet zone.
class QrCodeImage {
public:
    // Null image when the text does not fit into a QR code.
    static QImage render(const QString& text, int moduleSize = 6);
};

}  // namespace qm
