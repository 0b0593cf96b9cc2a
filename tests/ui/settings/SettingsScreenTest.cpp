/*
 * Drives the settings page with simulated clicks and keys, then checks what the row shows, which
 * raw string sits in the store, and often what a newly built settings notifier reads back. The
 * base fixture unlocks a vault and opens the page on request; a derived fixture starts with
 * biometric unlock already on, for the tests of full unlock. Most changes finish asynchronously,
 * so tests poll for a visible or stored result before they check the rest. Write failures,
 * fingerprint support and answers to later dialogs are scripted on shared fakes, and must be set
 * before the click that meets them.
 */
#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QToolButton>
#include <functional>

#include "support/AwaitTask.h"
#include "support/DialogDriver.h"
#include "support/ShellFixture.h"
#include "support/pages/AuthPages.h"
#include "support/pages/SettingsPages.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/home/HomeScreen.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/settings/SettingsScreen.h"
#include "ui/settings/VersionInfoCard.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/SettingsCard.h"
#include "ui/widgets/ToggleSwitch.h"

namespace qm::test {
namespace {

using namespace std::chrono_literals;
using testing::awaitTask;
using testing::MasterPasswordPage;
using testing::pressOnNextDialog;
using testing::SettingsPage;
using testing::ThemeColorPage;
using testing::TimeoutChoicePage;
using testing::waitForDialog;

// Used to create the vault and later typed into the password dialogs, so the two must match. Being
// at namespace scope, it can be used inside lambdas without a capture.
const QString password = QStringLiteral("right password");

// The settings page on its own, over an in-memory credential store and an
// unlocked vault.
class SettingsScreenTest : public ShellFixture {
public:
    // The base fixture has to run first because it provides the fakes used here. The wait blocks
    // until the master password is set up, so no test starts with that task still running.
    void SetUp() override {
        ShellFixture::SetUp();
        // A machine with a fingerprint reader: the biometric switches are offered.
        biometrics->canCheck = biometrics->deviceSupported = true;
        QCoro::waitFor(auth->setupMasterPassword(password));
    }

    // The page was built on the registry, so it is destroyed before the base fixture takes its own
    // state down.
    void TearDown() override {
        screen.reset();
        ShellFixture::TearDown();
    }

    // Waits for the settings before building the page, so rows can be checked straight away
    // against loaded values. The fixture keeps ownership of the returned page. Waiting for
    // exposure matters because the tests send real focus, key and mouse events to it.
    SettingsScreen* open(bool phone = false) {
        waitForSettings();
        screen = std::make_unique<SettingsScreen>(*registry, phone);
        screen->resize(900, 1000);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        return screen.get();
    }

    // A missing title is recorded as a failure but does not stop the test, and null is still
    // returned. Use screen->row() directly where a missing row is the expected result.
    SettingsRow* row(const QString& title) {
        SettingsRow* found = screen->row(title);
        EXPECT_NE(found, nullptr) << title.toStdString();
        return found;
    }

    // What the next start of the program would read.
    AppSettings reloaded() {
        // A second notifier over the same store shares none of the page's in-memory state, so a
        // value that was shown but not written is not found here.
        SettingsNotifier fresh(store, QStringLiteral("/docs"));
        awaitTask(fresh.loadSettings());
        return fresh.state().data();
    }

    // Polls for up to three seconds because the text may change only after the write has finished.
    // The row is looked up on each poll and dereferenced unchecked, so the title must exist.
    bool waitForSubtitle(const QString& title, const QString& subtitle) {
        return QTest::qWaitFor([&] { return screen->row(title)->subtitle() == subtitle; }, 3000);
    }

