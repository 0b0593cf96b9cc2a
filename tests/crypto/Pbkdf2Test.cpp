/*
 * The tests compare PBKDF2-HMAC-SHA256 with published results and check the limits of its
 * parameters. Each vector's expected text also decides how many bytes are derived.
 */
#include "crypto/Pbkdf2.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

namespace qm {
namespace {

// Password and salt are QByteArray so that they can hold NUL bytes. The last vector passes the
// lengths 9 and 5 explicitly; without them "pass\0word" would be cut to "pass".
struct Pbkdf2Vector {
    QByteArray password;
    QByteArray salt;
    int iterations;
    QByteArray expectedHex;
};

// RFC 7914 section 11 and the widely published PBKDF2-HMAC-SHA256 vectors.
const Pbkdf2Vector vectors[] = {
    {"passwd", "salt", 1,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b84"
     "5b1"
     "e30bd509112041d3a19783"},
    {"Password", "NaCl", 80000,
     "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bd"
     "ebb"
     "a1d078478f62b397f33c8d"},
    {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
    {"password", "salt", 2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
    {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
    {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
     "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, "89b69d0516f829893c696226650a8687"},
};

TEST(Pbkdf2Test, ReproducesPublishedVectors) {
    for (const auto& v : vectors) {
        // Two hex digits make one byte, so the 32 digits of the last vector ask for 16 bytes, and
        // longer texts also test output beyond one 32-byte SHA-256 block.
        const SecureBytes key =
            Pbkdf2::hmacSha256(v.password, v.salt, v.iterations, std::size_t(v.expectedHex.size() / 2));
        EXPECT_EQ(key.view().toByteArray().toHex(), v.expectedHex)
            << v.password.constData() << " " << v.iterations;
    }
}

TEST(Pbkdf2Test, AcceptsEmptyPasswordAndRejectsNonsenseParameters) {
    const SecureBytes key = Pbkdf2::hmacSha256({}, "salt", 1, 32);
    EXPECT_EQ(key.size(), 32u);
    // Zero iterations and a zero output length have no meaningful result and must throw, unlike
    // the empty password above.
    EXPECT_THROW(Pbkdf2::hmacSha256("p", "s", 0, 32), std::exception);
    EXPECT_THROW(Pbkdf2::hmacSha256("p", "s", 1, 0), std::exception);
}

}  // namespace
}  // namespace qm
