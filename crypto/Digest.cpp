/*
 * Computes SHA-256 and MD5 digests of a whole buffer through one shared helper that differs only
 * in the OpenSSL algorithm passed to it.
 */
#include "crypto/Digest.h"

#include <openssl/evp.h>

#include "crypto/OpenSslError.h"

namespace qm {

namespace {

QByteArray digest(const EVP_MD* md, QByteArrayView data, const QString& name) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), std::size_t(data.size()), out, &length, md, nullptr) != 1) {
        throwOpenSslError(name);
    }
    // Copies only the bytes written, 32 for SHA-256 or 16 for MD5, as raw bytes and not hex text.
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(length));
}

}  // namespace

QByteArray Digest::sha256(QByteArrayView data) {
    return digest(EVP_sha256(), data, QStringLiteral("SHA-256"));
}

QByteArray Digest::md5(QByteArrayView data) {
    return digest(EVP_md5(), data, QStringLiteral("MD5"));
}

}  // namespace qm
