/*
 * Checks key derivation, text encryption and random generation in EncryptionService, partly
 * against the lower-level Pbkdf2 and AesGcm classes. Derivation is slow, so the suite derives one
 * key from a fixed salt and shares it between the fixture's tests. Encryption yields nonce,
 * ciphertext and tag as Base64 text, and decryption must either return the exact text or throw.
 */
#include "core/encryption/EncryptionService.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "crypto/AesGcm.h"
#include "crypto/Pbkdf2.h"

namespace qm {
namespace {

// Blocks the caller but runs a nested event loop until the derivation is finished, so timers on
// this thread still fire.
SecureBytes deriveKey(const QString& password, const QByteArray& salt) {
    return QCoro::waitFor(EncryptionService::deriveKeyAsync(password, salt));
}

class EncryptionServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        salt = new QByteArray(QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
        // Needs the salt from the line above. Both are pointers so that they are created and freed
        // with the suite, not during static initialisation.
        key = new SecureBytes(deriveKey(QStringLiteral("correct horse"), *salt));
    }
    static void TearDownTestSuite() {
        delete key;
        delete salt;
    }
    static QByteArray* salt;
    static SecureBytes* key;
};
QByteArray* EncryptionServiceTest::salt = nullptr;
SecureBytes* EncryptionServiceTest::key = nullptr;

TEST_F(EncryptionServiceTest, DerivedKeyIsPbkdf2Sha256WithHundredThousandIterations) {
    ASSERT_EQ(key->size(), 32u);
    // The same input through the synchronous primitive: 100000 rounds and 32 bytes, the key length
    // of AES-256. Changing either number makes data encrypted under existing passwords unreadable.
    const SecureBytes direct = Pbkdf2::hmacSha256(QByteArray("correct horse"), *salt, 100000, 32);
    EXPECT_TRUE(*key == direct);
    EXPECT_TRUE(deriveKey(QStringLiteral("correct horse"), *salt) == *key);
    EXPECT_FALSE(deriveKey(QStringLiteral("correct horse"), EncryptionService::generateSalt()) == *key);
    // Non-ASCII passwords are fed to PBKDF2 as UTF-8.
    const QString chinese = QStringLiteral("密码🔑");
    EXPECT_TRUE(deriveKey(chinese, *salt) == Pbkdf2::hmacSha256(chinese.toUtf8(), *salt, 100000, 32));
    EXPECT_EQ(deriveKey(QString(), *salt).size(), 32u);
}

TEST_F(EncryptionServiceTest, DerivationLeavesTheEventLoopRunning) {
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    // The timeout is delivered by this thread's event loop, so the counter stands still if the
    // derivation blocks it.
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    // Two derivations at once, each on its own worker.
    auto first = EncryptionService::deriveKeyAsync(QStringLiteral("a"), *salt);
    // Started before the first is awaited, so the two overlap.
    auto second = EncryptionService::deriveKeyAsync(QStringLiteral("b"), *salt);
    const SecureBytes a = QCoro::waitFor(first);
    const SecureBytes b = QCoro::waitFor(second);
    EXPECT_FALSE(a == b);
    EXPECT_GT(ticks, 3) << "timer ticked " << ticks << " times in " << clock.elapsed() << " ms";
}

TEST_F(EncryptionServiceTest, RoundTripsTextsAndUsesFreshNonces) {
    const QString texts[] = {QStringLiteral("hunter2"), QString(), QStringLiteral("中文密码 😀 emoji"),
                             QStringLiteral("\uFEFFleading byte order mark")};
    for (const QString& text : texts) {
        const EncryptedData data = EncryptionService::encrypt(text, *key);
        // Lengths are in Base64 characters: a 12-byte nonce gives 16, and a 16-byte tag gives 24
        // with padding.
        EXPECT_EQ(data.nonce.size(), 16);
        EXPECT_EQ(data.tag.size(), 24);
        // GCM does not pad, so the ciphertext has as many bytes as the UTF-8 text: 7 for
        // "hunter2", 0 for the empty string.
        EXPECT_EQ(QByteArray::fromBase64(data.ciphertext.toLatin1()).size(), text.toUtf8().size());
        // The byte order mark must come back too; a decoder that strips it would alter the text.
        EXPECT_EQ(EncryptionService::decrypt(data, *key), text);
    }
    // Equal texts under one key must not give equal output. Repeating a nonce under the same key
    // breaks GCM's protection.
    const EncryptedData once = EncryptionService::encrypt(QStringLiteral("same"), *key);
    const EncryptedData twice = EncryptionService::encrypt(QStringLiteral("same"), *key);
    EXPECT_NE(once.nonce, twice.nonce);
    EXPECT_NE(once.ciphertext, twice.ciphertext);
    EXPECT_TRUE(EncryptionService::encrypt(QString(), *key).ciphertext.isEmpty());
}

TEST_F(EncryptionServiceTest, ReproducesGcmVectorsThroughTheNonceSeam) {
    // AES-256 test cases 13 and 14 of the published GCM test vectors (zero key, zero
    // nonce, no associated data): empty plaintext and 16 zero bytes.
    const SecureBytes zeroKey(32);
    const QByteArray zeroNonce(12, '\0');
    const EncryptedData empty = EncryptionService::encryptWithNonce(QString(), zeroKey, zeroNonce);
    EXPECT_EQ(empty.nonce, QStringLiteral("AAAAAAAAAAAAAAAA"));
    EXPECT_EQ(empty.ciphertext, QString());
    EXPECT_EQ(QByteArray::fromBase64(empty.tag.toLatin1()).toHex(),
              QByteArray("530f8afbc74536b9a963b4f1c4cb738b"));

    // U+0000 is one byte in UTF-8, so 16 characters give the 16 plaintext bytes of the vector.
    // None of them may end the string early.
    const QString sixteenNuls(16, QChar(0));
    const EncryptedData zeros = EncryptionService::encryptWithNonce(sixteenNuls, zeroKey, zeroNonce);
    EXPECT_EQ(QByteArray::fromBase64(zeros.ciphertext.toLatin1()).toHex(),
              QByteArray("cea7403d4d606b6e074ec5d3baf39d18"));
    EXPECT_EQ(QByteArray::fromBase64(zeros.tag.toLatin1()).toHex(),
              QByteArray("d0d1c8a799996bf0265b98b5d48ab919"));
    EXPECT_EQ(EncryptionService::decrypt(zeros, zeroKey), sixteenNuls);
}

// Stays within the Base64 alphabet and keeps the length, so the damage gets past decoding. The
// index must lie inside the text.
QString changeOneChar(QString text, int index) {
    text[index] = text[index] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    return text;
}

TEST_F(EncryptionServiceTest, AnyTamperingOrWrongKeyRaises) {
    const EncryptedData good = EncryptionService::encrypt(QStringLiteral("top secret value"), *key);
    ASSERT_EQ(EncryptionService::decrypt(good, *key), QStringLiteral("top secret value"));

    struct Case {
        const char* name;
        EncryptedData data;
    };
    // The altered indexes avoid the last character before padding, whose low bits a decoder may
    // ignore. The non-Latin tag is still 24 characters long, so its length alone does not give it
    // away. Cutting the nonce to 12 characters leaves 9 bytes, and cutting the tag to 20 leaves
    // 15.
    const Case cases[] = {
        {"nonce", {changeOneChar(good.nonce, 0), good.ciphertext, good.tag}},
        {"ciphertext", {good.nonce, changeOneChar(good.ciphertext, 2), good.tag}},
        {"tag", {good.nonce, good.ciphertext, changeOneChar(good.tag, 5)}},
        {"bad base64", {good.nonce, good.ciphertext + QStringLiteral("*"), good.tag}},
        {"non-latin base64", {good.nonce, good.ciphertext, good.tag.left(23) + QStringLiteral("密")}},
        {"short nonce", {good.nonce.left(12), good.ciphertext, good.tag}},
        {"short tag", {good.nonce, good.ciphertext, good.tag.left(20)}},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(EncryptionService::decrypt(c.data, *key), std::exception) << c.name;
    }

    const SecureBytes wrongPassword = deriveKey(QStringLiteral("correct horsf"), *salt);
    EXPECT_THROW(EncryptionService::decrypt(good, wrongPassword), std::exception);
    const SecureBytes otherSalt =
        deriveKey(QStringLiteral("correct horse"), EncryptionService::generateSalt());
    EXPECT_THROW(EncryptionService::decrypt(good, otherSalt), std::exception);
}

TEST_F(EncryptionServiceTest, InvalidUtf8PlaintextRaises) {
    // Encrypt raw bytes that are not UTF-8 under the service's own framing.
    const QByteArray nonce = EncryptionService::generateNonce();
    // The tag is valid here, so the failure must come from decoding the text: 0xC3 opens a
    // two-byte sequence, and 0x28 cannot continue it.
    const AesGcm::Sealed sealed = AesGcm::encrypt(*key, nonce, QByteArray("\xC3\x28 bad", 6));
    const EncryptedData data{QString::fromLatin1(nonce.toBase64()),
                             QString::fromLatin1(sealed.ciphertext.toBase64()),
                             QString::fromLatin1(sealed.tag.toBase64())};
    EXPECT_THROW(EncryptionService::decrypt(data, *key), std::exception);
}

TEST(EncryptionServiceRandomTest, SaltAndNonceLengths) {
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(EncryptionService::generateSalt().size(), 16);
        EXPECT_EQ(EncryptionService::generateNonce().size(), 12);
    }
    EXPECT_NE(EncryptionService::generateSalt(), EncryptionService::generateSalt());
}

}  // namespace
}  // namespace qm
