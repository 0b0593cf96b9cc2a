/*
 * Drives the change-password dialog as a user would and judges the outcome by what was stored. The
 * fixture sets up a master password, opens the dialog over a plain window and fills its three
 * fields. A change that passes the field checks opens a second dialog asking for the master
 * password, so a test registers its answer with answerProof before it submits. Results are read
 * from field errors, notices and dialog state, and unlocks() asks a second AuthService on the same
 * store which password now holds.
 */
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>

#include "core/storage/VaultReencryptor.h"
#include "support/AwaitTask.h"
#include "support/DialogDriver.h"
#include "support/LogCapture.h"
#include "support/Pages.h"
#include "support/ShellFixture.h"
#include "support/pages/AuthPages.h"
#include "ui/auth/ChangePasswordDialog.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {

using testing::awaitTask;
using testing::ChangePasswordPage;
using testing::MasterPasswordPage;
using testing::waitForDialog;

const QString oldPassword = QStringLiteral("old password 1");
// Five CJK characters and five ASCII ones make ten UTF-16 units, above the minimum of eight, so a
// password outside ASCII goes through the whole change and the later unlock.
const QString newPassword = QStringLiteral("新的主密码-2026");

// A vault without stored secrets: the change has nothing to re-encrypt.
class EmptyVault : public VaultReencryptor {
public:
    // The journal lives in memory. None of these bodies awaits anything, so the vault adds no
    // delay to a change.
    QCoro::Task<> writeJournal(QByteArray text) override {
        journal = std::move(text);
        co_return;
    }
    QCoro::Task<std::optional<QByteArray>> readJournal() override { co_return journal; }
    QCoro::Task<> removeJournal() override {
        journal.reset();
        co_return;
    }
    // Finishing without an exception counts as success here, and neither key is looked at.
    QCoro::Task<> reencryptAll(SecureBytes, SecureBytes) override { co_return; }

private:
    // Without a value there is no journal, which differs from a journal holding an empty text.
    std::optional<QByteArray> journal;
};

class ChangePasswordDialogTest : public ShellFixture {
protected:
    // The order matters: the vault is attached before the first password is set, the parent window
    // is shown before the dialog is built on it, and page wraps the dialog only once it exists.
    void SetUp() override {
        ShellFixture::SetUp();
        auth->setVaultReencryptor(&vault);
        QCoro::waitFor(auth->setupMasterPassword(oldPassword));
        window = std::make_unique<QWidget>();
        window->resize(700, 600);
        window->show();
        dialog = new ChangePasswordDialog(*registry, window.get());
        guard = dialog;
        page = ChangePasswordPage{dialog};
        DialogSeam::present(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }

    // The dialog is a child of window and works on the registry, so it has to go before the base
    // fixture is taken down.
    void TearDown() override {
        window.reset();
        ShellFixture::TearDown();
    }

    void fill(const QString& current, const QString& next, const QString& confirmation) {
        for (auto [field, text] : {std::pair{page.currentField(), current}, std::pair{page.newField(), next},
                                   std::pair{page.confirmField(), confirmation}}) {
            field->edit()->setText(text);  // typed texts include CJK, which QTest cannot key in
        }
    }

    // Answers the master password proof that the change asks for.
    static void answerProof(const QString& typed) {
        // The hook runs after this function has returned, hence the copy of typed. An empty text
        // stands for pressing Cancel, and another text is entered and confirmed.
        DialogSeam::onNextDialog([typed](QDialog* d) {
            auto* proof = qobject_cast<MasterPasswordDialog*>(d);
            ASSERT_NE(proof, nullptr);
            EXPECT_EQ(proof->windowTitle(), QStringLiteral("修改主密码"));
            if (typed.isEmpty()) {
                MasterPasswordPage{proof}.cancelButton()->click();
                return;
            }
            MasterPasswordPage{proof}.field()->edit()->setText(typed);
            MasterPasswordPage{proof}.confirmButton()->click();
        });
    }

    // What an unlock after a restart accepts.
    bool unlocks(const QString& password) {
        // A new service shares the store but none of the state that auth holds in memory, so the
        // answer rests on what was written.
        AuthService fresh(store, biometrics);
        return awaitTask(fresh.verifyMasterPassword(password));
    }

    EmptyVault vault;
    std::unique_ptr<QWidget> window;
    ChangePasswordDialog* dialog = nullptr;
    // Turns null when the dialog is deleted, which lets a test tell a deleted dialog from a hidden
    // one before touching it.
    QPointer<ChangePasswordDialog> guard;
    ChangePasswordPage page{nullptr};
};

TEST_F(ChangePasswordDialogTest, InvalidInputIsRefusedBeforeAnyProof) {
    // An empty expected error means that the field must show none. One click reports all faulty
    // fields together, as the first row shows. The last row leaves the current password empty on
    // purpose: the form is still refused, while eight CJK characters pass the length check.
    const struct {
        const char* name;
        QString current, next, confirmation;
        QString currentError, newError, confirmError;
    } cases[] = {
        {"all empty", "", "", "", "请输入当前密码", "请输入新密码", "请确认新密码"},
        {"seven characters", "x", "1234567", "1234567", "", "密码至少需要 8 个字符", ""},
        {"confirmation differs by one", "x", "12345678", "12345679", "", "", "两次输入的密码不一致"},
        {"eight UTF-16 units of CJK", "", "一二三四五六七八", "一二三四五六七八", "请输入当前密码", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.current, c.next, c.confirmation);
        QTest::mouseClick(page.changeButton(), Qt::LeftButton);
        EXPECT_EQ(page.currentField()->errorText(), c.currentError);
        EXPECT_EQ(page.newField()->errorText(), c.newError);
        EXPECT_EQ(page.confirmField()->errorText(), c.confirmError);
        // A proof dialog could open a little after the click, so the event loop runs briefly
        // before the list of visible dialogs is compared.
        QTest::qWait(20);
        EXPECT_EQ(DialogSeam::visibleDialogs(), QList<QDialog*>{dialog}) << "no proof was asked";
    }
}

TEST_F(ChangePasswordDialogTest, CancelledProofLeavesTheDialogOpenAndThePasswordAlone) {
    fill(oldPassword, newPassword, newPassword);
    answerProof({});
    // Return in the last field submits the form just as the button does.
    QTest::keyClick(page.confirmField()->edit(), Qt::Key_Return);
    // No pending hook left means that the proof dialog did appear and was answered.
    ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingHooks() == 0; }, 3000));
    // Gives the change time to end after the cancel, so that a late close or notice would be
    // caught below.
    QTest::qWait(50);
    ASSERT_TRUE(guard);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(page.isLoading());
    EXPECT_TRUE(NoticeOverlay::history().isEmpty());
    EXPECT_TRUE(unlocks(oldPassword));
}

