/*
 * Drives the sync settings dialog with real key presses and clicks and compares what it shows with
 * what ends up in the settings. The usual path is store() to seed a configuration, open() to build
 * the dialog from it, type() and a click to change it, and stored() to read the result back.
 * Saving and connection testing finish later on the event loop, so those tests wait for the dialog
 * to close or for a notice before they look. The last test covers the API help dialog, which needs
 * just the window.
 */
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

#include "core/logging/LogService.h"
#include "support/TestSyncServer.h"
#include "support/pages/SyncPages.h"
#include "ui/sync/ApiHelpDialog.h"
#include "ui/sync/SyncSettingsDialog.h"
#include "ui/sync/VaultScreenFixture.h"
#include "ui/widgets/BusyButton.h"

namespace qm::test {
namespace {
using testing::SyncSettingsPage;

// Gives each test a new vault without a sync configuration. The dialogs are children of the
// vault's window, so a test has to let go of them before TearDown destroys the vault; locals in
// the test body do that by themselves.
class SyncSettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Notices and dialog hooks are shared by the whole process. Without this, a notice from an
        // earlier test could satisfy a waitForNotice here, or an old hook could answer a dialog of
        // this test.
        NoticeOverlay::history().clear();
        DialogSeam::clearHooks();
        vault = std::make_unique<TestVault>(QStringLiteral("master password one"));
        vault->window->show();
    }
    void TearDown() override {
        DialogSeam::clearHooks();
        vault.reset();
    }

    void store(const SyncConfig& config) {
        testing::awaitTask(vault->registry->read(settingsProvider)->updateSyncConfig(config));
    }
    std::optional<SyncConfig> stored() const {
        // Reads the settings as they are now, without waiting for them to load. That relies on the
        // TestVault constructor having waited for the load, since settingsOrNull() is dereferenced
        // directly.
        return vault->registry->read(settingsProvider)->settingsOrNull()->syncConfig;
    }
    std::unique_ptr<SyncSettingsDialog> open() {
        // The dialog has two possible owners, the unique_ptr and the parent window. Whoever
        // deletes it first is the one that counts, so the pointer must not outlive the vault.
        auto dialog = std::make_unique<SyncSettingsDialog>(*vault->registry, vault->window.get());
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Types through key events, which make a line edit report an edit by the user; setText() would
    // not. An empty text sends no keys and leaves the field cleared, which the cases with an empty
    // address or header name use.
    static void type(LabeledField* field, const QString& text) {
        field->edit()->clear();
        QTest::keyClicks(field->edit(), text);
    }

    std::unique_ptr<TestVault> vault;
};

TEST_F(SyncSettingsDialogTest, StoredSecretsStayHiddenUntilRevealedAndOnlyTheChosenTypesFieldsShow) {
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = QStringLiteral("https://sync.example.org/api");
    config.authType = SyncAuthType::basic;
    config.username = QStringLiteral("alice");
    config.password = QStringLiteral("hunter2-password");
    config.customHeaders = SyncHeaders{{QStringLiteral("X-Key"), QStringLiteral("header-secret")}};
    config.interval = SyncInterval::hourly;
    store(config);
    // Emptied after the configuration is stored, so the export at the end of the test covers what
    // was logged from opening the dialog on, including revealing the password and switching types.
    LogService::instance().clear();

    auto dialog = open();

    const SyncSettingsPage page{dialog.get()};
    EXPECT_EQ(page.addressField()->text(), config.endpointUrl);
    EXPECT_EQ(dialog->authType(), SyncAuthType::basic);
    EXPECT_EQ(page.intervalBox()->currentText(), QStringLiteral("每小时"));
    EXPECT_EQ(page.usernameField()->text(), QStringLiteral("alice"));
    EXPECT_TRUE(page.passwordField()->isObscured());
    EXPECT_TRUE(page.tokenField()->isHidden());
    EXPECT_FALSE(page.passwordField()->isHidden());

    // No secret is readable anywhere a screen reader or a screenshot looks.
    const QStringList secrets = {QStringLiteral("hunter2-password"), QStringLiteral("header-secret")};
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        // Not every widget has an accessible interface; one without it has nothing for a screen
        // reader to read.
        if (node == nullptr) {
            continue;
        }
        // Joins the texts the accessible node offers with the label's own text, so one search per
        // secret covers them all. The class name in the failure message tells which kind of widget
        // leaked it.
        const QString seen =
            node->text(QAccessible::Name) + node->text(QAccessible::Description) +
            node->text(QAccessible::Value) +
            (qobject_cast<QLabel*>(widget) ? qobject_cast<QLabel*>(widget)->text() : QString());
        for (const QString& secret : secrets) {
            EXPECT_FALSE(seen.contains(secret)) << widget->metaObject()->className();
        }
    }
    page.passwordField()->toggleObscured();
    EXPECT_FALSE(page.passwordField()->isObscured());

