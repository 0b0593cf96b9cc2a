/*
 * Drives the password form inside the real PasswordsScreen, from typing and choosing a type to
 * what ends up encrypted in storage. The tests open the form with the add button or with
 * openForEdit(), press save, wait for the notice and then read the storage back. Stored secrets
 * are ciphertext, so they are compared after decryption with the master key of the unlocked vault.
 * Notices collect in a shared history, which has to be emptied before a test waits for the same
 * text a second time.
 */
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "core/security/PasswordGenerator.h"
#include "tests/ui/passwords/PasswordsTestSupport.h"
#include "ui/passwords/PasswordForm.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {

using PasswordFormTest = PasswordsPageFixture;

// Reads the entries from storage again at each call, so the result shows what was written and not
// what the screen holds. An unknown id marks the test as failed and returns an empty entry, and
// the caller runs on with that.
PasswordEntry stored(StorageService& storage, const QString& id) {
    for (const PasswordEntry& e : testing::awaitTask(storage.getPasswordEntries())) {
        if (e.id == id) {
            return e;
        }
    }
    ADD_FAILURE() << "no entry " << id.toStdString();
    return {};
}

void chooseType(PasswordForm* form, PasswordEntryType type) {
    // Relies on the rows of the type box standing in the order of the enum values. A type inserted
    // in only one of the two places would select the wrong row.
    form->typeBox()->setCurrentIndex(static_cast<int>(type));
}

// Opens the add form through the toolbar.
PasswordForm* openAdd(PasswordsScreen* screen) {
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    return screen->form();
}

TEST_F(PasswordFormTest, AddressRuleFollowsTheTypeAndOtherFieldsAlwaysAsk) {
    open();
    PasswordForm* form = openAdd(screen);
    ASSERT_NE(form, nullptr);
    // The messages expected after pressing save on an empty form. An empty string means that the
    // field must show no error, as with the address of an application.
    struct Case {
        PasswordEntryType type;
        QString addressError;
        QString usernameError;
        QString secretError;
    } cases[] = {
        {PasswordEntryType::website, QStringLiteral("请输入网站"), QStringLiteral("请输入用户名 / 邮箱"),
         QStringLiteral("请输入密码")},
        {PasswordEntryType::application, QString(), QStringLiteral("请输入用户名"),
         QStringLiteral("请输入密码")},
        {PasswordEntryType::server, QStringLiteral("请输入服务器地址"), QStringLiteral("请输入用户名"),
         QStringLiteral("请输入密码")},
        {PasswordEntryType::database, QStringLiteral("请输入数据库地址"), QStringLiteral("请输入数据库名"),
         QStringLiteral("请输入密码")},
        {PasswordEntryType::ssh, QString(), QStringLiteral("请输入SSH用户名"),
         QStringLiteral("请输入SSH密钥")},
        {PasswordEntryType::wifi, QString(), QStringLiteral("请输入WiFi名称"),
         QStringLiteral("请输入WiFi密码")},
        {PasswordEntryType::bankCard, QString(), QStringLiteral("请输入卡号"),
         QStringLiteral("请输入CVV/CVC")},
    };
    // One form goes through all types, so an error left over from the type before would show up.
    // After website, for example, the address error has to vanish for application.
    for (const Case& c : cases) {
        chooseType(form, c.type);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        const QString type = passwordEntryType::name(c.type);
        EXPECT_EQ(form->titleField()->errorText(), QStringLiteral("请输入标题")) << type.toStdString();
        EXPECT_EQ(form->addressField()->errorText(), c.addressError) << type.toStdString();
        EXPECT_EQ(form->usernameField()->errorText(), c.usernameError) << type.toStdString();
        EXPECT_EQ(form->secretField()->errorText(), c.secretError) << type.toStdString();
    }
    // None of the seven refused saves may have left an entry behind.
    EXPECT_TRUE(testing::awaitTask(storage->getPasswordEntries()).empty());
}