    // Null until open() runs or a test builds the page itself.
    std::unique_ptr<SettingsScreen> screen;
};

// Both units truncate instead of rounding: one microsecond short of a minute still reads 59
// seconds, and 90 seconds reads 1 minute. There is no hour unit, so 3600 seconds reads 60 minutes.
TEST(FormatTimeoutTest, SecondsBelowAMinuteElseWholeMinutes) {
    const struct {
        std::chrono::microseconds duration;
        const char* label;
    } cases[] = {
        {0s, "0 秒"},    {10s, "10 秒"},   {30s, "30 秒"},    {59'999'999us, "59 秒"}, {60s, "1 分钟"},
        {90s, "1 分钟"}, {300s, "5 分钟"}, {900s, "15 分钟"}, {3600s, "60 分钟"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatTimeout(c.duration), QString::fromUtf8(c.label)) << c.duration.count();
    }
}

// The language is stored for the next start; the page says so and keeps its
// texts; a store that cannot be written says why and keeps the old choice.
TEST_F(SettingsScreenTest, TheLanguageChoiceIsStoredForTheNextStart) {
    // The choice is an index into the dialog's radio buttons, and stored is the exact string
    // expected in the preferences afterwards.
    struct Case {
        const char* name;
        int choice;  // follow the system, 简体中文, English
        bool failing;
        QString stored;
        QString subtitle;
    };
    // The order matters because all cases share one page and one store. The refused write asks for
    // English but expects "system", which is what the case before it left behind. Going back to
    // the system language stores that word instead of removing the key.
    const QList<Case> cases = {
        {"English", 2, false, "en", "English - 重新启动后生效"},
        {"Chinese", 1, false, "zh_CN", "简体中文 - 重新启动后生效"},
        {"back to the system", 0, false, "system", "跟随系统 - 重新启动后生效"},
        {"refused write", 2, true, "system", "跟随系统 - 重新启动后生效"},
    };
    open();
    EXPECT_EQ(row(QStringLiteral("语言"))->subtitle(), QStringLiteral("跟随系统 - 重新启动后生效"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every round, so a case that expects success also clears a failure mode left on
        // earlier.
        preferences->failWrites = c.failing;
        // Emptied so that the wait for a notice below can be met only by one from this round.
        NoticeOverlay::history().clear();
        QTest::mouseClick(row(QStringLiteral("语言")), Qt::LeftButton);
        auto* dialog = waitForDialog<LanguageChoiceDialog>();
        ASSERT_NE(dialog, nullptr);
        QStringList labels;
        for (QRadioButton* b : dialog->choiceButtons()) {
            labels << b->text();
        }
        // Compared in the order shown, since the cases pick their button by index.
        EXPECT_EQ(labels, (QStringList{"跟随系统", "简体中文", "English"}));
        dialog->choiceButtons()[c.choice]->setFocus();
        QTest::keyClick(dialog->choiceButtons()[c.choice], Qt::Key_Return);
        if (c.failing) {
            ASSERT_TRUE(QTest::qWaitFor([] { return !NoticeOverlay::history().isEmpty(); }, 3000));
            const QString text = NoticeOverlay::history().last().text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("错误: ")) &&
                        text.contains(QStringLiteral("read-only")))
                << text.toStdString();
            EXPECT_EQ(NoticeOverlay::history().last().kind, NoticeKind::failure);
            // The mark returns to the first button because "system" is still the stored choice. A
            // refused write leaves the dialog open, so the test has to close it itself.
            EXPECT_TRUE(dialog->choiceButtons()[0]->isChecked());
            dialog->reject();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 3000));
        }
        // The language lives in the preferences, not in the credential store that the other
        // settings tests inspect.
        EXPECT_EQ(preferences->values.value(QStringLiteral("language")), c.stored);
        EXPECT_TRUE(waitForSubtitle(QStringLiteral("语言"), c.subtitle))
            << row(QStringLiteral("语言"))->subtitle().toStdString();
        // The page keeps the language it started in.
        EXPECT_TRUE(screen->row(QStringLiteral("主题颜色")) != nullptr);
    }
}

TEST_F(SettingsScreenTest, DefaultSettingsShowEveryCardRowInOrder) {
    open();
    EXPECT_EQ(row(QStringLiteral("自动锁定"))->subtitle(), QStringLiteral("1 分钟 - 不操作时自动锁定"));
    EXPECT_EQ(row(QStringLiteral("密码验证超时"))->subtitle(), QStringLiteral("30 秒 - 敏感操作需验证"));
    EXPECT_EQ(row(QStringLiteral("生物识别解锁"))->subtitle(), QStringLiteral("已禁用"));
    EXPECT_FALSE(row(QStringLiteral("生物识别解锁"))->toggle()->isChecked());
    // The full-unlock row depends on biometric unlock, which is off by default, so it must not
    // show yet.
    EXPECT_FALSE(screen->isRowShown(QStringLiteral("指纹完全解锁")));
    EXPECT_EQ(row(QStringLiteral("自动更新"))->subtitle(), QStringLiteral("已禁用"));

    QStringList titles;
    for (SettingsCard* card : screen->findChildren<SettingsCard*>()) {
        for (SettingsRow* r : card->rows()) {
            // isHidden() is true only for a widget that was itself hidden, so the list does not
            // depend on what happens to be scrolled into view or covered. The full-unlock row is
            // dropped here, which is why it is missing from the expected titles.
            if (!r->isHidden()) {
                titles << r->title();
            }
        }
    }
    EXPECT_EQ(titles, (QStringList{"修改主密码", "自动锁定", "密码验证超时", "生物识别解锁", "主题颜色",
                                   "语言", "自动更新", "检查更新", "系统日志"}));
    // The version text may arrive after the page is shown, so the test waits for it to be
    // non-empty before looking at its contents.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !SettingsPage{screen.get()}.versionCard()->versionText().isEmpty(); }, 2000));
    EXPECT_TRUE(
        SettingsPage{screen.get()}.versionCard()->versionText().startsWith(QStringLiteral("Quillmere v")));
    EXPECT_TRUE(SettingsPage{screen.get()}.versionCard()->buildText().startsWith(QStringLiteral("构建号: ")));
    ASSERT_NE(SettingsPage{screen.get()}.updateButton(), nullptr);
    EXPECT_EQ(SettingsPage{screen.get()}.updateButton()->text(), QStringLiteral("检查更新"));
}

