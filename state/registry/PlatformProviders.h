#pragma once

#include <memory>

#include "platform/Clipboard.h"
#include "platform/QrDecoder.h"
#include "platform/SystemClipboard.h"
#include "platform/ZXingQrDecoder.h"
#include "state/registry/Registry.h"

namespace qm {

// The system clipboard (secrets carry the sensitive hints and are cleared
// after 30 s). Tests install a double.
inline const Provider<Clipboard> clipboardProvider(QStringLiteral("clipboardProvider"),
                                                   [](Registry&) -> std::shared_ptr<Clipboard> {
                                                       return std::make_shared<SystemClipboard>();
                                                   });

// Reads QR codes from encoded images.
inline const Provider<QrDecoder> qrDecoderProvider(QStringLiteral("qrDecoderProvider"),
                                                   [](Registry&) -> std::shared_ptr<QrDecoder> {
                                                       return std::make_shared<ZXingQrDecoder>();
                                                   });

}  // namespace qm