TEST_F(PasswordFormTest, TextsStayWhenTheTypeChangesAndSpacesCountAsContent) {
    open();
    PasswordForm* form = openAdd(screen);
    // Three spaces are enough for the title check and are stored as typed, without trimming.
    QTest::keyClicks(form->titleField()->edit(), QStringLiteral("   "));
    QTest::keyClicks(form->usernameField()->edit(), QStringLiteral("root"));
    QTest::keyClicks(form->secretField()->edit(), QStringLiteral("hunter2"));
    // The type is changed twice with text already in the fields. The user name is checked after
    // the first change and the secret after the second.
    chooseType(form, PasswordEntryType::server);
    EXPECT_EQ(form->usernameField()->edit()->text(), QStringLiteral("root"));
    chooseType(form, PasswordEntryType::ssh);  // its host address may stay empty
    EXPECT_EQ(form->secretText(), QStringLiteral("hunter2"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(noticeShown(QStringLiteral("密码已保存")));
    const auto entries = testing::awaitTask(storage->getPasswordEntries());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].title, QStringLiteral("   "));
    EXPECT_EQ(entries[0].website, QString());
    EXPECT_EQ(entries[0].type, PasswordEntryType::ssh);
    // No group was chosen, which is stored as the id "default". Notes that were never touched are
    // stored as no value, not as an empty string.
    EXPECT_EQ(entries[0].groupId, QStringLiteral("default"));
    EXPECT_FALSE(entries[0].notes.has_value());
    EXPECT_EQ(EncryptionService::decrypt(entries[0].encryptedPassword, *auth->masterKey()),
              QStringLiteral("hunter2"));
    EXPECT_FALSE(screen->pageState().isPanelOpen());
}

// The passphrase button fills the field with words of the EFF list and says
// how strong that is; the password button clears the note again.
TEST_F(PasswordFormTest, PassphraseButtonFillsWordsAndShowsTheirStrength) {
    open();
    PasswordForm* form = openAdd(screen);
    form->generatePassphraseAction()->trigger();
    const QStringList words = form->secretField()->text().split(QLatin1Char('-'));
    // Checked before the loop, so that a field without separators fails here by its count.
    ASSERT_EQ(words.size(), PasswordForm::passphraseWords);
    for (const QString& word : words) {
        EXPECT_TRUE(PassphraseGenerator::words().contains(word)) << word.toStdString();
    }
    // The EFF long list has 7776 words, so one word adds about 12.92 bits and six add about 77.5.
    EXPECT_EQ(form->secretField()->helperText(), QStringLiteral("口令：6 个单词，约 77.5 位"));
    EXPECT_EQ(form->generatePassphraseAction()->toolTip(), QStringLiteral("生成口令"));
    // Replaces the passphrase with a password of the generator's length. The note about six words
    // would then be wrong, so it has to go.
    form->generateAction()->trigger();
    EXPECT_EQ(form->secretField()->text().size(), PasswordGenerator::length);
    EXPECT_TRUE(form->secretField()->helperText().isEmpty());
}