TEST_F(SettingsScreenTest, PhoneLayoutDropsAutoUpdateAndAddsStorageRows) {
    open(true);
    // Asks the page directly because the row() helper would record a failure for the null that is
    // expected here.
    EXPECT_EQ(screen->row(QStringLiteral("自动更新")), nullptr);
    EXPECT_TRUE(screen->isRowShown(QStringLiteral("数据存储目录")));
    EXPECT_TRUE(screen->isRowShown(QStringLiteral("导出备份")));
    EXPECT_TRUE(screen->isRowShown(QStringLiteral("导入备份")));
    EXPECT_EQ(SettingsPage{screen.get()}.updateButton(), nullptr);
}

TEST_F(SettingsScreenTest, ErrorViewWhenTheStoreFails) {
    // The failure has to be in place before the page is built, since loading the settings is what
    // meets it. The page is built by hand because open() first waits for the settings, which
    // cannot load in this test.
    store->failReadOf(QStringLiteral("auto_lock_timeout"), QStringLiteral("keyring locked"));
    screen = std::make_unique<SettingsScreen>(*registry, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->errorText().isEmpty(); }, 3000));
    EXPECT_TRUE(screen->errorText().startsWith(QStringLiteral("错误: ")));
    EXPECT_TRUE(screen->errorText().contains(QStringLiteral("keyring locked")));
}