TEST_F(ChangePasswordDialogTest, WrongCurrentPasswordSaysSoAndKeepsTheOldOne) {
    fill(QStringLiteral("not the password"), newPassword, newPassword);
    // The proof gets the right password while the form holds a wrong one, so the failure comes
    // from the form's own current-password field.
    answerProof(oldPassword);
    QTest::mouseClick(page.changeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return noticeShown(QStringLiteral("当前密码不正确"), NoticeKind::failure, 4000); }, 5000));
    ASSERT_TRUE(guard);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(page.isLoading());
    EXPECT_EQ(page.newField()->text(), newPassword) << "the dialog keeps its texts";
    EXPECT_TRUE(unlocks(oldPassword));
    EXPECT_FALSE(unlocks(newPassword));
}

TEST_F(ChangePasswordDialogTest, SuccessClosesClearsLogsNothingAndOnlyTheNewPasswordUnlocks) {
    testing::LogCapture capture;
    fill(oldPassword, newPassword, newPassword);
    // Fetched while the dialog surely exists. They are used further down only if guard shows that
    // it still does.
    QLineEdit* edits[] = {page.currentField()->edit(), page.newField()->edit(), page.confirmField()->edit()};
    answerProof(oldPassword);
    QTest::mouseClick(page.changeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return noticeShown(QStringLiteral("密码已成功修改"), NoticeKind::success, 4000); }, 8000));
    // The dialog may be deleted or merely hidden after success, and both count as closed.
    EXPECT_TRUE(!guard || !guard->isVisible());
    if (guard) {
        for (QLineEdit* edit : edits) {
            EXPECT_TRUE(edit->text().isEmpty());
            // An undo step could bring a cleared password back into the field.
            EXPECT_FALSE(edit->isUndoAvailable());
        }
    }
    for (const LogEntry& entry : LogService::instance().logs()) {
        EXPECT_FALSE(entry.message().contains(newPassword)) << entry.message().toStdString();
        EXPECT_FALSE(entry.message().contains(oldPassword)) << entry.message().toStdString();
    }
    // Both directions are needed: the new password must be accepted and the old one must have
    // stopped working.
    EXPECT_TRUE(unlocks(newPassword));
    EXPECT_FALSE(unlocks(oldPassword));
}

TEST_F(ChangePasswordDialogTest, EscapeClosesAndClearsTheTexts) {
    fill(oldPassword, newPassword, newPassword);
    QLineEdit* edit = page.newField()->edit();
    QTest::keyClick(edit, Qt::Key_Escape);
    // Nothing is awaited after the key, so closing and clearing must both happen while Escape is
    // being handled.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(unlocks(oldPassword));
}

TEST_F(ChangePasswordDialogTest, FieldsAreNamedByTheirLabelsAndHideTheirText) {
    const struct {
        LabeledField* field;
        const char* label;
    } cases[] = {
        {page.currentField(), "当前密码"}, {page.newField(), "新密码"}, {page.confirmField(), "确认新密码"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(c.field->isObscured());
        // Assistive tools read this name, so each input has to carry the text of its visible
        // label.
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(c.field->edit());
        EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromUtf8(c.label));
    }
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("修改主密码"));
    EXPECT_EQ(page.cancelButton()->text(), QStringLiteral("取消"));
    EXPECT_EQ(page.changeButton()->text(), QStringLiteral("修改"));
}

}  // namespace
}  // namespace qm::test
