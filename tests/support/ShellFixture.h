#pragma once

#include <gtest/gtest.h>

#include "support/Shell.h"

namespace qm::test {

// A fresh Shell for every screen test (gtest builds one fixture per test).
class ShellFixture : public ::testing::Test, public Shell {
protected:
    // Tests may run TearDown() and SetUp() again for a second fresh shell.
    void SetUp() override { reset(); }
    void TearDown() override { tearDown(); }

    void startApp() { ASSERT_TRUE(startWindow()); }
    void waitForSettings() { ASSERT_TRUE(settingsLoaded()); }
};

}  // namespace qm::test