// Each row that changes a setting: driven by keyboard or pointer, the value is
// stored under its key, shown, and read back by a fresh settings state.
TEST_F(SettingsScreenTest, EachSettingRowPersistsAndSurvivesARestart) {
    // One user action and its expected traces: the raw string under its key, the row's text, and
    // the typed value after a reload. The action receives the fixture as an argument because the
    // lambdas capture nothing. A failed ASSERT inside an action leaves only that lambda; the loop
    // goes on to the store check.
    struct Case {
        const char* name;
        std::function<void(SettingsScreenTest&)> act;
        QString key;
        QString stored;
        QString rowTitle;
        QString subtitle;
        std::function<bool(const AppSettings&)> reloadedCheck;
    };
    // The cases build on one another without a reset. The first one turns biometric unlock on, and
    // the checks after the loop rely on it still being on.
    const Case cases[] = {
        {"biometric switch by Space",
         [](SettingsScreenTest& t) {
             ToggleSwitch* toggle = t.row(QStringLiteral("生物识别解锁"))->toggle();
             toggle->setFocus();
             QTest::keyClick(toggle, Qt::Key_Space);
         },
         "biometric_enabled", "true", "生物识别解锁", "已启用",
         [](const AppSettings& s) { return s.biometricEnabled; }},
        {"auto update switch by click",
         [](SettingsScreenTest& t) {
             QTest::mouseClick(t.row(QStringLiteral("自动更新"))->toggle(), Qt::LeftButton);
         },
         "auto_update_enabled", "true", "自动更新", "每24小时自动检查",
         [](const AppSettings& s) { return s.autoUpdateEnabled; }},
        {"auto-lock dialog, 5 minutes by Enter",
         [](SettingsScreenTest& t) {
             SettingsRow* r = t.row(QStringLiteral("自动锁定"));
             r->setFocus();
             QTest::keyClick(r, Qt::Key_Return);
             auto* dialog = waitForDialog<TimeoutChoiceDialog>();
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->windowTitle(), QStringLiteral("自动锁定时间"));
             QStringList labels;
             for (QRadioButton* b : TimeoutChoicePage{dialog}.choiceButtons()) {
                 // The star marks the checked button, so one comparison covers the labels, their
                 // order and the preselected value. With default settings that is 1 minute.
                 labels << b->text() + (b->isChecked() ? "*" : "");
             }
             EXPECT_EQ(labels, (QStringList{"30 秒", "1 分钟*", "5 分钟", "15 分钟"}));
             // This dialog offers no close button, unlike the verification dialog in the next
             // case; the dismissal test therefore leaves it with Escape.
             EXPECT_EQ(TimeoutChoicePage{dialog}.closeButton(), nullptr);
             // Index 2 is "5 分钟", stored as plain seconds: 5 × 60 gives "300".
             QTest::keyClick(TimeoutChoicePage{dialog}.choiceButtons()[2], Qt::Key_Return);
         },
         "auto_lock_timeout", "300", "自动锁定", "5 分钟 - 不操作时自动锁定",
         [](const AppSettings& s) { return s.autoLockTimeout == 300s; }},
        {"verification dialog, 10 seconds by click",
         [](SettingsScreenTest& t) {
             QTest::mouseClick(t.row(QStringLiteral("密码验证超时")), Qt::LeftButton);
             auto* dialog = waitForDialog<TimeoutChoiceDialog>();
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->windowTitle(), QStringLiteral("密码验证超时"));
             ASSERT_NE(TimeoutChoicePage{dialog}.closeButton(), nullptr);
             QStringList labels;
             for (QRadioButton* b : TimeoutChoicePage{dialog}.choiceButtons()) {
                 labels << b->text() + (b->isChecked() ? "*" : "");
             }
             EXPECT_EQ(labels, (QStringList{"10 秒", "30 秒*", "1 分钟", "5 分钟", "15 分钟"}));
             // Index 0 is "10 秒", the choice that the auto-lock dialog does not have.
             QTest::mouseClick(TimeoutChoicePage{dialog}.choiceButtons()[0], Qt::LeftButton);
         },
         "password_verification_timeout", "10", "密码验证超时", "10 秒 - 敏感操作需验证",
         [](const AppSettings& s) { return s.passwordVerificationTimeout == 10s; }},
        {"theme colour, green swatch by Space",
         [](SettingsScreenTest& t) {
             QTest::mouseClick(t.row(QStringLiteral("主题颜色")), Qt::LeftButton);
             auto* dialog = waitForDialog<ThemeColorDialog>();
             ASSERT_NE(dialog, nullptr);
             ASSERT_EQ(ThemeColorPage{dialog}.swatches().size(), 8);
             // Counts the marks as well as checking the first swatch, so a second checked swatch
             // would be noticed.
             int marked = 0;
             for (ColorSwatch* s : ThemeColorPage{dialog}.swatches()) {
                 marked += s->isChecked() ? 1 : 0;
             }
             EXPECT_EQ(marked, 1);
             EXPECT_TRUE(ThemeColorPage{dialog}.swatches()[0]->isChecked());
             EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("qmColorCode"))->text(),
                       QStringLiteral("#2196F3"));
             ThemeColorPage{dialog}.swatches()[1]->setFocus();
             // The second swatch is 0xFF4CAF50. The store keeps it as a decimal number,
             // 4283215696, with the leading FF byte included.
             QTest::keyClick(ThemeColorPage{dialog}.swatches()[1], Qt::Key_Space);
             EXPECT_TRUE(QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 3000));
         },
         "theme_color", "4283215696", "主题颜色", "自定义应用主题颜色",
         [](const AppSettings& s) { return s.themeColor == 0xFF4CAF50u; }},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act(*this);
        // Stops the test if the value does not arrive, because the subtitle and the reload are
        // only meaningful once the write is done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->values().value(c.key) == c.stored; }, 3000))
            << store->values().value(c.key).toStdString();
        EXPECT_TRUE(waitForSubtitle(c.rowTitle, c.subtitle))
            << screen->row(c.rowTitle)->subtitle().toStdString();
        EXPECT_TRUE(c.reloadedCheck(reloaded()));
        EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());
    }
    // The biometric switch is on, so the full-unlock row shows, switched off.
    EXPECT_TRUE(screen->isRowShown(QStringLiteral("指纹完全解锁")));
    EXPECT_FALSE(row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked());
    EXPECT_EQ(row(QStringLiteral("指纹完全解锁"))->subtitle(), QStringLiteral("已禁用 - 指纹后需输入密码"));
}

