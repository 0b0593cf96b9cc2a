#include "core/encryption/EncryptionService.h"

#include <QCoroFuture>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "common/QmError.h"
#include "crypto/AesGcm.h"
#include "crypto/Pbkdf2.h"
#include "crypto/SecureRandom.h"

namespace qm {

QCoro::Task<SecureBytes> EncryptionService::deriveKeyAsync(QString password, QByteArray salt) {
    DeriveKeyParams params{std::move(password), std::move(salt), iterations, keyLength};
    // A future's result must be copyable; the shared pointer carries the
    // move-only key out of the worker without a second copy of the bytes.
    // The future is made in a statement of its own: GCC 12 miscompiles a
    // temporary inside the co_await expression.
    QFuture<std::shared_ptr<SecureBytes>> deriving = QtConcurrent::run(
        [](DeriveKeyParams p) { return std::make_shared<SecureBytes>(deriveKey(p)); }, std::move(params));
    const std::shared_ptr<SecureBytes> result = co_await deriving;
    co_return std::move(*result);
}

SecureBytes EncryptionService::deriveKey(const DeriveKeyParams& params) {
    QByteArray passwordBytes = params.password.toUtf8();
    SecureBytes key =
        Pbkdf2::hmacSha256(passwordBytes, params.salt, params.iterations, std::size_t(params.keyLength));
    wipeByteArray(passwordBytes);
    return key;
}

QByteArray EncryptionService::generateSalt() {
    return _randomBytes(saltLength);
}

QByteArray EncryptionService::generateNonce() {
    return _randomBytes(nonceLength);
}

QByteArray EncryptionService::_randomBytes(int length) {
    return SecureRandom::bytes(length);
}

EncryptedData EncryptionService::encrypt(const QString& plaintext, const SecureBytes& key) {
    return encryptWithNonce(plaintext, key, generateNonce());
}

EncryptedData EncryptionService::encryptWithNonce(const QString& plaintext, const SecureBytes& key,
                                                  const QByteArray& nonce) {
    QByteArray plain = plaintext.toUtf8();
    AesGcm::Sealed sealed;
    try {
        sealed = AesGcm::encrypt(key, nonce, plain);
    } catch (...) {
        wipeByteArray(plain);
        throw;
    }
    wipeByteArray(plain);
    return EncryptedData{QString::fromLatin1(nonce.toBase64()),
                         QString::fromLatin1(sealed.ciphertext.toBase64()),
                         QString::fromLatin1(sealed.tag.toBase64())};
}

QByteArray EncryptionService::_decodeBase64(const QString& text, const char* field) {
    // Non-Latin-1 characters cannot be Base64; toLatin1 would turn them into
    // '?', which the strict decoder then refuses.
    auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw QmError::format(QStringLiteral("Invalid Base64 in %1").arg(QLatin1String(field)));
    }
    return std::move(decoded.decoded);
}

QString EncryptionService::decrypt(const EncryptedData& data, const SecureBytes& key) {
    const QByteArray nonce = _decodeBase64(data.nonce, "nonce");
    const QByteArray ciphertext = _decodeBase64(data.ciphertext, "ciphertext");
    const QByteArray tag = _decodeBase64(data.tag, "tag");
    const SecureBytes plain = AesGcm::decrypt(key, nonce, ciphertext, tag);
    // Strict: malformed sequences are an error, and a leading byte order
    // mark is part of the text, as it was when encrypted.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(plain.view());
    if (decoder.hasError()) {
        throw QmError::format(QStringLiteral("Decrypted data is not valid UTF-8"));
    }
    return text;
}

}  // namespace qm
