/*
 * Checks that the automatic update manager is created and its timer started only when the stored
 * setting is on. Both values run in one test, each on a fresh fixture.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "state/AutoUpdateManagerProvider.h"
#include "support/ShellFixture.h"

namespace qm::test {
namespace {

class QuillmereAppTest : public ShellFixture {};

TEST_F(QuillmereAppTest, AutomaticUpdatesStartAfterTheFirstFrameOnlyWhenSwitchedOn) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "switched on" : "switched off");
        // The fixture is already set up when the body starts, so it is torn down first; the last
        // SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        store->values().insert(QStringLiteral("auto_update_enabled"), enabled ? "true" : "false");
        waitForSettings();
        startApp();
        if (enabled) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return registry->isCreated(autoUpdateManagerProvider) &&
                           registry->read(autoUpdateManagerProvider)->isTimerRunning();
                },
                5000));
        } else {
            QTest::qWait(100);
            EXPECT_FALSE(registry->isCreated(autoUpdateManagerProvider));
        }
    }
}

}  // namespace
}  // namespace qm::test
