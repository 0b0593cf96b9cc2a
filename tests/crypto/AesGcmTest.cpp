/*
 * The tests check AES-256-GCM encryption and decryption against published vectors, then check that
 * altered input is refused. encrypt returns the ciphertext and the tag separately, and decrypt
 * needs both, together with the same key, nonce and additional data. A mismatch is reported by an
 * exception instead of by returned plaintext. The vector table is shared: the first test runs
 * through it, and the second takes one entry as its starting point.
 */
#include "crypto/AesGcm.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

SecureBytes keyFromHex(const char* hex) {
    return SecureBytes(QByteArray::fromHex(hex));
}

// The fields after name are hex text, two digits per byte, and are decoded in the tests. An empty
// string stands for an empty input or output.
struct GcmVector {
    const char* name;
    const char* key;
    const char* nonce;
    const char* plaintext;
    const char* aad;
    const char* ciphertext;
    const char* tag;
};

// The AES-256 cases (13 to 16) of the published GCM test vectors
// submitted to NIST (McGrew and Viega).
const GcmVector vectors[] = {
    {"case13", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
     "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
    {"case14", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
     "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18",
     "d0d1c8a799996bf0265b98b5d48ab919"},
    {"case15", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf"
     "5aa0"
     "de657ba637b391aafd255",
     "",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6"
     "393ba"
     "7a0abcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
    {"case16", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf"
     "5aa0"
     "de657ba637b39",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6"
     "393ba"
     "7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(AesGcmTest, ReproducesGcmSpecificationVectorsBothWays) {
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.name);
        const SecureBytes key = keyFromHex(v.key);
        const QByteArray nonce = QByteArray::fromHex(v.nonce);
        const QByteArray plain = QByteArray::fromHex(v.plaintext);
        const QByteArray aad = QByteArray::fromHex(v.aad);
        const AesGcm::Sealed sealed = AesGcm::encrypt(key, nonce, plain, aad);
        // The ciphertext is compared apart from the tag, so a vector without plaintext still tests
        // the tag.
        EXPECT_EQ(sealed.ciphertext.toHex(), QByteArray(v.ciphertext));
        EXPECT_EQ(sealed.tag.toHex(), QByteArray(v.tag));
        // Decrypts what encrypt has just produced, so a pass also shows that the two directions
        // agree.
        const SecureBytes opened = AesGcm::decrypt(key, nonce, sealed.ciphertext, sealed.tag, aad);
        EXPECT_EQ(opened.view().toByteArray(), plain);
    }
}

TEST(AesGcmTest, AnyChangedBitOrWrongKeyIsRefused) {
    // This is case16, the one entry with additional data, which the changes to aad below depend
    // on.
    const GcmVector& v = vectors[3];
    const SecureBytes key = keyFromHex(v.key);
    const QByteArray nonce = QByteArray::fromHex(v.nonce);
    const QByteArray ct = QByteArray::fromHex(v.ciphertext);
    const QByteArray tag = QByteArray::fromHex(v.tag);
    const QByteArray aad = QByteArray::fromHex(v.aad);
    // The untouched input has to decrypt first; otherwise the exceptions below could have some
    // other cause.
    ASSERT_NO_THROW(AesGcm::decrypt(key, nonce, ct, tag, aad));

    // Takes the array by value, so the originals stay intact for the next check. XOR with 0x01
    // changes a single bit: the last nonce byte 0x88 becomes 0x89.
    auto flipped = [](QByteArray bytes, int index) {
        bytes[index] = char(bytes[index] ^ 0x01);
        return bytes;
    };
    // Index 11 is the last of the 12 nonce bytes, and index 15 below is the last of the 16 tag
    // bytes, so the ends are covered too.
    EXPECT_THROW(AesGcm::decrypt(key, flipped(nonce, 11), ct, tag, aad), std::exception);
    EXPECT_THROW(AesGcm::decrypt(key, nonce, flipped(ct, 0), tag, aad), std::exception);
    EXPECT_THROW(AesGcm::decrypt(key, nonce, ct, flipped(tag, 15), aad), std::exception);
    EXPECT_THROW(AesGcm::decrypt(key, nonce, ct, tag, flipped(aad, 3)), std::exception);
    EXPECT_THROW(AesGcm::decrypt(key, nonce, ct, tag, {}), std::exception);
    SecureBytes otherKey = key.clone();
    // Changes the top bit of a clone, 0xfe to 0x7e, and leaves key as it was.
    otherKey.data()[0] ^= 0x80;
    EXPECT_THROW(AesGcm::decrypt(otherKey, nonce, ct, tag, aad), std::exception);
}

TEST(AesGcmTest, RejectsWrongLengths) {
    const SecureBytes key(32);
    const QByteArray nonce(12, '\0');
    // The key must have 32 bytes and the nonce 12. A 16-byte key is valid for AES-128 but is
    // refused here.
    EXPECT_THROW(AesGcm::encrypt(SecureBytes(16), nonce, "x"), std::exception);
    EXPECT_THROW(AesGcm::encrypt(key, QByteArray(16, '\0'), "x"), std::exception);
    const auto sealed = AesGcm::encrypt(key, nonce, "x");
    // The shortened tag keeps its 12 correct leading bytes, so the length is the reason for
    // refusal.
    EXPECT_THROW(AesGcm::decrypt(key, nonce, sealed.ciphertext, sealed.tag.left(12)), std::exception);
}

}  // namespace
}  // namespace qm