// A write the credential store refuses: the failure is shown in red, the row
// keeps the stored value, and a dialog stays open with its mark put back.
TEST_F(SettingsScreenTest, ASettingThatCannotBeStoredSaysWhyAndKeepsTheStoredValue) {
    // The action returns the dialog it left open, or null for a switch, so that the loop can
    // inspect the dialog and close it.
    struct Case {
        const char* name;
        QString key;
        std::function<QDialog*(SettingsScreenTest&)> act;  // the dialog still open, if any
        QString rowTitle;
        QString subtitle;
    };
    const Case cases[] = {
        {"biometric switch", "biometric_enabled",
         [](SettingsScreenTest& t) -> QDialog* {
             QTest::mouseClick(t.row(QStringLiteral("生物识别解锁"))->toggle(), Qt::LeftButton);
             return nullptr;
         },
         "生物识别解锁", "已禁用"},
        {"auto update switch", "auto_update_enabled",
         [](SettingsScreenTest& t) -> QDialog* {
             QTest::mouseClick(t.row(QStringLiteral("自动更新"))->toggle(), Qt::LeftButton);
             return nullptr;
         },
         "自动更新", "已禁用"},
        {"auto-lock dialog", "auto_lock_timeout",
         [](SettingsScreenTest& t) -> QDialog* {
             QTest::mouseClick(t.row(QStringLiteral("自动锁定")), Qt::LeftButton);
             auto* dialog = waitForDialog<TimeoutChoiceDialog>();
             // EXPECT is used because ASSERT can only return from a void function and this lambda
             // returns a pointer. The null check after it then guards the click.
             EXPECT_NE(dialog, nullptr);
             if (dialog != nullptr) {
                 QTest::mouseClick(TimeoutChoicePage{dialog}.choiceButtons()[2], Qt::LeftButton);
             }
             return dialog;
         },
         "自动锁定", "1 分钟 - 不操作时自动锁定"},
        {"theme dialog", "theme_color",
         [](SettingsScreenTest& t) -> QDialog* {
             QTest::mouseClick(t.row(QStringLiteral("主题颜色")), Qt::LeftButton);
             auto* dialog = waitForDialog<ThemeColorDialog>();
             EXPECT_NE(dialog, nullptr);
             if (dialog != nullptr) {
                 QTest::mouseClick(ThemeColorPage{dialog}.swatches()[1], Qt::LeftButton);
             }
             return dialog;
         },
         "主题颜色", "自定义应用主题颜色"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected message is the same in every case, so a notice left from the previous case
        // would satisfy the wait below too early.
        NoticeOverlay::history().clear();
        store->failWriteOf(c.key, QStringLiteral("No space left on device"));
        // The guarded pointer turns null if the dialog is deleted meanwhile, so the blocks below
        // are skipped instead of touching a dead object.
        QPointer<QDialog> dialog = c.act(*this);
        ASSERT_TRUE(testing::waitForNotice(QStringLiteral("错误: Exception: No space left on device"),
                                           NoticeKind::failure, 3000));
        // No setting was written before, so a refused write must leave the key absent and not
        // merely at its default.
        EXPECT_FALSE(store->values().contains(c.key));
        EXPECT_EQ(row(c.rowTitle)->subtitle(), c.subtitle);
        if (ToggleSwitch* toggle = row(c.rowTitle)->toggle()) {
            EXPECT_FALSE(toggle->isChecked());
        }
        // The cast yields null for a null pointer or another dialog type, so switch cases pass
        // over both dialog blocks. Here index 2, 5 minutes, was clicked and refused; the mark must
        // be back on index 1, the 1 minute default, and the refused choice must be enabled for
        // another try.
        if (auto* timeout = qobject_cast<TimeoutChoiceDialog*>(dialog.data())) {
            EXPECT_TRUE(timeout->isVisible());
            EXPECT_TRUE(TimeoutChoicePage{timeout}.choiceButtons()[1]->isChecked());
            EXPECT_TRUE(TimeoutChoicePage{timeout}.choiceButtons()[2]->isEnabled());
        }
        if (auto* theme = qobject_cast<ThemeColorDialog*>(dialog.data())) {
            EXPECT_TRUE(theme->isVisible());
            EXPECT_TRUE(ThemeColorPage{theme}.swatches()[0]->isChecked());
            EXPECT_FALSE(ThemeColorPage{theme}.swatches()[1]->isChecked());
        }
        // Closed by hand so the next case starts with no dialog left over from this one.
        if (dialog) {
            dialog->reject();
        }
    }
}

TEST_F(SettingsScreenTest, DismissingTheDialogsChangesNothing) {
    open();
    QTest::mouseClick(row(QStringLiteral("自动锁定")), Qt::LeftButton);
    auto* timeout = waitForDialog<TimeoutChoiceDialog>();
    ASSERT_NE(timeout, nullptr);
    QTest::keyClick(timeout, Qt::Key_Escape);
    QTest::mouseClick(row(QStringLiteral("密码验证超时")), Qt::LeftButton);
    auto* verification = waitForDialog<TimeoutChoiceDialog>();
    ASSERT_NE(verification, nullptr);
    QTest::mouseClick(TimeoutChoicePage{verification}.closeButton(), Qt::LeftButton);
    QTest::mouseClick(row(QStringLiteral("主题颜色")), Qt::LeftButton);
    auto* theme = waitForDialog<ThemeColorDialog>();
    ASSERT_NE(theme, nullptr);
    QTest::keyClick(theme, Qt::Key_Escape);
    // An unwanted write cannot be polled for, so the event loop gets a short time in which a late
    // one could still show up.
    QTest::qWait(50);
    EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());
    // Checks that the key is absent, which also catches a dismissal that writes the default value
    // back.
    EXPECT_FALSE(store->values().contains(QStringLiteral("auto_lock_timeout")));
    EXPECT_FALSE(store->values().contains(QStringLiteral("password_verification_timeout")));
    EXPECT_FALSE(store->values().contains(QStringLiteral("theme_color")));
}

