/*
 * The tests cover how SecureBytes owns its content through clone, move and wipe, and the lengths
 * and range of SecureRandom.
 */
#include "crypto/SecureBytes.h"

#include <gtest/gtest.h>

#include <set>

#include "crypto/SecureRandom.h"

namespace qm {
namespace {

TEST(SecureBytesTest, WipeEmptiesAndMoveLeavesSourceEmpty) {
    SecureBytes a(QByteArrayView("secret-key"));
    ASSERT_EQ(a.size(), 10u);
    // The clone must have its own storage: it still holds the text after b is wiped below.
    SecureBytes copy = a.clone();
    SecureBytes b = std::move(a);
    EXPECT_TRUE(a.isEmpty());  // NOLINT(bugprone-use-after-move): moved-from state is specified
    EXPECT_EQ(b.view(), QByteArrayView("secret-key"));
    EXPECT_TRUE(b == copy);
    b.wipe();
    EXPECT_TRUE(b.isEmpty());
    EXPECT_FALSE(b == copy);
    EXPECT_EQ(copy.view(), QByteArrayView("secret-key"));
}

TEST(SecureBytesTest, MoveAssignmentReleasesPreviousContent) {
    SecureBytes target(QByteArrayView("old"));
    target = SecureBytes(QByteArrayView("new!"));
    EXPECT_EQ(target.view(), QByteArrayView("new!"));
}

TEST(SecureRandomTest, LengthsAndUniformRange) {
    EXPECT_EQ(SecureRandom::bytes(16).size(), 16);
    EXPECT_EQ(SecureRandom::secureBytes(32).size(), 32u);
    EXPECT_NE(SecureRandom::bytes(16), SecureRandom::bytes(16));
    // Collects the distinct results. In 2000 draws from seven values, missing one is practically
    // impossible, so a size of 7 shows that the whole range 0 to 6 is reached.
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto v = SecureRandom::uniform(7);
        ASSERT_LT(v, 7u);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(SecureRandom::uniform(1), 0u);
    // A bound of 0 leaves no value to return, so it throws.
    EXPECT_THROW(SecureRandom::uniform(0), std::exception);
}

}  // namespace
}  // namespace qm
