/*
 * Turns OpenSSL's queued error into a QmError.
 */
#include "crypto/OpenSslError.h"

#include <openssl/err.h>

#include "common/QmError.h"

namespace qm {

void throwOpenSslError(const QString& operation) {
    // Takes the oldest queued code, then drops the rest so that they are not blamed on a later
    // call. Code 0 means the queue was empty, and the operation name stands alone.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    QString text = operation;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += QStringLiteral(": ") + QString::fromLatin1(buffer);
    }
    throw QmError(text);
}

}  // namespace qm