TEST_F(SettingsScreenTest, ThemeDialogMarksNoSwatchForAColourOutsideTheList) {
    // The callback that would store a colour does nothing, since this test only looks at the
    // initial marks and never picks one.
    ThemeColorDialog dialog(0xFF123456u, [](quint32) -> QCoro::Task<> { co_return; });
    for (ColorSwatch* swatch : ThemeColorPage{&dialog}.swatches()) {
        EXPECT_FALSE(swatch->isChecked());
    }
    // The top byte is left out of the code, and leading zeros are kept: 0xFF00BCD4 becomes
    // #00BCD4, not #BCD4.
    EXPECT_EQ(ThemeColorDialog::colorCode(0xFF123456u), QStringLiteral("#123456"));
    EXPECT_EQ(ThemeColorDialog::colorCode(0xFF00BCD4u), QStringLiteral("#00BCD4"));
}

// Starts each test with biometric unlock on and the full-unlock row visible but switched off.
class FullUnlockTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        biometrics->canCheck = biometrics->deviceSupported = true;
        // Turned on through the settings provider before the page opens, because the full-unlock
        // row shows only while biometric unlock is on.
        awaitTask(registry->read(settingsProvider)->updateBiometricEnabled(true));
        open();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test clicks a switch
        // that is not shown.
        ASSERT_TRUE(screen->isRowShown(QStringLiteral("指纹完全解锁")));
    }

    // Clicks the switch whichever way it stands and does not wait, so the caller has to poll for
    // the outcome.
    void flip() { QTest::mouseClick(row(QStringLiteral("指纹完全解锁"))->toggle(), Qt::LeftButton); }
    // Tells only whether a password entry exists. The on/off flag is a separate key,
    // biometric_full_unlock, and the tests check the two independently.
    bool stored() const { return store->values().contains(QStringLiteral("biometric_unlock_password")); }
};

TEST_F(FullUnlockTest, EnablingConfirmsVerifiesStoresAndThenBiometricsUnlock) {
    // The answer to the confirmation is queued before the click, so it is ready when that dialog
    // appears. The password dialog that follows has no queued answer and is driven by hand.
    pressOnNextDialog(QStringLiteral("继续"));
    flip();
    auto* dialog = waitForDialog<MasterPasswordDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("验证主密码"));
    EXPECT_EQ(MasterPasswordPage{dialog}.field()->edit()->placeholderText(),
              QStringLiteral("请输入主密码以继续"));
    // A wrong password keeps the dialog open with its error.
    QTest::keyClicks(MasterPasswordPage{dialog}.field()->edit(), QStringLiteral("wrong password"));
    QTest::keyClick(MasterPasswordPage{dialog}.field()->edit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->errorMessage().isEmpty(); }, 5000));
    EXPECT_TRUE(dialog->isVisible());
    // Without clearing, the right password would be typed after the wrong one and be refused as
    // well.
    MasterPasswordPage{dialog}.field()->edit()->clear();
    QTest::keyClicks(MasterPasswordPage{dialog}.field()->edit(), password);
    QTest::keyClick(MasterPasswordPage{dialog}.field()->edit(), Qt::Key_Return);

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked(); }, 5000));
    EXPECT_TRUE(noticeShown(QStringLiteral("已启用指纹完全解锁"), NoticeKind::success, 4000));
    // Enabling leaves two entries behind: the flag here and the password entry checked next.
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_full_unlock")), QStringLiteral("true"));
    EXPECT_TRUE(stored());
    EXPECT_EQ(row(QStringLiteral("指纹完全解锁"))->subtitle(), QStringLiteral("已启用 - 指纹可直接解锁"));

    // After a restart the scripted fingerprint hands back the master password.
    auth->lock();
    biometrics->canCheck = biometrics->deviceSupported = true;
    // One success is scripted for the single fingerprint request made by the password read below.
    biometrics->outcomes = {ScriptedBiometricAuthenticator::Outcome::success};
    EXPECT_TRUE(reloaded().biometricFullUnlock);
    EXPECT_EQ(awaitTask(auth->getDecryptedMasterPassword()), std::optional<QString>(password));

    // Switching off needs no confirmation and deletes the stored password, biometrics stay on.
    flip();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked(); }, 5000));
    EXPECT_TRUE(noticeShown(QStringLiteral("已禁用指纹完全解锁"), NoticeKind::info, 4000));
    EXPECT_FALSE(stored());
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_full_unlock")), QStringLiteral("false"));
    EXPECT_TRUE(row(QStringLiteral("生物识别解锁"))->toggle()->isChecked());
}

