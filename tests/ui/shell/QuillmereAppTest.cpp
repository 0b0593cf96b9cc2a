/*
 * Starts the application shell on prepared state and checks two effects of a start: whether the
 * update timer runs, and whether a notice queued beforehand reaches the first window once. Both
 * tests put their state into the fixture's store or registry before startApp(), because the start
 * is what acts on it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "state/foundation/PendingNotices.h"
#include "state/update/AutoUpdateManagerProvider.h"
#include "support/ShellFixture.h"

namespace qm::test {
namespace {

class QuillmereAppTest : public ShellFixture {};

TEST_F(QuillmereAppTest, AutomaticUpdatesStartAfterTheFirstFrameOnlyWhenSwitchedOn) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "switched on" : "switched off");
        // Rebuilding the fixture by hand keeps the second round from finding the provider the
        // first one created.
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

TEST_F(QuillmereAppTest, DamageFoundAtStartIsShownOnceOnTheFirstScreen) {
    const QString notice = QStringLiteral(
        "部分数据已损坏：2 条记录无法读取，原文件已保存到 /data/passwords.qmbox.damaged-20260101-120000");
    registry->read(pendingNoticesProvider)->add({notice});
    startApp();
    ASSERT_EQ(NoticeOverlay::history().size(), 1);
    EXPECT_EQ(NoticeOverlay::history()[0].text, notice);
    EXPECT_EQ(NoticeOverlay::history()[0].kind, NoticeKind::failure);
    EXPECT_EQ(NoticeOverlay::forWindow(app->window())->currentText(), notice);

    // The restart must not repeat the notice: a second showing would raise the count to 2.
    app.reset();
    startApp();
    EXPECT_EQ(NoticeOverlay::history().size(), 1) << "shown once";
}

}  // namespace
}  // namespace qm::test
