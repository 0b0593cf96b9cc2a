/*
 * Checks the log screen and the smaller log layout against one process-wide LogService filled with
 * seven known entries. Both viewers read through the same Registry, which is why a level chosen in
 * the screen also shows in the layout. Tests drive the controls through page objects and compare
 * the model rows, newest first. New entries reach the viewers through the event loop, so events
 * are processed after logging and before looking. The last test calls the file export directly,
 * without any window.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "core/logging/LogExport.h"
#include "platform/Folders.h"
#include "state/logs/LogListNotifier.h"
#include "support/DialogDriver.h"
#include "support/pages/LogsPages.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/logs/LogListModel.h"
#include "ui/logs/LogsLayout.h"
#include "ui/logs/LogsScreen.h"

namespace qm::test {
namespace {

using testing::LogsLayoutPage;
using testing::LogsPage;
using testing::pressOnNextDialog;

// Holds the registry and up to two viewers. A test creates the ones it needs itself, because
// entries logged before open() and provider overrides must be in place first.
class LogsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is a singleton and still holds what earlier tests wrote. Clearing it writes one
        // entry of its own, so the six below make seven in total.
        log.clear();
        QCoreApplication::processEvents();
        NoticeOverlay::history().clear();
        DialogSeam::clearHooks();
        // A mixed log, oldest first; "日志已清除" from the clear above is the oldest.
        log.i(QStringLiteral("应用程序启动"), QStringLiteral("Main"));
        // The sources decide the tab: ConfigService, UserOperation and UpdateService land among
        // the user entries, while Main, StorageService and TotpProvider land among the system
        // ones.
        log.d(QStringLiteral("读取配置"), QStringLiteral("ConfigService"));
        log.w(QStringLiteral("写入缓慢"), QStringLiteral("StorageService"));
        log.i(QStringLiteral("添加密码: 邮箱"), QStringLiteral("UserOperation"));
        log.e(QStringLiteral("检查更新失败"), QStringLiteral("UpdateService"), QStringLiteral("HTTP 404"));
        log.d(QStringLiteral("加载验证器"), QStringLiteral("TotpProvider"));
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        // The viewers go first, while the registry they were built with still exists. Dialogs
        // still open are then rejected so that none leaks into the next test.
        screen.reset();
        layout.reset();
        for (QDialog* dialog : DialogSeam::visibleDialogs()) {
            dialog->reject();
        }
        // Objects released with deleteLater() are destroyed here, within the test that made them,
        // instead of during a later one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    LogsScreen* open() {
        screen = std::make_unique<LogsScreen>(registry);
        screen->resize(900, 800);
        screen->show();
        // Mouse clicks and visibility checks need a window that is really on screen, so open()
        // returns only after waiting for that.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        return screen.get();
    }

    // Reduces each entry to the first line of its message. The update error carries its details in
    // the message as well, and cutting at the first line break lets the tests compare plain
    // titles.
    static QStringList messages(const LogListModel* model) {
        QStringList list;
        for (const LogEntry& entry : model->entries()) {
            list << entry.message().section(QLatin1Char('\n'), 0, 0);
        }
        return list;
    }

    LogService& log = LogService::instance();
    Registry registry;
    // Declared after the registry, so the viewers are destroyed before it even if TearDown has not
    // reset them.
    std::unique_ptr<LogsScreen> screen;
    std::unique_ptr<LogsLayout> layout;

    // The page objects are built anew from the current pointers at each call. Before open(), or
    // before the layout is created, they would wrap a null pointer.
    LogsPage page() const { return {screen.get()}; }
    LogsLayoutPage layoutPage() const { return {layout.get()}; }
};

TEST_F(LogsScreenTest, TabsStartOnAllAndSplitSystemFromUserEntries) {
    open();
    layout = std::make_unique<LogsLayout>(registry);
    EXPECT_EQ(page().tabs()->tabText(page().tabs()->currentIndex()), QStringLiteral("全部日志"));
    EXPECT_EQ(layoutPage().tabs()->tabText(layoutPage().tabs()->currentIndex()), QStringLiteral("全部日志"));
    const struct {
        int tab;
        QStringList shown;  // newest first
    } cases[] = {
        {0,
         {"加载验证器", "检查更新失败", "添加密码: 邮箱", "写入缓慢", "读取配置", "应用程序启动",
          "日志已清除"}},
        {1, {"加载验证器", "写入缓慢", "应用程序启动", "日志已清除"}},
        {2, {"检查更新失败", "添加密码: 邮箱", "读取配置"}},
    };
    // Both viewers are moved to the same tab and must give the same list. Tabs 1 and 2 split the
    // seven entries into four and three, with none lost or shown twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        page().tabs()->setCurrentIndex(c.tab);
        layoutPage().tabs()->setCurrentIndex(c.tab);
        EXPECT_EQ(messages(page().model()), c.shown);
        EXPECT_EQ(messages(layoutPage().model()), c.shown);
    }
}

TEST_F(LogsScreenTest, LevelFilterNarrowsBothViewersAndMarksTheChosenLevel) {
    open();
    layout = std::make_unique<LogsLayout>(registry);
    EXPECT_EQ(page().levelButton()->accessibleName(), QStringLiteral("过滤日志级别"));
    const QList<QAction*> actions = page().levelMenu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("WARNING"));
    EXPECT_TRUE(actions[0]->isChecked());
    // The level is a lower bound, not an exact match: WARNING keeps the warning and the error and
    // drops the two debug and three info entries.
    actions[2]->trigger();
    EXPECT_TRUE(actions[2]->isChecked());
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_EQ(messages(page().model()), (QStringList{"检查更新失败", "写入缓慢"}));
    EXPECT_EQ(messages(layoutPage().model()), (QStringList{"检查更新失败", "写入缓慢"}));

    // The chips set the same shared level.
    QTest::mouseClick(page().levelChips()[3], Qt::LeftButton);
    EXPECT_EQ(messages(page().model()), QStringList{"检查更新失败"});
    EXPECT_EQ(messages(layoutPage().model()), QStringList{"检查更新失败"});
    // The menu follows a choice made with the chips, so the two controls can't show different
    // levels.
    EXPECT_TRUE(actions[3]->isChecked());
    // The first chip returns to the lowest bound, which lets the debug entries through again and
    // brings back all seven rows.
    QTest::mouseClick(page().levelChips()[0], Qt::LeftButton);
    EXPECT_EQ(page().model()->rowCount(), 7);
}

TEST_F(LogsScreenTest, SearchMatchesMessageOrSourceIgnoringCaseAndClears) {
    open();
    const struct {
        const char* typed;
        QStringList shown;
        QString empty;
    } cases[] = {
        {"STORAGE", {"写入缓慢"}, {}},
        {"邮箱", {"添加密码: 邮箱"}, {}},
        {"404", {"检查更新失败"}, {}},  // the error's details are part of the message
        {"nothing like this", {}, QStringLiteral("未找到匹配的日志")},
    };
    // Each text replaces the one before, so the cases don't add up. "STORAGE" is found only
    // through the source StorageService and only when case is ignored; the message of that entry
    // does not contain it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        page().searchField()->setText(QString::fromUtf8(c.typed));  // as typing it would
        EXPECT_EQ(messages(page().model()), c.shown);
        EXPECT_EQ(screen->emptyText(), c.empty);
    }
    // The clear button empties the field and the shared search text.
    QAction* clear = nullptr;
    // The clear button is an action inside the line edit and has no accessor in the page object,
    // so it is found by its tooltip.
    for (QAction* action : page().searchField()->actions()) {
        if (action->toolTip() == QStringLiteral("清除搜索")) {
            clear = action;
        }
    }
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();
    EXPECT_TRUE(page().searchField()->text().isEmpty());
    EXPECT_TRUE(registry.read(logSearchQueryProvider)->state().isEmpty());
    // The button hides again once there is nothing left to clear.
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(page().model()->rowCount(), 7);
}

TEST_F(LogsScreenTest, ClearingAsksFirstAndLeavesOneEntryWithCountsFollowing) {
    open();
    EXPECT_EQ(page().totalBadge()->text(), QStringLiteral("总计 7"));
    pressOnNextDialog(QStringLiteral("取消"));
    QTest::mouseClick(page().clearButton(), Qt::LeftButton);
    // No pending hook means that the dialog has appeared and its hook was taken. The short wait
    // after it gives a clear that ignored "取消" time to happen before the entries are counted.
    ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingHooks() == 0; }, 3000));
    QTest::qWait(20);
    EXPECT_EQ(log.logs().size(), 7);

    DialogSeam::onNextDialog([](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("清除日志"));
        EXPECT_NE(testing::buttonWithText(dialog, QStringLiteral("取消")), nullptr);
        testing::buttonWithText(dialog, QStringLiteral("清除"))->click();
    });
    // The second round uses the space key, so the button is also shown to work from the keyboard.
    QTest::keyClick(page().clearButton(), Qt::Key_Space);
    // One row is the floor, not zero, because clearing logs its own entry.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page().model()->rowCount() == 1; }, 3000));
    EXPECT_EQ(messages(page().model()), QStringList{"日志已清除"});
    page().tabs()->setCurrentIndex(1);
    EXPECT_EQ(messages(page().model()), QStringList{"日志已清除"});
    EXPECT_EQ(page().totalBadge()->text(), QStringLiteral("总计 1"));
    // The chip texts end with their counts. The entry left by the clear is counted under the
    // second chip, and the error chip drops from 1 to 0.
    EXPECT_TRUE(page().levelChips()[1]->text().endsWith(QStringLiteral(" 1")));
    EXPECT_TRUE(page().levelChips()[3]->text().endsWith(QStringLiteral(" 0")));
}

TEST_F(LogsScreenTest, EmptyTabShowsTheNoLogsText) {
    // Only the entry about the clear is left, and it belongs to the system tab. Tab 2 is therefore
    // empty although the log is not.
    log.clear();
    QCoreApplication::processEvents();
    open();
    layout = std::make_unique<LogsLayout>(registry);
    page().tabs()->setCurrentIndex(2);
    layoutPage().tabs()->setCurrentIndex(2);
    EXPECT_EQ(screen->emptyText(), QStringLiteral("暂无日志"));
    EXPECT_EQ(layout->emptyText(), QStringLiteral("暂无操作日志"));
}

TEST_F(LogsScreenTest, AFullLogShowsTheNewestThousand) {
    // With the seven from SetUp this makes 1207 entries, of which the viewer shows 1000. Row 0 is
    // entry 1199, so row 999 is 1199 - 999 = 200.
    for (int i = 0; i < 1200; ++i) {
        log.i(QStringLiteral("entry %1").arg(i), QStringLiteral("Main"));
    }
    QCoreApplication::processEvents();
    open();
    EXPECT_EQ(page().model()->rowCount(), 1000);
    EXPECT_EQ(page().model()->entry(0).message(), QStringLiteral("entry 1199"));
    EXPECT_EQ(page().model()->entry(999).message(), QStringLiteral("entry 200"));
}

TEST_F(LogsScreenTest, AutoScrollToggleFlipsItsTooltip) {
    open();
    EXPECT_TRUE(screen->autoScroll());
    EXPECT_EQ(page().autoScrollButton()->toolTip(), QStringLiteral("自动滚动: 开"));
    QTest::mouseClick(page().autoScrollButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->autoScroll());
    EXPECT_EQ(page().autoScrollButton()->toolTip(), QStringLiteral("自动滚动: 关"));
    EXPECT_EQ(page().autoScrollButton()->accessibleName(), QStringLiteral("自动滚动: 关"));
}

TEST_F(LogsScreenTest, RowsReadLikeTheyLookToScreenReaders) {
    open();
    // Row 0 is the newest entry, the debug one logged last in SetUp. Only the start of the text is
    // compared; what follows the source is left open.
    const QModelIndex first = page().model()->index(0);
    const QString text = first.data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("调试: 加载验证器 [TotpProvider] "))) << text.toStdString();
    for (QToolButton* button :
         {page().levelButton(), page().autoScrollButton(), page().clearButton(), page().exportButton()}) {
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty());
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page().searchField())->text(QAccessible::Name),
              QStringLiteral("搜索日志"));
}

// The export writes the file for real, private to the user, and names it.
TEST_F(LogsScreenTest, ExportWritesAPrivateFileInDownloadsAndSaysWhere) {
    QTemporaryDir home;
    struct HomeFolders : Folders {
        QString dir;
        QString documents() const override { return dir; }
        QString downloads() const override { return dir + QStringLiteral("/Downloads"); }
        QString temporary() const override { return dir; }
    };
    auto folders = std::make_shared<HomeFolders>();
    folders->dir = home.path();
    // The override comes before open() so that the screen finds the temporary folders from the
    // start and no export ends up in the real home folder.
    registry.overrideWithValue(foldersProvider, std::shared_ptr<Folders>(folders));
    open();
    const struct {
        const char* button;
        const char* suffix;
    } cases[] = {{"文本格式", ".txt"}, {"JSON格式", ".json"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Emptied in each round, so that the wait below ends with this export's notice and not
        // with the one from the round before.
        NoticeOverlay::history().clear();
        DialogSeam::onNextDialog([&](QDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导出日志"));
            testing::buttonWithText(dialog, QString::fromUtf8(c.button))->click();
        });
        QTest::mouseClick(page().exportButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([] { return !NoticeOverlay::history().isEmpty(); }, 3000));
        const auto notice = NoticeOverlay::history().last();
        ASSERT_TRUE(notice.text.startsWith(QStringLiteral("日志已导出: "))) << notice.text.toStdString();
        // The path is cut out of the notice and then opened, which proves that the place named to
        // the user is where the file really is.
        const QString path = notice.text.mid(QStringLiteral("日志已导出: ").size());
        const QFileInfo info(path);
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("quillmere_logs_")));
        EXPECT_TRUE(info.fileName().endsWith(QString::fromUtf8(c.suffix)));
        EXPECT_EQ(info.absolutePath(), QDir(home.filePath("Downloads")).absolutePath());
        EXPECT_TRUE(info.absolutePath().startsWith(home.path()));
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Masks the six group and other bits and expects none of them to be set. The owner's read
        // and write bits are checked separately below.
        EXPECT_EQ(info.permissions() & others, QFileDevice::Permissions());
        EXPECT_TRUE(info.permissions().testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (QString::fromUtf8(c.suffix) == QStringLiteral(".txt")) {
            EXPECT_TRUE(bytes.startsWith("=== Quillmere 日志导出 ===\n"));
            EXPECT_TRUE(bytes.contains("[UserOperation] 添加密码: 邮箱"));
        } else {
            const QJsonArray entries = QJsonDocument::fromJson(bytes).array();
            ASSERT_EQ(entries.size(), 7);
            // The file runs oldest first, the reverse of the screen: index 0 is the entry about
            // the clear, index 1 the first one logged after it.
            EXPECT_EQ(entries[1].toObject().value("message").toString(), QStringLiteral("应用程序启动"));
            EXPECT_EQ(entries[1].toObject().value("level").toString(), QStringLiteral("INFO"));
        }
    }
}

TEST(LogExportTest, TakenNamesGetANumberAndAnUnwritableFolderRaises) {
    QTemporaryDir dir;
    // A fixed time gives both exports the same base name, so the second one has to move to "_2"
    // and leave the first file alone.
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    LogService& log = LogService::instance();
    const QString first = exportLogFile(log, LogExportFormat::text, dir.path(), when);
    const QString second = exportLogFile(log, LogExportFormat::text, dir.path(), when);
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("quillmere_logs_20260304_050607.txt"));
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("quillmere_logs_20260304_050607_2.txt"));

    // A plain file stands where a folder is needed, so "sub" can't be created below it. Unlike
    // removed write permission, this also fails for an administrator account.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(exportLogFile(log, LogExportFormat::json, dir.filePath("not-a-folder/sub"), when),
                 std::exception);
}

}  // namespace
}  // namespace qm::test