// Enabling asks two questions in a row, and cancelling at either one must leave the flag, the
// password entry and the switch untouched.
TEST_F(FullUnlockTest, CancellingEitherDialogStoresNothing) {
    const struct {
        const char* name;
        bool cancelConfirmation;
    } cases[] = {{"confirmation cancelled", true}, {"password dialog cancelled", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers are used up one dialog at a time, in the order queued. The first case queues
        // only a cancel; the second queues "继续" for the confirmation and then a cancel for the
        // password dialog.
        pressOnNextDialog(c.cancelConfirmation ? QStringLiteral("取消") : QStringLiteral("继续"));
        if (!c.cancelConfirmation) {
            pressOnNextDialog(QStringLiteral("取消"));
        }
        flip();
        // Reaching zero shows that each expected dialog really appeared and was answered. Without
        // this, the checks below would also pass if no dialog had opened at all.
        ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingHooks() == 0; }, 3000));
        QTest::qWait(50);
        EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());
        EXPECT_FALSE(row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked());
        EXPECT_FALSE(stored());
        EXPECT_FALSE(store->values().contains(QStringLiteral("biometric_full_unlock")));
        // Cancelling is silent: neither a failure nor an information notice is shown.
        EXPECT_TRUE(NoticeOverlay::history().isEmpty());
    }
}

TEST_F(FullUnlockTest, AFailedStoreOfThePasswordIsReported) {
    store->failWriteOf(QStringLiteral("biometric_unlock_password"), QStringLiteral("keyring locked"));
    pressOnNextDialog(QStringLiteral("继续"));
    // Must be queued after the answer to the confirmation. The static_cast is unchecked and relies
    // on this hook receiving the second dialog, the one that asks for the password.
    DialogSeam::onNextDialog([](QDialog* d) {
        auto* dialog = static_cast<MasterPasswordDialog*>(d);
        MasterPasswordPage{dialog}.field()->edit()->setText(password);
        MasterPasswordPage{dialog}.confirmButton()->click();
    });
    flip();
    ASSERT_TRUE(QTest::qWaitFor([] { return !NoticeOverlay::history().isEmpty(); }, 5000));
    const auto notice = NoticeOverlay::history().last();
    EXPECT_TRUE(notice.text.startsWith(QStringLiteral("启用失败: "))) << notice.text.toStdString();
    EXPECT_TRUE(notice.text.contains(QStringLiteral("keyring locked"))) << notice.text.toStdString();
    EXPECT_EQ(notice.kind, NoticeKind::failure);
    // The dialogs were answered correctly, yet neither the entry nor the switch may suggest that
    // full unlock is on when its password could not be kept.
    EXPECT_FALSE(stored());
    EXPECT_FALSE(row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked());
}

TEST_F(FullUnlockTest, AFailedSwitchOffIsReportedAndTheSwitchStaysOn) {
    // Sets only the flag, bypassing both dialogs, so no password entry is created by this step.
    awaitTask(registry->read(settingsProvider)->updateBiometricFullUnlock(true));
    ASSERT_TRUE(row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked());
    // Set after the flag was turned on, because the same key is written then and that write has to
    // succeed.
    store->failWriteOf(QStringLiteral("biometric_full_unlock"), QStringLiteral("keyring locked"));
    flip();
    ASSERT_TRUE(
        testing::waitForNotice(QStringLiteral("错误: Exception: keyring locked"), NoticeKind::failure, 5000));
    EXPECT_FALSE(noticeShown(QStringLiteral("已禁用指纹完全解锁"), NoticeKind::info, 4000));
    EXPECT_TRUE(row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked());
    // The stored flag has to agree with the switch, so a reload would still find full unlock on.
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_full_unlock")), QStringLiteral("true"));
}

