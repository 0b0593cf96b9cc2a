/*
 * Computes an HMAC in one call with OpenSSL's EVP_MAC interface: fetch the algorithm, create a
 * context, choose the digest, feed in key and data, and copy out the result. A failing step
 * throws, and the smart pointers release what was already acquired.
 */
#include "crypto/Hmac.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>

#include "crypto/OpenSslError.h"

namespace qm {

namespace {

// SHA-1 is also the result for a value that no case handles, so a new algorithm needs its own case
// here.
const char* digestName(HashAlgorithm algorithm) {
    switch (algorithm) {
        case HashAlgorithm::sha256:
            return "SHA256";
        case HashAlgorithm::sha512:
            return "SHA512";
        case HashAlgorithm::sha1:
            break;
    }
    return "SHA1";
}

struct MacFree {
    void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

}  // namespace

QByteArray Hmac::compute(HashAlgorithm algorithm, QByteArrayView key, QByteArrayView data) {
    std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (!mac) {
        throwOpenSslError(QStringLiteral("HMAC"));
    }
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(mac.get()));
    if (!ctx) {
        throwOpenSslError(QStringLiteral("HMAC"));
    }
    // Length 0 lets OpenSSL measure the string itself. The cast is needed because the parameter
    // type takes a non-const pointer.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(digestName(algorithm)), 0),
        OSSL_PARAM_construct_end()};
    // An empty key is legal for HMAC; OpenSSL wants a non-null pointer.
    static const unsigned char emptyKey = 0;
    const auto* keyBytes = key.isEmpty() ? &emptyKey : reinterpret_cast<const unsigned char*>(key.data());
    if (EVP_MAC_init(ctx.get(), keyBytes, std::size_t(key.size()), params) != 1 ||
        EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(data.data()),
                       std::size_t(data.size())) != 1) {
        throwOpenSslError(QStringLiteral("HMAC"));
    }
    // Large enough for the longest digest; the result is then cut to 20, 32 or 64 bytes for SHA-1,
    // SHA-256 or SHA-512.
    unsigned char out[EVP_MAX_MD_SIZE];
    std::size_t length = 0;
    if (EVP_MAC_final(ctx.get(), out, &length, sizeof out) != 1) {
        throwOpenSslError(QStringLiteral("HMAC"));
    }
    return QByteArray(reinterpret_cast<const char*>(out), qsizetype(length));
}

}  // namespace qm
