/*
 * Known-answer tests for Hmac::compute and the plain Digest functions: fixed inputs are hashed and
 * the hex text is compared with published results. A changed algorithm, key treatment or byte
 * order would show up as a different string.
 */
#include "crypto/Hmac.h"

#include <gtest/gtest.h>

#include "crypto/Digest.h"

namespace qm {
namespace {

// RFC 4231 test case 2 (SHA-256, SHA-512) and RFC 2202 test case 2 (SHA-1).
TEST(HmacTest, ReproducesRfcVectors) {
    const QByteArray key = "Jefe";
    const QByteArray data = "what do ya want for nothing?";
    EXPECT_EQ(Hmac::compute(HashAlgorithm::sha1, key, data).toHex(),
              QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
    EXPECT_EQ(Hmac::compute(HashAlgorithm::sha256, key, data).toHex(),
              QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    EXPECT_EQ(
        Hmac::compute(HashAlgorithm::sha512, key, data).toHex(),
        QByteArray(
            "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6"
            "fdcaeab1a34d4a6b4b636e070a38bce737"));
}

// HMAC pads a short key with zero bytes up to the block size, so an empty key is well defined and
// has to give this value instead of an error.
TEST(HmacTest, EmptyKeyIsAllowed) {
    EXPECT_EQ(Hmac::compute(HashAlgorithm::sha256, {}, {}).toHex(),
              QByteArray("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"));
}

TEST(DigestTest, Sha256AndMd5OfAbc) {
    EXPECT_EQ(Digest::sha256("abc").toHex(),
              QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(Digest::md5("abc").toHex(), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
}

}  // namespace
}  // namespace qm