TEST_F(FullUnlockTest, CannotBeTurnedOnWhereBiometricsAreUnavailable) {
    // Support is withdrawn after SetUp has opened the page, so the row is still there and the
    // refusal has to come at the moment of the click.
    biometrics->canCheck = false;
    flip();
    EXPECT_TRUE(
        noticeShown(QStringLiteral("此设备无法使用生物识别，不能启用指纹完全解锁"), NoticeKind::hint, 4000));
    EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty()) << "nothing is asked";
    EXPECT_FALSE(row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(store->values().contains(QStringLiteral("biometric_full_unlock")));
}

// Switching biometric unlock off takes the stored master password and full
// unlock with it, not only the row that shows them.
TEST_F(FullUnlockTest, TurningBiometricUnlockOffRemovesTheStoredPasswordAndFullUnlock) {
    // The password entry and the flag are put in place directly, giving the state of an enabled
    // full unlock without going through its dialogs.
    awaitTask(auth->storeEncryptedMasterPassword(password));
    awaitTask(registry->read(settingsProvider)->updateBiometricFullUnlock(true));
    ASSERT_TRUE(stored());
    QTest::mouseClick(row(QStringLiteral("生物识别解锁"))->toggle(), Qt::LeftButton);
    // The row disappearing is the only thing waited for. The store is read straight afterwards, so
    // the clean-up has to be complete by the time the row is hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isRowShown(QStringLiteral("指纹完全解锁")); }, 5000));
    EXPECT_FALSE(stored());
    // The two entries end differently: the password key is removed, while the flag stays in the
    // store as "false".
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_full_unlock")), QStringLiteral("false"));
    EXPECT_EQ(store->values().value(QStringLiteral("biometric_enabled")), QStringLiteral("false"));
    EXPECT_FALSE(reloaded().biometricFullUnlock);

    // Turning biometric unlock back on must bring the row back switched off, not revive the
    // earlier full unlock.
    QTest::mouseClick(row(QStringLiteral("生物识别解锁"))->toggle(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isRowShown(QStringLiteral("指纹完全解锁")); }, 5000));
    EXPECT_FALSE(row(QStringLiteral("指纹完全解锁"))->toggle()->isChecked());
}

// Like a screen reader: every control on the page is reachable with Tab, has a
// name, and the switches report their state.
TEST_F(SettingsScreenTest, KeyboardReachesEveryRowAndSwitchWithNamesAndStates) {
    // Makes the full-unlock row visible, since the loop below visits every row and a hidden one
    // could not be reached with Tab. It also gives the page one switch that is on.
    awaitTask(registry->read(settingsProvider)->updateBiometricEnabled(true));
    open();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return SettingsPage{screen.get()}.updateButton()->isVisible(); }, 2000));
    QSet<QWidget*> reached;
    row(QStringLiteral("修改主密码"))->setFocus();
    // Thirty steps is more than the ten rows and the update button need. Extra steps do no harm,
    // because the set ignores widgets met again. Focus is recorded before Tab is pressed, so the
    // starting row counts too.
    for (int i = 0; i < 30; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (SettingsRow* r : screen->findChildren<SettingsRow*>()) {
        // In a row with a switch, the switch is the expected focus stop and carries the row's
        // title as its accessible name; otherwise the row itself is.
        QWidget* target = r->toggle() != nullptr ? static_cast<QWidget*>(r->toggle()) : r;
        EXPECT_TRUE(reached.contains(target)) << r->title().toStdString();
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(target);
        ASSERT_NE(a11y, nullptr);
        EXPECT_EQ(a11y->text(QAccessible::Name), r->title());
        if (r->toggle() != nullptr) {
            EXPECT_TRUE(a11y->state().checkable);
            // The accessible state is a bit field, so it is converted to bool before the
            // comparison.
            EXPECT_EQ(bool(a11y->state().checked), r->toggle()->isChecked()) << r->title().toStdString();
        }
    }
    EXPECT_TRUE(reached.contains(SettingsPage{screen.get()}.updateButton()));
    // The loop only requires the reported state to match the switch, which would hold if both were
    // off. This one is known to be on, so it has to report checked.
    QAccessibleInterface* biometric =
        QAccessible::queryAccessibleInterface(row(QStringLiteral("生物识别解锁"))->toggle());
    EXPECT_TRUE(biometric->state().checked);
}

}  // namespace
}  // namespace qm::test
