#pragma once

#include <QString>

namespace qm {

// Raises QmError with the operation name and OpenSSL's own description of
// the last failure (and clears OpenSSL's error queue).
[[noreturn]] void throwOpenSslError(const QString& operation);

}  // namespace qm