    struct Shown {
        SyncAuthType type;
        bool token, user, header;
    };
    // Walks one open dialog through the types, so fields have to disappear again as well as
    // appear. User name and password share one flag because they belong to basic alone.
    for (const Shown& s :
         {Shown{SyncAuthType::bearer, true, false, false}, Shown{SyncAuthType::basic, false, true, false},
          Shown{SyncAuthType::custom, false, false, true}}) {
        dialog->setAuthType(s.type);
        // isHidden() tells whether this field itself was hidden, whatever the state of the widgets
        // around it.
        EXPECT_EQ(!page.tokenField()->isHidden(), s.token);
        EXPECT_EQ(!page.usernameField()->isHidden(), s.user);
        EXPECT_EQ(!page.passwordField()->isHidden(), s.user);
        EXPECT_EQ(!page.headerNameField()->isHidden(), s.header);
        EXPECT_EQ(!page.headerValueField()->isHidden(), s.header);
    }
    // The stored type is basic, yet the header fields were filled from the stored headers too,
    // ready for a switch to custom. The value comes up obscured like the password.
    EXPECT_EQ(page.headerNameField()->text(), QStringLiteral("X-Key"));
    EXPECT_TRUE(page.headerValueField()->isObscured());
    const QString log = LogService::instance().exportToText();
    for (const QString& secret : secrets) {
        EXPECT_FALSE(log.contains(secret));
    }
}