// A screen reader hears what the screen shows: bullets for a hidden
// password, the text once the eye shows it, the certificate's lines (never
// hidden) as they stand.
TEST_F(PasswordFormTest, SecretFieldsReadAsShown) {
    open();
    PasswordForm* form = openAdd(screen);
    // Twelve bullets, one for each character of "typed-secret".
    const QString bullets(12, QChar(0x2022));
    const QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----");
    QTest::keyClicks(form->secretField()->edit(), QStringLiteral("typed-secret"));
    // The show function brings the form into the state to be checked and returns the widget to
    // ask. The rest is what a screen reader should get from it.
    struct Case {
        const char* name;
        std::function<QWidget*()> show;
        QString value;
        bool passwordRole;
    };
    // The order matters, because the cases share one form: the second and third each flip the
    // state left by the one before, and the last changes the type for good.
    const std::vector<Case> cases = {
        {"hidden password", [&]() -> QWidget* { return form->secretField()->edit(); }, bullets, true},
        {"password shown by the eye",
         [&]() -> QWidget* {
             form->secretField()->toggleObscured();
             return form->secretField()->edit();
         },
         QStringLiteral("typed-secret"), false},
        {"hidden again",
         [&]() -> QWidget* {
             form->secretField()->toggleObscured();
             return form->secretField()->edit();
         },
         bullets, true},
        {"certificate",
         [&]() -> QWidget* {
             chooseType(form, PasswordEntryType::certificate);
             form->certificateEdit()->setPlainText(pem);
             return form->certificateEdit();
         },
         pem, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Calling show() changes the form first; the interface is then asked for its present
        // value, with nothing kept from the earlier case.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(c.show());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(QAccessible::Value), c.value);
        EXPECT_EQ(field->state().passwordEdit, c.passwordRole);
        EXPECT_FALSE(field->text(QAccessible::Name).isEmpty());
        // The name has to say which field this is. If it repeated the value, a reader would speak
        // the content as the label.
        EXPECT_NE(field->text(QAccessible::Name), c.value);
    }
}

// The save button stays in sight below the scrolling fields from the
// smallest window up, and the type list opens with every type, "其他" too.
TEST_F(PasswordFormTest, SaveButtonAndEveryTypeStayInSight) {
    open();
    PasswordForm* form = openAdd(screen);
    // Pages of the smallest window, of 800x600 and of the default 1200x800.
    for (const QSize page : {QSize(648, 520), QSize(728, 600), QSize(1128, 800)}) {
        SCOPED_TRACE(page.width());
        window->resize(page);
        // Measuring has to wait until the panel has its full width and the window its new size, or
        // the button's position would belong to a layout still in motion.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return screen->panel()->width() == PasswordsScreen::panelWidth && window->size() == page; },
            2000));
        QCoreApplication::processEvents();
        BusyButton* save = form->saveButton();
        // The button's position is mapped from its own coordinates to those of the window, so the
        // two rectangles can be compared.
        const QRect shown(save->mapTo(window.get(), QPoint(0, 0)), save->size());
        EXPECT_TRUE(window->rect().contains(shown)) << shown.y() << "+" << shown.height();
        // Being inside the window is not enough, since a parent or a widget on top could still cut
        // the button off. Its visible region must span its whole rectangle.
        EXPECT_EQ(save->visibleRegion().boundingRect(), save->rect());
    }

    form->typeBox()->showPopup();
    QAbstractItemView* list = form->typeBox()->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    const int last = form->typeBox()->count() - 1;
    EXPECT_EQ(form->typeBox()->itemText(last), QStringLiteral("其他"));
    // Row rectangles are in viewport coordinates. A row scrolled out above has a negative top, and
    // one below the edge has a bottom beyond the viewport height, so passing for all rows means
    // that the list needs no scrolling.
    for (int row = 0; row <= last; ++row) {
        const QRect item = list->visualRect(list->model()->index(row, 0));
        EXPECT_TRUE(item.top() >= 0 && item.bottom() < list->viewport()->height())
            << form->typeBox()->itemText(row).toStdString();
    }
    form->typeBox()->hidePopup();
}

