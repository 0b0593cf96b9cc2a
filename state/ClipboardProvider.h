#pragma once

#include "platform/Clipboard.h"
#include "platform/SystemClipboard.h"
#include "state/Registry.h"

namespace qm {

// The clipboard every screen writes to. Secrets go through setSecretText
// (sensitive hints, cleared after 30 s if still ours); tests install a double.
inline const Provider<Clipboard> clipboardProvider(QStringLiteral("clipboardProvider"),
                                                   [](Registry&) -> std::shared_ptr<Clipboard> {
                                                       return std::make_shared<SystemClipboard>();
                                                   });

}  // namespace qm
