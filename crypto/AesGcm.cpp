/*
 * Encrypts and decrypts whole buffers with AES-256-GCM through OpenSSL's EVP interface. Both
 * directions go through init, which checks the lengths, sets up the context and feeds in the
 * associated data; then the text is processed and the tag is read or verified. The context is
 * freed by its smart pointer on every path, including when an error is thrown.
 */
#include "crypto/AesGcm.h"

#include <openssl/evp.h>

#include <memory>

#include "common/QmError.h"
#include "crypto/OpenSslError.h"

namespace qm {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

const unsigned char* bytes(QByteArrayView view) {
    return reinterpret_cast<const unsigned char*>(view.data());
}

// OpenSSL receives bare pointers and reads 32 key bytes and 12 nonce bytes from them, so a shorter
// buffer would be read past its end.
void checkSizes(const SecureBytes& key, QByteArrayView nonce) {
    if (key.size() != std::size_t(AesGcm::keyLength)) {
        throw QmError(QStringLiteral("AES-GCM: invalid key length %1").arg(key.size()));
    }
    if (nonce.size() != AesGcm::nonceLength) {
        throw QmError(QStringLiteral("AES-GCM: invalid nonce length %1").arg(nonce.size()));
    }
}

CipherCtx init(const SecureBytes& key, QByteArrayView nonce, QByteArrayView aad, bool encrypting) {
    checkSizes(key, nonce);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        throwOpenSslError(QStringLiteral("AES-GCM"));
    }
    const auto initFn = encrypting ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    // The order matters: the cipher is chosen first, then the nonce length is set, and only then
    // are key and nonce loaded, because the nonce is read using that length.
    if (initFn(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, AesGcm::nonceLength, nullptr) != 1 ||
        initFn(ctx.get(), nullptr, nullptr, key.data(), bytes(nonce)) != 1) {
        throwOpenSslError(QStringLiteral("AES-GCM"));
    }
    // A null output pointer marks the bytes as associated data: the tag covers them but they
    // produce no output. They must go in before any text.
    if (!aad.isEmpty()) {
        int unused = 0;
        const auto updateFn = encrypting ? EVP_EncryptUpdate : EVP_DecryptUpdate;
        if (updateFn(ctx.get(), nullptr, &unused, bytes(aad), int(aad.size())) != 1) {
            throwOpenSslError(QStringLiteral("AES-GCM"));
        }
    }
    return ctx;
}

}  // namespace

AesGcm::Sealed AesGcm::encrypt(const SecureBytes& key, QByteArrayView nonce, QByteArrayView plaintext,
                               QByteArrayView aad) {
    CipherCtx ctx = init(key, nonce, aad, true);
    Sealed out;
    out.ciphertext.resize(plaintext.size());
    int written = 0;
    // Empty plaintext skips this step and yields an empty ciphertext with a tag that still covers
    // the associated data. Five bytes of plaintext give five of ciphertext plus the 16-byte tag.
    if (!plaintext.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.ciphertext.data()), &written,
                          bytes(plaintext), int(plaintext.size())) != 1) {
        throwOpenSslError(QStringLiteral("AES-GCM encrypt"));
    }
    int tail = 0;
    // GCM has no padding, so the final call adds no bytes; scratch only gives it a valid place to
    // write. The tag can be read only after that call.
    unsigned char scratch[16];
    if (EVP_EncryptFinal_ex(ctx.get(), scratch, &tail) != 1) {
        throwOpenSslError(QStringLiteral("AES-GCM encrypt"));
    }
    out.tag.resize(tagLength);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagLength, out.tag.data()) != 1) {
        throwOpenSslError(QStringLiteral("AES-GCM encrypt"));
    }
    return out;
}

SecureBytes AesGcm::decrypt(const SecureBytes& key, QByteArrayView nonce, QByteArrayView ciphertext,
                            QByteArrayView tag, QByteArrayView aad) {
    // Checked first because OpenSSL is told to read tagLength bytes, and a shortened tag must not
    // be accepted.
    if (tag.size() != tagLength) {
        throw QmError(QStringLiteral("AES-GCM: invalid tag length %1").arg(tag.size()));
    }
    CipherCtx ctx = init(key, nonce, aad, false);
    // Filled before the tag is verified, so its contents must not be used or returned until the
    // final call succeeds.
    SecureBytes plain(std::size_t(ciphertext.size()));
    int written = 0;
    if (!ciphertext.isEmpty() && EVP_DecryptUpdate(ctx.get(), plain.data(), &written, bytes(ciphertext),
                                                   int(ciphertext.size())) != 1) {
        throwOpenSslError(QStringLiteral("AES-GCM decrypt"));
    }
    // The control call takes a non-const pointer, hence the copy. The tag has to be set before the
    // final call, which compares it.
    QByteArray tagCopy = tag.toByteArray();
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagLength, tagCopy.data()) != 1) {
        throwOpenSslError(QStringLiteral("AES-GCM decrypt"));
    }
    int tail = 0;
    unsigned char scratch[16];
    if (EVP_DecryptFinal_ex(ctx.get(), scratch, &tail) != 1) {
        // The plaintext is wiped with `plain` when it goes out of scope.
        throw QmError(QStringLiteral("AES-GCM: authentication failed (wrong key or altered data)"));
    }
    return plain;
}

}  // namespace qm