TEST_F(PasswordFormTest, CertificateIsClearMultiLineWithoutGeneratorAndOthersGenerate) {
    open();
    PasswordForm* form = openAdd(screen);
    EXPECT_TRUE(form->secretField()->isObscured());
    // Filled while the one-line field is in use, so that there is a text to carry over when the
    // type changes.
    form->generateAction()->trigger();
    const QString generated = form->secretField()->text();
    EXPECT_EQ(generated.size(), PasswordGenerator::length);

    chooseType(form, PasswordEntryType::certificate);
    EXPECT_FALSE(form->secretField()->isVisible());
    EXPECT_TRUE(form->certificateEdit()->isVisible());
    EXPECT_EQ(form->certificateEdit()->toPlainText(), generated);  // the typed text stays
    // The field must have room for at least eight lines of its own font.
    EXPECT_GE(form->certificateEdit()->height(), form->certificateEdit()->fontMetrics().lineSpacing() * 8);

    const QString pem = QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----");
    // The line breaks are the point here: they must come back unchanged after encryption and
    // decryption.
    form->certificateEdit()->setPlainText(pem);
    QTest::keyClicks(form->titleField()->edit(), QStringLiteral("CA"));
    QTest::keyClicks(form->usernameField()->edit(), QStringLiteral("root-ca"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(noticeShown(QStringLiteral("密码已保存")));
    const auto entries = testing::awaitTask(storage->getPasswordEntries());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(EncryptionService::decrypt(entries[0].encryptedPassword, *auth->masterKey()), pem);

    // Its edit form shows the decrypted lines in clear.
    QCoro::waitFor(screen->openForEdit(entries[0]));
    ASSERT_NE(screen->form(), nullptr);
    EXPECT_EQ(screen->form()->certificateEdit()->toPlainText(), pem);
    // isVisibleTo() asks whether the field would show inside the form. Unlike isVisible(), it does
    // not depend on the form itself being on screen yet.
    EXPECT_TRUE(screen->form()->certificateEdit()->isVisibleTo(screen->form()));
    EXPECT_FALSE(screen->form()->secretField()->isVisibleTo(screen->form()));
}

TEST_F(PasswordFormTest, EditWithoutChangesReencryptsAndKeepsCreation) {
    PasswordEntry original = entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo"));
    // Moved back an hour, so the save must give a clearly later update time, and a creation time
    // reset to now would be noticed.
    original.createdAt.dateTime = original.createdAt.dateTime.addSecs(-3600);
    original.updatedAt = original.createdAt;
    original.notes = QStringLiteral("old note");
    save(original);
    open();
    QCoro::waitFor(screen->openForEdit(screen->model()->entryAt(0)));
    PasswordForm* form = screen->form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->secretField()->text(), QStringLiteral("secret-a"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(noticeShown(QStringLiteral("密码已更新")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->pageState().isPanelOpen(); }));
    const PasswordEntry after = stored(*storage, QStringLiteral("a"));
    // The secret was not edited, yet the ciphertext has to change: saving encrypts again instead
    // of copying the old data. The decryption below shows that the text inside is still the same.
    EXPECT_NE(after.encryptedPassword.ciphertext, original.encryptedPassword.ciphertext);
    EXPECT_EQ(EncryptionService::decrypt(after.encryptedPassword, *auth->masterKey()),
              QStringLiteral("secret-a"));
    EXPECT_EQ(after.createdAt.microsSinceEpoch(), original.createdAt.microsSinceEpoch());
    EXPECT_GT(after.updatedAt.microsSinceEpoch(), original.updatedAt.microsSinceEpoch());
    EXPECT_EQ(after.notes, original.notes);
}

TEST_F(PasswordFormTest, GroupChoiceNoneMovesToDefaultAndADeletedGroupIsKeptUntilChosen) {
    // Only g1 is stored as a group. The entry b below names "gone", an id without a group, as
    // after a deletion.
    storeGroup(QStringLiteral("g1"), QStringLiteral("工作"));
    PasswordEntry inGroup =
        entry(QStringLiteral("a"), QStringLiteral("Mail"), QStringLiteral("me"), QStringLiteral("g1"));
    inGroup.notes = QStringLiteral("remove me");
    save(inGroup);
    save(entry(QStringLiteral("b"), QStringLiteral("Old"), QStringLiteral("me"), QStringLiteral("gone")));
    open();

    // Its group is gone: the field shows "无分组", saving keeps the old id.
    QCoro::waitFor(screen->openForEdit(stored(*storage, QStringLiteral("b"))));
    EXPECT_EQ(screen->form()->groupBox()->currentText(), QStringLiteral("无分组"));
    QTest::mouseClick(screen->form()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(noticeShown(QStringLiteral("密码已更新")));
    EXPECT_EQ(stored(*storage, QStringLiteral("b")).groupId, QStringLiteral("gone"));

    // "无分组" chosen for an entry in a group moves it to "default"; emptied notes go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->pageState().isPanelOpen(); }));
    // Both saves give the same notice. Without this, the one from entry b would satisfy the wait
    // after saving entry a.
    NoticeOverlay::history().clear();
    QCoro::waitFor(screen->openForEdit(stored(*storage, QStringLiteral("a"))));
    PasswordForm* form = screen->form();
    EXPECT_EQ(form->groupBox()->currentText(), QStringLiteral("工作"));
    form->groupBox()->setCurrentIndex(0);
    // A combo box sends activated() only when a user picks a row, not when code sets the index.
    // Sending it by hand makes this count as a choice, which is what separates it from the
    // untouched group of entry b.
    emit form->groupBox()->activated(0);
    form->notesEdit()->clear();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(noticeShown(QStringLiteral("密码已更新")));
    const PasswordEntry after = stored(*storage, QStringLiteral("a"));
    EXPECT_EQ(after.groupId, QStringLiteral("default"));
    EXPECT_FALSE(after.notes.has_value());
}

TEST_F(PasswordFormTest, LockedVaultKeepsTheTextsAndSaysSo) {
    open();
    PasswordForm* form = openAdd(screen);
    QTest::keyClicks(form->titleField()->edit(), QStringLiteral("T"));
    QTest::keyClicks(form->addressField()->edit(), QStringLiteral("https://t.example"));
    QTest::keyClicks(form->usernameField()->edit(), QStringLiteral("u"));
    QTest::keyClicks(form->secretField()->edit(), QStringLiteral("p"));
    // The vault is locked only after the form is filled in, so the fields are complete and the
    // save fails for want of the key, not because of a missing text.
    auth->lock();
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(noticeShown(QStringLiteral("错误: Exception: 密码库已锁定")));
    EXPECT_EQ(form->titleField()->text(), QStringLiteral("T"));
    // The busy state must end on the failing path too, or the button could not be used for another
    // try.
    EXPECT_FALSE(form->saveButton()->isBusy());
    EXPECT_TRUE(testing::awaitTask(storage->getPasswordEntries()).empty());
}

// A full disk: neither form reports success or closes; everything typed stays
// for another try, and the list still shows what is stored.
TEST_F(PasswordFormTest, AFailedSaveKeepsTheFormWithEverythingTyped) {
    // Stored while writes still work. It is the entry edited later and the one row that the list
    // must keep showing.
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    const QString failure = QStringLiteral("错误: Exception: No space left on device");

    PasswordForm* add = openAdd(screen);
    QTest::keyClicks(add->titleField()->edit(), QStringLiteral("Bank"));
    QTest::keyClicks(add->addressField()->edit(), QStringLiteral("https://bank.example"));
    QTest::keyClicks(add->usernameField()->edit(), QStringLiteral("me"));
    QTest::keyClicks(add->secretField()->edit(), QStringLiteral("typed secret"));
    // Writes start to fail only now, with the form open and filled, so the failure hits the save
    // itself.
    files->failWrites();
    QTest::mouseClick(add->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForNotice(failure, NoticeKind::failure));
    EXPECT_FALSE(noticeShown(QStringLiteral("密码已保存"), 0));
    // The same pointer as before: the form was neither closed nor replaced by a new one with the
    // texts copied over.
    ASSERT_EQ(screen->form(), add);
    EXPECT_EQ(screen->pageState().panel(), PasswordsPageState::Panel::add);
    EXPECT_EQ(add->titleField()->text(), QStringLiteral("Bank"));
    EXPECT_EQ(add->secretText(), QStringLiteral("typed secret"));
    EXPECT_FALSE(add->saveButton()->isBusy());
    EXPECT_EQ(screen->model()->rowCount(), 1);

    // The edit part starts with a working disk again. Opening the entry takes the panel from the
    // add form over to the edit form.
    files->allowWrites();
    QCoro::waitFor(screen->openForEdit(screen->model()->entryAt(0)));
    PasswordForm* edit = screen->form();
    ASSERT_NE(edit, nullptr);
    edit->titleField()->edit()->clear();
    QTest::keyClicks(edit->titleField()->edit(), QStringLiteral("GitHub work"));
    // The second failure has the same text as the first, so the old notice has to go before
    // waiting for it.
    NoticeOverlay::history().clear();
    files->failWrites();
    QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForNotice(failure, NoticeKind::failure));
    EXPECT_FALSE(noticeShown(QStringLiteral("密码已更新"), 0));
    EXPECT_EQ(screen->pageState().panel(), PasswordsPageState::Panel::edit);
    EXPECT_EQ(edit->titleField()->text(), QStringLiteral("GitHub work"));
    // Storage and list are checked apart: the new title may live in the form only, with neither
    // the stored entry nor the row on screen changed early.
    EXPECT_EQ(stored(*storage, QStringLiteral("a")).title, QStringLiteral("GitHub"));
    EXPECT_EQ(screen->model()->entryAt(0).title, QStringLiteral("GitHub"));
}

// Enter saves from wherever the keyboard is in the form, except in the notes
// (a new line there) and on "取消" (which it presses).
TEST_F(PasswordFormTest, EnterSavesFromEveryOneLineControlAndTheSaveButton) {
    open();
    // Widgets get the keyboard focus only in the active window, and the controls below are focused
    // one after another.
    window->activateWindow();
    // Names a control and tells how to find it. The function takes the form as an argument because
    // each case opens a new one.
    struct Case {
        const char* name;
        std::function<QWidget*(PasswordForm*)> focus;
    };
    const Case cases[] = {
        {"title", [](PasswordForm* f) { return f->titleField()->edit(); }},
        {"address", [](PasswordForm* f) { return f->addressField()->edit(); }},
        {"user name", [](PasswordForm* f) { return f->usernameField()->edit(); }},
        {"password", [](PasswordForm* f) { return f->secretField()->edit(); }},
        {"type list", [](PasswordForm* f) { return f->typeBox(); }},
        {"group list", [](PasswordForm* f) { return f->groupBox(); }},
        {"sync switch", [](PasswordForm* f) { return f->syncSwitch(); }},
        {"save button", [](PasswordForm* f) { return f->saveButton(); }},
    };
    // Counts the saves so far. Within this test the name hides the stored() helper above.
    std::size_t stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasswordForm* form = openAdd(screen);
        ASSERT_NE(form, nullptr);
        // All the one-line texts are set, so that no missing field stops the save and only the
        // Enter key is tested. The title carries the case name.
        form->titleField()->edit()->setText(QString::fromUtf8(c.name));
        form->addressField()->edit()->setText(QStringLiteral("https://example.org"));
        form->usernameField()->edit()->setText(QStringLiteral("me"));
        form->secretField()->edit()->setText(QStringLiteral("pa55word!"));
        QWidget* target = c.focus(form);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        // Storage is read again until it holds exactly one entry more. A key press that saved
        // twice would upset this count, a later one or the final comparison.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testing::awaitTask(storage->getPasswordEntries()).size() == stored + 1; }, 5000));
        ++stored;
        // The panel has to be closed before the next round, which presses the add button for a
        // fresh form.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->pageState().isPanelOpen(); }, 2000));
    }

    PasswordForm* form = openAdd(screen);
    form->notesEdit()->setFocus();
    QTest::keyClick(form->notesEdit(), Qt::Key_Return);
    // The key ends as a line break in the notes, and the panel staying open shows that it did not
    // reach the save as well.
    EXPECT_EQ(form->notesEdit()->toPlainText(), QStringLiteral("\n"));
    EXPECT_TRUE(screen->pageState().isPanelOpen());

    QCoro::waitFor(screen->openForEdit(screen->model()->entryAt(0)));
    PasswordForm* edit = screen->form();
    ASSERT_NE(edit, nullptr);
    // Changes the title first, so that an unwanted save would leave a trace in storage even though
    // the number of entries stayed the same.
    edit->titleField()->edit()->setText(QStringLiteral("not kept"));
    edit->cancelButton()->setFocus();
    QTest::keyClick(edit->cancelButton(), Qt::Key_Return);
    EXPECT_FALSE(screen->pageState().isPanelOpen());
    // A save started by mistake would need a moment to reach storage, so the check waits before
    // reading.
    QTest::qWait(50);
    EXPECT_EQ(testing::awaitTask(storage->getPasswordEntries()).size(), stored);
    // The count alone can't tell a cancelled edit from a saved one, because editing adds no entry.
    // The titles can.
    for (const PasswordEntry& e : testing::awaitTask(storage->getPasswordEntries())) {
        EXPECT_NE(e.title, QStringLiteral("not kept"));
    }
}

}  // namespace
}  // namespace qm::test