TEST_F(SyncSettingsDialogTest, SaveChecksTheAddressAndStoresOnlyTheChosenTypesCredentials) {
    struct Case {
        const char* name;
        QString address;
        SyncAuthType type;
        QString error;  // empty: saved
    };
    // An error of "*" stands for any text that is not empty, for addresses where the wording does
    // not matter here. The refused cases come first, but the order is free because each case
    // stores its own starting point.
    const QList<Case> cases = {
        {"empty", QString(), SyncAuthType::bearer, QStringLiteral("请输入服务器地址")},
        {"ftp", QStringLiteral("ftp://host/sync"), SyncAuthType::bearer, QStringLiteral("*")},
        {"no scheme", QStringLiteral("host/sync"), SyncAuthType::bearer, QStringLiteral("*")},
        {"custom", QStringLiteral("https://sync.example.org/api"), SyncAuthType::custom, QString()},
        {"basic", QStringLiteral("https://sync.example.org/api"), SyncAuthType::basic, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncConfig previous;
        previous.enabled = true;
        previous.endpointUrl = QStringLiteral("https://old.example.org");
        // The starting configuration carries a header and a sync time, so the checks after a save
        // can tell what was kept from what was dropped.
        previous.customHeaders = SyncHeaders{{QStringLiteral("X-Key"), QStringLiteral("v")}};
        previous.lastSyncedAt = Timestamp::now();
        store(previous);
        auto dialog = open();
        const SyncSettingsPage page{dialog.get()};
        type(page.addressField(), c.address);
        dialog->setAuthType(c.type);
        // Fills the fields of all types, including those the chosen type hides. With custom
        // chosen, the token, user name and password typed here must not reach the stored
        // configuration.
        type(page.tokenField(), QStringLiteral("tok"));
        type(page.usernameField(), QStringLiteral("alice"));
        type(page.passwordField(), QStringLiteral("pw"));
        QTest::mouseClick(page.saveButton(), Qt::LeftButton);
        if (!c.error.isEmpty()) {
            EXPECT_TRUE(dialog->isVisible());
            if (c.error != QStringLiteral("*")) {
                EXPECT_EQ(page.addressField()->errorText(), c.error);
            } else {
                EXPECT_FALSE(page.addressField()->errorText().isEmpty());
            }
            // A refused address leaves the stored configuration exactly as it was, not partly
            // updated.
            EXPECT_EQ(stored(), previous);
            continue;
        }
        // The save runs on the event loop and the dialog closes when it is done, so stored() is
        // not worth reading before this.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
        EXPECT_TRUE(waitForNotice(QStringLiteral("同步设置已保存"), NoticeKind::success));
        const auto saved = stored();
        ASSERT_TRUE(saved.has_value());
        EXPECT_TRUE(saved->enabled);
        EXPECT_EQ(saved->endpointUrl, c.address);
        EXPECT_EQ(saved->authType, c.type);
        if (c.type == SyncAuthType::custom) {
            // Headers set from the command line survive a save that did not touch them.
            EXPECT_EQ(saved->customHeaders, previous.customHeaders);
        } else {
            EXPECT_FALSE(saved->customHeaders.has_value());
        }
        // The old time belonged to old.example.org. After saving a different address there has
        // been no sync with it yet, so the time has to be gone.
        EXPECT_FALSE(saved->lastSyncedAt.has_value());
        // Neither case that gets this far is bearer, so the typed "tok" is dropped in both. The
        // user name stays for basic and goes for custom.
        EXPECT_FALSE(saved->token.has_value());
        EXPECT_EQ(saved->username.has_value(), c.type == SyncAuthType::basic);
    }
}

TEST_F(SyncSettingsDialogTest, CustomHeaderFieldsEditTheFirstHeaderAndKeepTheRest) {
    SyncConfig previous;
    previous.enabled = true;
    previous.endpointUrl = QStringLiteral("https://sync.example.org/api");
    previous.authType = SyncAuthType::custom;
    // Two headers, while the dialog has fields for one. X-Tenant is the one a save could lose
    // without the user seeing it.
    previous.customHeaders = SyncHeaders{{QStringLiteral("X-Key"), QStringLiteral("old-secret")},
                                         {QStringLiteral("X-Tenant"), QStringLiteral("family")}};
    struct Case {
        const char* name;
        QString headerName, headerValue;
        std::optional<SyncHeaders> expected;
    };
    // Changing name and value replaces the first pair, and clearing the name removes it. Both
    // leave X-Tenant, so clearing takes the two headers down to one instead of storing a header
    // with no name.
    const QList<Case> cases = {
        {"changed", QStringLiteral("X-Api-Key"), QStringLiteral("new-secret"),
         SyncHeaders{{QStringLiteral("X-Api-Key"), QStringLiteral("new-secret")},
                     {QStringLiteral("X-Tenant"), QStringLiteral("family")}}},
        {"name cleared", QString(), QString(),
         SyncHeaders{{QStringLiteral("X-Tenant"), QStringLiteral("family")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored again for each case, since the one before has already rewritten the headers.
        store(previous);
        auto dialog = open();
        const SyncSettingsPage page{dialog.get()};
        EXPECT_EQ(page.headerNameField()->text(), QStringLiteral("X-Key"));
        // text() gives the real value even while the field shows it obscured.
        EXPECT_EQ(page.headerValueField()->text(), QStringLiteral("old-secret"));
        type(page.headerNameField(), c.headerName);
        type(page.headerValueField(), c.headerValue);
        QTest::mouseClick(page.saveButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
        ASSERT_TRUE(stored().has_value());
        EXPECT_EQ(stored()->customHeaders, c.expected);
    }
}

// On a small screen, with the plain-http warning shown, the fields scroll and
// the buttons stay whole in sight.
TEST_F(SyncSettingsDialogTest, ButtonsStayInSightWhenTheDialogIsShort) {
    auto dialog = open();
    const SyncSettingsPage page{dialog.get()};
    type(page.addressField(), QStringLiteral("http://sync.example.org/api"));
    dialog->resize(dialog->width(), 420);
    // Lets the event loop run so that the new height reaches the layout before the buttons are
    // measured.
    QTest::qWait(20);
    // The cast gives both entries the same pointer type, which a braced list in a range-for needs.
    for (QPushButton* button : {static_cast<QPushButton*>(page.testButton()), page.saveButton()}) {
        // visibleRegion() is clipped by the widgets around the button. If it equals the whole
        // rectangle, no edge is cut off by the dialog or a scroll area.
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << button->text().toStdString();
    }
    // The authentication list opens with its three choices in sight.
    QComboBox* auth = page.authTypeBox();
    auth->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return auth->view()->isVisible(); }, 2000));
    ASSERT_EQ(auth->count(), 3);
    for (int row = 0; row < auth->count(); ++row) {
        const QRect item = auth->view()->visualRect(auth->model()->index(row, 0));
        // The item's rectangle is in viewport coordinates, and bottom() is the last row of pixels
        // inside it, hence the strict comparison. In a viewport 90 high with three rows of 30, the
        // last item runs from 60 to 89 and fits.
        EXPECT_TRUE(item.top() >= 0 && item.bottom() < auth->view()->viewport()->height())
            << auth->itemText(row).toStdString();
    }
    auth->hidePopup();
}

TEST_F(SyncSettingsDialogTest, PlainHttpWarningAppearsOnlyWhenCredentialsLeaveTheMachineUnencrypted) {
    auto dialog = open();
    const SyncSettingsPage page{dialog.get()};
    struct Case {
        QString address;
        SyncAuthType type;
        QString token;
        bool warned;
    };
    // The first case raises the warning and the second, differing just in the scheme, has to take
    // it away again in the same dialog. The last two are http as well, but loopback addresses do
    // not leave the machine.
    const QList<Case> cases = {
        {QStringLiteral("http://sync.example.org/api"), SyncAuthType::bearer, QStringLiteral("tok"), true},
        {QStringLiteral("https://sync.example.org/api"), SyncAuthType::bearer, QStringLiteral("tok"), false},
        {QStringLiteral("http://127.0.0.1:8080/api"), SyncAuthType::bearer, QStringLiteral("tok"), false},
        {QStringLiteral("http://localhost/api"), SyncAuthType::bearer, QStringLiteral("tok"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        dialog->setAuthType(c.type);
        type(page.tokenField(), c.token);
        type(page.addressField(), c.address);
        // Checked right after typing: the warning follows the fields and does not wait for a save.
        EXPECT_EQ(!page.warningLabel()->isHidden(), c.warned);
        if (c.warned) {
            EXPECT_EQ(page.warningLabel()->text(), QStringLiteral("警告：凭据将以明文 HTTP 发送"));
        }
    }
}

TEST_F(SyncSettingsDialogTest, ConnectionTestUsesTheFieldsOfTheChosenTypeAndSavesNothing) {
    testing::TestSyncServer server;
    // The server accepts a request that carries the user name and password in the form of HTTP
    // Basic, joined by a colon and base64 encoded. A success notice therefore proves that the
    // values in the fields were sent, as nothing has been stored.
    server.requireHeader("Authorization", "Basic " + QByteArray("alice:pw").toBase64());
    auto dialog = open();
    const SyncSettingsPage page{dialog.get()};
    type(page.addressField(), server.url());
    dialog->setAuthType(SyncAuthType::basic);
    type(page.usernameField(), QStringLiteral("alice"));
    type(page.passwordField(), QStringLiteral("pw"));
    QTest::mouseClick(page.testButton(), Qt::LeftButton);
    // The click has to set the busy state itself, before any answer is handled. The disabled
    // button keeps a second test from starting meanwhile.
    EXPECT_TRUE(dialog->isTesting());
    EXPECT_FALSE(page.testButton()->isEnabled());
    ASSERT_TRUE(waitForNotice(QStringLiteral("连接成功！"), NoticeKind::success));
    EXPECT_FALSE(dialog->isTesting());

    // The same dialog again with a password the server refuses. Its notice has another text and
    // kind, so the success from before cannot be taken for it.
    type(page.passwordField(), QStringLiteral("wrong"));
    QTest::mouseClick(page.testButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForNotice(QStringLiteral("连接失败"), NoticeKind::failure));
    // The vault started without a configuration, so any value here would have been written by the
    // connection test.
    EXPECT_FALSE(stored().has_value());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(SyncSettingsDialogTest, EveryControlIsNamedAndReachableByKeyboard) {
    auto dialog = open();
    const SyncSettingsPage page{dialog.get()};
    QList<QWidget*> focusable;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // The & binds tighter than &&, so the focus policy is tested for its tab bit first.
        // Limiting the list to buttons, line edits and combo boxes leaves out scroll areas and
        // other containers that may take focus.
        if (widget->isVisible() && widget->focusPolicy() & Qt::TabFocus &&
            (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
             qobject_cast<QComboBox*>(widget))) {
            focusable.append(widget);
        }
    }
    // Keeps the loops below from passing on an empty or nearly empty list.
    ASSERT_GE(focusable.size(), 7);
    for (QWidget* widget : focusable) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << widget->metaObject()->className();
    }
    // Tab visits every one of them.
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    page.addressField()->edit()->setFocus();
    QSet<QWidget*> visited;
    // Forty presses go round the dialog more than once when it has fewer controls than that. Tab
    // wraps at the end and the set absorbs repeats, so the starting field makes no difference. The
    // null check stops the loop if focus is lost.
    for (int i = 0; i < 40 && QApplication::focusWidget() != nullptr; ++i) {
        visited.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* widget : focusable) {
        EXPECT_TRUE(visited.contains(widget)) << widget->accessibleName().toStdString();
    }
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SyncSettingsDialogTest, ApiHelpShowsBothEndpointsWithSelectableExamples) {
    ApiHelpDialog dialog(vault->window.get());
    dialog.show();
    ASSERT_EQ(dialog.examples().size(), 2);
    EXPECT_TRUE(dialog.examples()[0].startsWith(QStringLiteral("curl -X POST https://")));
    EXPECT_TRUE(dialog.examples()[0].contains(QStringLiteral("\"timestamp\": 1705742400,")));
    EXPECT_TRUE(dialog.examples()[1].contains(QStringLiteral("\"format\": \"quillmere-encrypted\"")));
    // Upper bounds for the size it opens with, so the long examples must wrap or scroll rather
    // than widen the dialog.
    EXPECT_LE(dialog.width(), 700);
    EXPECT_LE(dialog.height(), 600);
    // The labels are found by object name, so the dialog and this loop have to use the same one.
    for (QLabel* label : dialog.findChildren<QLabel*>(QStringLiteral("qmApiExample"))) {
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    }
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace qm::test
