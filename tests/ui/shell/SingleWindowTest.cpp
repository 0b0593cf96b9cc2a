#include "ui/shell/SingleWindow.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

namespace qm {
namespace {

// The first start holds the claim; a later one (another open of the lock file
// is refused as another process would be) gets nothing and brings the first
// forward. Once the first ends, a new start claims it again.
TEST(SingleWindowTest, ASecondStartBringsTheFirstForward) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    auto first = SingleWindow::claim(runtime.path());
    ASSERT_NE(first, nullptr);
    int forwarded = 0;
    first->setOnForward([&forwarded] { ++forwarded; });

    EXPECT_EQ(SingleWindow::claim(runtime.path()), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&forwarded] { return forwarded == 1; }));

    first.reset();
    EXPECT_NE(SingleWindow::claim(runtime.path()), nullptr);
}

}  // namespace
}  // namespace qm
