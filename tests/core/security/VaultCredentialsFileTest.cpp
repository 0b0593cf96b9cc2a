/*
 * Tests the file that keeps the master salt and the password verifier together as one pair. A
 * missing file reads as no value, a file with other content raises a format error, and a write
 * replaces the whole file. Each test works in its own temporary folder.
 */
#include "core/security/VaultCredentialsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "common/QmError.h"

namespace qm {
namespace {

// The verifier is itself JSON text, so its quotes have to survive being escaped inside the outer
// object.
const VaultCredentials pair{
    QStringLiteral("00112233445566778899aabbccddeeff"),
    QStringLiteral("{\"nonce\":\"bm9uY2U=\",\"ciphertext\":\"Y3Q=\",\"tag\":\"dGFn\"}")};

class VaultCredentialsFileTest : public ::testing::Test {
protected:
    // Bypasses write() to plant broken content. The local QFile closes on return, so the bytes are
    // on disk before the test reads them.
    void writeRaw(const QByteArray& bytes) {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("vault_credentials.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Must stay declared before `file`, whose initialiser uses its path.
    QTemporaryDir dir;
    VaultCredentialsFile file{dir.path()};
};

TEST_F(VaultCredentialsFileTest, CompactOwnerOnlyFileNextToTheBoxes) {
    EXPECT_FALSE(file.exists());
    EXPECT_FALSE(file.read().has_value());
    file.write(pair);
    EXPECT_EQ(file.path(), QDir(dir.path()).filePath(QStringLiteral("vault_credentials.json")));
    EXPECT_EQ(file.read(), pair);

    QFile stored(file.path());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The texts exactly as the credential store holds them, under its key names.
    EXPECT_EQ(stored.readAll(),
              QByteArray(R"({"master_salt":"00112233445566778899aabbccddeeff","password_verifier":)"
                         R"("{\"nonce\":\"bm9uY2U=\",\"ciphertext\":\"Y3Q=\",\"tag\":\"dGFn\"}"})"));
    // Qt may also report the rights of the current user, so those bits are masked out; any group
    // or other right still fails.
    EXPECT_EQ(QFile::permissions(file.path()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const VaultCredentials next{QStringLiteral("ff"), QStringLiteral("{}")};
    file.write(next);
    EXPECT_EQ(file.read(), next);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"vault_credentials.json"})
        << "replaced whole, no leftovers";
}

TEST_F(VaultCredentialsFileTest, AFileThatIsNotAPairIsAFormatError) {
    for (const QByteArray& text :
         {QByteArray("not json"), QByteArray("[]"), QByteArray(R"({"master_salt":"00"})"),
          QByteArray(R"({"master_salt":1,"password_verifier":"{}"})"), QByteArray()}) {
        writeRaw(text);
        EXPECT_TRUE(file.exists());
        try {
            file.read();
            // Reached only when read() accepted the text without throwing.
            ADD_FAILURE() << text.constData();
        } catch (const QmError& error) {
            EXPECT_EQ(error.kind(), QmError::Kind::format) << text.constData();
        }
    }
}

TEST_F(VaultCredentialsFileTest, AFolderThatCannotBeWrittenRaises) {
    VaultCredentialsFile missing(QDir(dir.path()).filePath(QStringLiteral("no/such/folder")));
    EXPECT_THROW(missing.write(pair), QmError);
    EXPECT_FALSE(missing.exists());
}

}  // namespace
}  // namespace qm
