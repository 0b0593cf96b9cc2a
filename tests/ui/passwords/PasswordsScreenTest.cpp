/*
 * Drives the passwords page through clicks, keys and awaited calls, then compares what the user
 * sees with what storage, the providers and the clipboard hold. A typical test seeds data with
 * storeGroup() and save(), calls open(), acts, and reads the result back. Answers to dialogs are
 * queued in DialogSeam before the action that opens the dialog. Notices gather in one shared
 * history, so a test that expects the same text twice clears it in between. Asynchronous work
 * started by a click hands back no task to await, so a notice or a timed wait marks its end before
 * state is read.
 */
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <functional>

#include "crypto/SecureRandom.h"
#include "support/pages/AuthPages.h"
#include "support/pages/PasswordsPages.h"
#include "tests/ui/passwords/PasswordsTestSupport.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/foundation/AppTheme.h"
#include "ui/passwords/AddGroupDialog.h"
#include "ui/passwords/GroupChipsRow.h"
#include "ui/passwords/PasswordCardView.h"
#include "ui/passwords/PasswordForm.h"
#include "ui/passwords/PasswordListModel.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
namespace {

using PasswordsScreenTest = PasswordsPageFixture;
using testing::AddGroupPage;
using testing::MasterPasswordPage;
using testing::noticeActionOf;

// Takes the names from the provider's current state, in list order and with duplicates kept, so a
// caller can use count() to show that a name occurs exactly once.
QStringList groupNames(Registry& registry) {
    QStringList names;
    for (const PasswordGroup& group : registry.read(passwordGroupsProvider)->state().data()) {
        names << group.name;
    }
    return names;
}

// Pixels of an item's text (right of its icon) close to the colour.
int pixelsOfColour(QMenu* menu, QAction* action, const QColor& colour) {
    // The item is cropped on the left by its own height, a square that leaves the icon out. An
    // item 200 wide and 30 high is grabbed from 30 pixels in, leaving a strip of 170 by 30.
    const QRect item = menu->actionGeometry(action);
    const QImage image = menu->grab(item.adjusted(item.height(), 0, 0, 0)).toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The distance is the sum of the three channel differences, so softened glyph edges
            // still count. Against (200, 40, 40), a pixel (210, 60, 55) is 10 + 20 + 15 = 45 away
            // and counts, while white is 485 away and does not.
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                60) {
                ++count;
            }
        }
    }
    return count;
}

// Types the name into the next add-group dialog and presses "添加".
void answerAddGroup(const QString& name) {
    // Has to be called before the action that opens the dialog. The name is captured by value
    // because the hook runs after this function has returned.
    DialogSeam::onNextDialog([name](QDialog* dialog) {
        auto* add = qobject_cast<AddGroupDialog*>(dialog);
        // A failed ASSERT inside the lambda leaves just the lambda: the test body goes on, but the
        // cast result is not dereferenced.
        ASSERT_NE(add, nullptr);
        AddGroupPage{add}.nameField()->setText(name);
        QTest::mouseClick(AddGroupPage{add}.addButton(), Qt::LeftButton);
    });
}

TEST_F(PasswordsScreenTest, PlusButtonShowsWhileFewerThanFiveGroupsAndAddingTheFifthHidesIt) {
    // Four groups are the largest number that still shows the plus button, so one more add crosses
    // the limit of five.
    for (int i = 1; i <= 4; ++i) {
        storeGroup(QStringLiteral("g%1").arg(i), QStringLiteral("组%1").arg(i));
    }
    open();
    ASSERT_NE(screen->groupChips()->addButton(), nullptr);
    // The surrounding spaces check trimming: the notice, the stored name and the lookup below all
    // expect the name without them.
    answerAddGroup(QStringLiteral("  金融账户  "));
    QTest::mouseClick(screen->groupChips()->addButton(), Qt::LeftButton);
    // The notice marks the end of the add that the click started; the provider state below is read
    // after it.
    ASSERT_TRUE(noticeShown(QStringLiteral("已添加分组：金融账户")));
    // Stored trimmed, chosen as the filter, and the plus button is gone.
    EXPECT_TRUE(groupNames(*registry).contains(QStringLiteral("金融账户")));
    const PasswordGroupList& groups = registry->read(passwordGroupsProvider)->state().data();
    const auto added = std::find_if(groups.begin(), groups.end(), [](const PasswordGroup& g) {
        return g.name == QStringLiteral("金融账户");
    });
    EXPECT_EQ(screen->pageState().groupFilter(), added->id);
    // The new group goes to the end: with four groups already there, its order is 4.
    EXPECT_EQ(added->order, 4);
    EXPECT_EQ(screen->groupChips()->addButton(), nullptr);
}

// First shows that only an exact match counts as a duplicate, then fills the list to five and
// tries a sixth. The two groups named Work and work from the first half count towards that limit.
TEST_F(PasswordsScreenTest, GroupNamesAreComparedExactlyAndAFullListRefuses) {
    storeGroup(QStringLiteral("g1"), QStringLiteral("Work"));
    open();
    struct Case {
        QString typed;
        QString notice;
    } cases[] = {
        {QStringLiteral("work"), QStringLiteral("已添加分组：work")},  // differs in case only: a new group
        {QStringLiteral("Work"), QStringLiteral("分组\"Work\"已存在")},
    };
    for (const Case& c : cases) {
        // Without this, a notice left from the previous case could satisfy the check for the
        // current one.
        NoticeOverlay::history().clear();
        answerAddGroup(c.typed);
        // The returned task is not awaited in this loop; the expected notice shows that the add
        // has come to its end.
        screen->addGroup();
        EXPECT_TRUE(noticeShown(c.notice)) << c.typed.toStdString();
    }
    // QStringList::count() is case sensitive by default, so the two spellings are counted apart:
    // the refused second "Work" must not have raised the first count to 2.
    EXPECT_EQ(groupNames(*registry).count(QStringLiteral("Work")), 1);
    EXPECT_EQ(groupNames(*registry).count(QStringLiteral("work")), 1);

    // A sixth group is refused even if the dialog was opened while five existed.
    for (int i = 3; i <= 5; ++i) {
        // Work and work are already there, so i = 3, 4 and 5 bring the list to exactly five.
        answerAddGroup(QStringLiteral("组%1").arg(i));
        // Awaiting the add finishes it before the next answer is queued, so the answers and
        // dialogs stay paired.
        QCoro::waitFor(screen->addGroup());
    }
    ASSERT_EQ(groupNames(*registry).size(), 5);
    NoticeOverlay::history().clear();
    answerAddGroup(QStringLiteral("第六"));
    // Called directly because a full list has no plus button to click. The answer still presses
    // the add button, so the refusal shows up as a notice and not as a second name in the list.
    QCoro::waitFor(screen->addGroup());
    EXPECT_TRUE(noticeShown(QStringLiteral("最多只能创建5个分组")));
    EXPECT_EQ(groupNames(*registry).size(), 5);
}

TEST_F(PasswordsScreenTest, AddGroupDialogCannotBeConfirmedEmptyOrWithSpacesOnly) {
    open();
    // The task is kept and not awaited yet, since it cannot finish while the dialog is open and
    // the checks below need it open.
    auto task = screen->addGroup();
    auto* dialog = waitForDialog<AddGroupDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("新增分组"));
    EXPECT_EQ(AddGroupPage{dialog}.nameField()->placeholderText(),
              QStringLiteral("例如：社交媒体、金融账户等"));
    // Tries an empty name and one of three spaces, each through the button and through Return.
    // Either way the dialog must stay open, so the next round can reuse it.
    for (const QString& typed : {QString(), QStringLiteral("   ")}) {
        AddGroupPage{dialog}.nameField()->setText(typed);
        QTest::mouseClick(AddGroupPage{dialog}.addButton(), Qt::LeftButton);
        QTest::keyClick(AddGroupPage{dialog}.nameField(), Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
    }
    QTest::mouseClick(AddGroupPage{dialog}.cancelButton(), Qt::LeftButton);
    // Cancelling lets the pending task end. A QCoro task cannot be copied, so it is moved into
    // waitFor().
    QCoro::waitFor(std::move(task));
    EXPECT_TRUE(groupNames(*registry).isEmpty());
}

// Deletes the group that is not chosen first, while the filter is on g1, and then g1 itself. In
// the opposite order the filter would already be empty when the other group goes.
TEST_F(PasswordsScreenTest, DeletingTheChosenGroupsChipReturnsToAllAndAnotherKeepsTheFilter) {
    storeGroup(QStringLiteral("g1"), QStringLiteral("社交"));
    storeGroup(QStringLiteral("g2"), QStringLiteral("金融"));
    // The entry belongs to g1, so the last check can tell whether deleting a group takes its
    // entries along.
    save(entry(QStringLiteral("a"), QStringLiteral("微博"), QStringLiteral("me"), QStringLiteral("g1")));
    open();
    QTest::mouseClick(screen->groupChips()->chipFor(QStringLiteral("g1")), Qt::LeftButton);
    ASSERT_EQ(screen->pageState().groupFilter(), QStringLiteral("g1"));

    // Queued before the click, because the click leads straight to the confirmation dialog.
    DialogSeam::answerNext(QDialog::Accepted);
    QTest::mouseClick(screen->groupChips()->deleteMarkFor(QStringLiteral("g2")), Qt::LeftButton);
    ASSERT_TRUE(noticeShown(QStringLiteral("已删除分组")));
    EXPECT_EQ(screen->pageState().groupFilter(), QStringLiteral("g1"));

    // Both deletions give the same notice text. If the history kept the first one, the second wait
    // would pass before g1 was gone.
    NoticeOverlay::history().clear();
    DialogSeam::answerNext(QDialog::Accepted);
    QTest::mouseClick(screen->groupChips()->deleteMarkFor(QStringLiteral("g1")), Qt::LeftButton);
    ASSERT_TRUE(noticeShown(QStringLiteral("已删除分组")));
    EXPECT_TRUE(screen->pageState().groupFilter().isEmpty());
    EXPECT_TRUE(screen->groupChips()->allChip()->isChecked());
    // The entry of the deleted group is still listed under "全部".
    EXPECT_EQ(screen->model()->rowCount(), 1);
}

// Narrows three entries in two steps: the group filter leaves a and b, and the search for "mail"
// then leaves a alone. Selecting all has to follow both filters.
TEST_F(PasswordsScreenTest, SelectAllTakesTheShownCardsOnly) {
    storeGroup(QStringLiteral("g1"), QStringLiteral("工作"));
    save(entry(QStringLiteral("a"), QStringLiteral("Mail"), QStringLiteral("x"), QStringLiteral("g1")));
    save(entry(QStringLiteral("b"), QStringLiteral("Jira"), QStringLiteral("y"), QStringLiteral("g1")));
    // Stored without a group, so it must stay out of both selections below.
    save(entry(QStringLiteral("c"), QStringLiteral("Bank"), QStringLiteral("z")));
    open();
    QTest::mouseClick(screen->groupChips()->chipFor(QStringLiteral("g1")), Qt::LeftButton);
    QTest::keyClicks(screen->searchField(), QStringLiteral("mail"));
    ASSERT_EQ(screen->model()->rowCount(), 1);
    QTest::mouseClick(screen->selectModeButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->selectionBar()->isVisible());
    QTest::mouseClick(screen->selectAllButton(), Qt::LeftButton);
    EXPECT_EQ(screen->pageState().selectedIds(), (QStringList{QStringLiteral("a")}));
    EXPECT_EQ(screen->selectionCount()->text(), QStringLiteral("已选择 1 项"));
    // Without the search every card of the group shows, and all of them are taken.
    screen->searchField()->clear();
    // Pressed while a is still selected: the second press widens the selection from one card to
    // two and does not clear it.
    QTest::mouseClick(screen->selectAllButton(), Qt::LeftButton);
    EXPECT_EQ(screen->pageState().selectedIds(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(screen->selectionCount()->text(), QStringLiteral("已选择 2 项"));

    // The deletion dialog counts the same ids; cancelling keeps everything.
    QString message;
    // The hook writes to message by reference, which holds because it runs during the waitFor()
    // below, while message is still in scope.
    DialogSeam::onNextDialog([&message](QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("确定要删除"))) {
                message = label->text();
            }
        }
        // Rejecting stands for the user's cancel, so the count of stored entries at the end has to
        // remain 3.
        dialog->reject();
    });
    QCoro::waitFor(screen->deleteSelection());
    EXPECT_EQ(message, QStringLiteral("确定要删除选中的 2 个密码吗？"));
    EXPECT_EQ(testing::awaitTask(storage->getPasswordEntries()).size(), 3u);
}

// Two long titles that share their start must not look alike when cut, and
// hovering or a screen reader gets the whole title.
TEST_F(PasswordsScreenTest, CutTitlesStayApartAndReadInFull) {
    // Both titles begin with the same 16 characters and differ in their last four. A plain cut at
    // the end would drop exactly the part that tells them apart.
    const QString shared = QStringLiteral("公司内部系统统一身份认证平台账户");
    const QString work = shared + QStringLiteral("工作邮箱");
    const QString home = shared + QStringLiteral("个人网盘");
    save(entry(QStringLiteral("w"), work, QStringLiteral("same")));
    save(entry(QStringLiteral("h"), home, QStringLiteral("same")));
    open();
    screen->searchField()->setFocus();  // no focus frame on either card
    QCoreApplication::processEvents();
    PasswordCardView* view = screen->cardView();
    const int workRow = rowOf(work);
    const int homeRow = rowOf(home);
    ASSERT_GE(workRow, 0);
    ASSERT_GE(homeRow, 0);

    // Same type, same user name: only the shown titles can differ.
    const QImage workCard = view->viewport()->grab(view->cardRect(workRow)).toImage();
    const QImage homeCard = view->viewport()->grab(view->cardRect(homeRow)).toImage();
    EXPECT_NE(workCard, homeCard);

    // The accessible interface is asked for the names, so the check does not depend on how the
    // titles are painted.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(list, nullptr);
    QStringList heard;
    for (int i = 0; i < list->childCount(); ++i) {
        heard << list->child(i)->text(QAccessible::Name);
    }
    EXPECT_TRUE(heard.contains(work));
    EXPECT_TRUE(heard.contains(home));

    // Hovering the title shows it whole, with the user name.
    const QPoint titleSpot = view->cardRect(workRow).topLeft() + QPoint(80, 24);
    QHelpEvent hover(QEvent::ToolTip, titleSpot, view->viewport()->mapToGlobal(titleSpot));
    QApplication::sendEvent(view->viewport(), &hover);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    // The tooltip text is treated as HTML. Turning it into plain text compares what the user
    // reads, with the line break as \n, and not the markup.
    QTextDocument shown;
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), work + QStringLiteral("\nsame"));
    // The tooltip belongs to the whole application, so leaving it up would let a later isVisible()
    // check pass for the wrong reason.
    QToolTip::hideText();
}

TEST_F(PasswordsScreenTest, DeletingTheSelectionRemovesEachIdAndLeavesSelectionMode) {
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        save(entry(id, QStringLiteral("条目") + id, QStringLiteral("u")));
    }
    open();
    QTest::mouseClick(screen->selectModeButton(), Qt::LeftButton);
    // In selection mode a click picks the card. Rows are looked up by title, so the test does not
    // depend on how the cards are sorted.
    clickCard(rowOf(QStringLiteral("条目a")));
    clickCard(rowOf(QStringLiteral("条目c")));
    EXPECT_EQ(screen->selectionCount()->text(), QStringLiteral("已选择 2 项"));
    EXPECT_TRUE(screen->deleteButton()->isVisible());
    // Screen readers hear which cards are selected.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(screen->cardView());
    ASSERT_NE(list, nullptr);
    QStringList heardSelected;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i)->state().selected) {
            heardSelected << list->child(i)->text(QAccessible::Name);
        }
    }
    // The children come in card order, which this test does not fix, so the names are sorted
    // before the comparison.
    heardSelected.sort();
    EXPECT_EQ(heardSelected, (QStringList{QStringLiteral("条目a"), QStringLiteral("条目c")}));
    DialogSeam::answerNext(QDialog::Accepted);
    screen->cardView()->setFocus();
    // In selection mode Delete acts on the selected ids and not on the current card. The key goes
    // to the card view, which was given focus just before.
    QTest::keyClick(screen->cardView(), Qt::Key_Delete);
    ASSERT_TRUE(noticeShown(QStringLiteral("已删除选中的密码")));
    const auto left = testing::awaitTask(storage->getPasswordEntries());
    ASSERT_EQ(left.size(), 1u);
    // The entry that was not clicked is the one that has to survive, which shows that the ids and
    // not just their number were used.
    EXPECT_EQ(left[0].id, QStringLiteral("b"));
    EXPECT_FALSE(screen->pageState().selectionMode());
    EXPECT_FALSE(screen->selectionBar()->isVisible());
}

TEST_F(PasswordsScreenTest, DeletingTheEditedItemClosesItsPanelSoSavingCannotBringItBack) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    save(entry(QStringLiteral("b"), QStringLiteral("GitLab"), QStringLiteral("fox")));
    open();
    // Awaited, so the edit panel for GitHub is open before the first deletion begins.
    QCoro::waitFor(screen->openForEdit(screen->model()->entryAt(rowOf(QStringLiteral("GitHub")))));
    ASSERT_EQ(screen->pageState().panel(), PasswordsPageState::Panel::edit);

    struct Case {
        const char* deleted;
        bool panelStays;
    };
    // The order matters: GitLab goes first to show that deleting some other entry leaves the panel
    // open, then GitHub, the entry being edited, closes it.
    const Case cases[] = {{"GitLab", true}, {"GitHub", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        // Taken as a copy, because the row disappears with the deletion. The row is looked up
        // again in each round, since the first deletion can shift the remaining one.
        const PasswordEntry gone = screen->model()->entryAt(rowOf(QString::fromUtf8(c.deleted)));
        DialogSeam::answerNext(QDialog::Accepted);
        QCoro::waitFor(screen->deleteEntry(gone));
        EXPECT_EQ(screen->pageState().isPanelOpen(), c.panelStays);
        // The form has to go together with the panel: a form left behind could still save the
        // deleted entry.
        EXPECT_EQ(screen->form() != nullptr, c.panelStays);
    }
    // Lets events that are already posted run first, so a late write of the deleted entry would
    // show up in the storage check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(testing::awaitTask(storage->getPasswordEntries()).empty());
}

// A full disk: each change says why it failed in red instead of its success,
// and the page keeps showing what is stored.
TEST_F(PasswordsScreenTest, FailedDeletesAndGroupChangesSayWhyAndKeepTheList) {
    storeGroup(QStringLiteral("g1"), QStringLiteral("社交"));
    save(entry(QStringLiteral("a"), QStringLiteral("微博"), QStringLiteral("me")));
    open();
    const PasswordEntry stored = screen->model()->entryAt(0);
    // One change to attempt and the success notice it must not produce. The actions capture by
    // reference and run inside this function, where the locals still exist.
    struct Case {
        const char* name;
        std::function<void()> act;
        QString success;
    };
    const Case cases[] = {
        {"delete item",
         [&] {
             DialogSeam::answerNext(QDialog::Accepted);
             QCoro::waitFor(screen->deleteEntry(stored));
         },
         QStringLiteral("已删除: 微博")},
        {"add group",
         [&] {
             answerAddGroup(QStringLiteral("金融"));
             QCoro::waitFor(screen->addGroup());
         },
         QStringLiteral("已添加分组：金融")},
        {"delete group",
         [&] {
             DialogSeam::answerNext(QDialog::Accepted);
             // Goes through the chip's delete mark, so there is no task to await; the wait for the
             // failure notice below covers it.
             QTest::mouseClick(screen->groupChips()->deleteMarkFor(QStringLiteral("g1")), Qt::LeftButton);
         },
         QStringLiteral("已删除分组")},
    };
    // Writes begin to fail here and not earlier, because storing the group and the entry above
    // needs them to work.
    files->failWrites();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeOverlay::history().clear();
        c.act();
        ASSERT_TRUE(testing::waitForNotice(QStringLiteral("错误: Exception: No space left on device"),
                                           NoticeKind::failure));
        // Asked after the failure notice has arrived, when the attempt is over, so a missing
        // success notice means something.
        EXPECT_FALSE(noticeShown(c.success, 0));
        EXPECT_EQ(screen->entryArea()->currentWidget(), screen->cardView());
        EXPECT_EQ(screen->model()->rowCount(), 1);
        // Covers both group changes at once: the refused new group must not appear, and the group
        // whose deletion failed must still be there.
        EXPECT_EQ(groupNames(*registry), QStringList{QStringLiteral("社交")});
        EXPECT_NE(screen->groupChips()->chipFor(QStringLiteral("g1")), nullptr);
    }
    EXPECT_EQ(testing::awaitTask(storage->getPasswordEntries()).size(), 1u);
}

// The disk fills up after the first of three deletions: that one is gone and
// no longer selected, the other two stay selected for another try.
TEST_F(PasswordsScreenTest, ASelectionDeleteStoppedByAFailureKeepsTheRestSelected) {
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        save(entry(id, QStringLiteral("条目") + id, QStringLiteral("u")));
    }
    open();
    QTest::mouseClick(screen->selectModeButton(), Qt::LeftButton);
    QTest::mouseClick(screen->selectAllButton(), Qt::LeftButton);
    // A copy from before the deletion, since the page's own list of selected ids shrinks as items
    // go.
    const QStringList chosen = screen->pageState().selectedIds();
    ASSERT_EQ(chosen.size(), 3);
    // With two writes let through, the first item's pair succeeds and the second item fails on its
    // first write. So 3 - 1 = 2 entries remain, and the third is not attempted.
    files->failAfter(2, true);  // a deletion writes the recycle bin, then the item's box
    DialogSeam::answerNext(QDialog::Accepted);
    QCoro::waitFor(screen->deleteSelection());
    EXPECT_TRUE(noticeShown(QStringLiteral("错误: Exception: No space left on device")));
    EXPECT_FALSE(noticeShown(QStringLiteral("已删除选中的密码"), 0));
    EXPECT_EQ(testing::awaitTask(storage->getPasswordEntries()).size(), 2u);
    EXPECT_EQ(screen->model()->rowCount(), 2);
    EXPECT_TRUE(screen->pageState().selectionMode());
    // Items are deleted in the order of the selection, so dropping the first id from the earlier
    // copy gives exactly those still selected.
    EXPECT_EQ(screen->pageState().selectedIds(), chosen.mid(1));
}

// The empty area tells an empty vault from a search that found nothing; the
// toolbar counts what a search found.
TEST_F(PasswordsScreenTest, SearchSaysWhatItFoundAndAnEmptyVaultInvitesTheFirstItem) {
    // Reads the labels afresh on each call, because the same area changes its texts. Labels
    // without text are left out, as they would add blank strings to the exact comparison.
    const auto emptyTexts = [&] {
        QStringList t;
        for (QLabel* label : screen->emptyState()->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                t << label->text();
            }
        }
        return t;
    };
    open();
    EXPECT_EQ(screen->entryArea()->currentWidget(), screen->emptyState());
    EXPECT_EQ(emptyTexts(), (QStringList{"还没有密码", "点击右侧按钮添加第一个密码"}));
    // With no search typed there is nothing to count, so the counter stays hidden.
    EXPECT_FALSE(screen->resultCount()->isVisible());

    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    save(entry(QStringLiteral("b"), QStringLiteral("GitLab"), QStringLiteral("fox")));
    // The entries were saved after the page had opened, so the provider is told to load again
    // before the page is checked.
    testing::awaitTask(registry->read(passwordEntriesProvider)->loadEntries());
    EXPECT_EQ(screen->entryArea()->currentWidget(), screen->cardView());
    struct Case {
        QString search;
        int found;
    };
    // Capitals find small letters, and the user name is searched too.
    const Case cases[] = {{"git", 2}, {"OCT", 1}, {"zzz", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString());
        screen->searchField()->setText(c.search);
        EXPECT_EQ(screen->model()->rowCount(), c.found);
        EXPECT_TRUE(screen->resultCount()->isVisible());
        EXPECT_EQ(screen->resultCount()->text(), QStringLiteral("%1 个结果").arg(c.found));
        // The cast gives both branches of the conditional one pointer type, without which it might
        // not compile.
        EXPECT_EQ(screen->entryArea()->currentWidget(),
                  c.found == 0 ? screen->emptyState() : static_cast<QWidget*>(screen->cardView()));
    }
    // Relies on "zzz" still being in the search field: the vault holds two entries, so the texts
    // must speak of the search and not of an empty vault.
    EXPECT_EQ(emptyTexts(), (QStringList{"没有匹配的密码", "换个关键词试试，按 Esc 清除搜索"}));
}

// Escape empties the search, Down goes into the results, Delete removes the
// focused card after asking.
TEST_F(PasswordsScreenTest, SearchAndCardsAnswerEscapeDownAndDelete) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    save(entry(QStringLiteral("b"), QStringLiteral("GitLab"), QStringLiteral("fox")));
    open();
    // Qt reports a focus widget only within the active window, and the check after the Down key
    // reads it.
    window->activateWindow();
    screen->searchField()->setFocus();
    QTest::keyClicks(screen->searchField(), QStringLiteral("gitl"));
    ASSERT_EQ(screen->model()->rowCount(), 1);
    // The search has left a single card, so Down must both move the focus to the cards and make
    // row 0 current.
    QTest::keyClick(screen->searchField(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), screen->cardView());
    EXPECT_EQ(screen->cardView()->currentIndex().row(), 0);

    screen->searchField()->setFocus();
    QTest::keyClick(screen->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_EQ(screen->model()->rowCount(), 2);

    screen->cardView()->setFocus();
    // Delete acts on the current card, so GitLab is made current explicitly. Its row is looked up
    // because clearing the search has brought the second card back.
    screen->cardView()->setCurrentIndex(screen->model()->index(rowOf(QStringLiteral("GitLab"))));
    QString asked;
    DialogSeam::onNextDialog([&](QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("确定要删除"))) {
                asked = label->text();
            }
        }
        // The question is read before accepting, because accepting ends the dialog.
        dialog->accept();
    });
    QTest::keyClick(screen->cardView(), Qt::Key_Delete);
    ASSERT_TRUE(noticeShown(QStringLiteral("已删除: GitLab")));
    EXPECT_EQ(asked, QStringLiteral("确定要删除 \"GitLab\" 吗？"));
    const auto left = testing::awaitTask(storage->getPasswordEntries());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, QStringLiteral("a"));
}

TEST_F(PasswordsScreenTest, LongPressSelectsAndRightClickInSelectionModeStillOpensTheMenu) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    save(entry(QStringLiteral("b"), QStringLiteral("GitLab"), QStringLiteral("fox")));
    open();
    const int row = rowOf(QStringLiteral("GitLab"));
    QTest::mousePress(screen->cardView()->viewport(), Qt::LeftButton, {}, cardCentre(row));
    // Holds the button 150 ms beyond the long-press time, so that the timer has fired before the
    // release.
    QTest::qWait(PasswordCardView::longPressMs + 150);
    QTest::mouseRelease(screen->cardView()->viewport(), Qt::LeftButton, {}, cardCentre(row));
    EXPECT_TRUE(screen->pageState().selectionMode());
    EXPECT_EQ(screen->pageState().selectedIds(), QStringList{QStringLiteral("b")});
    EXPECT_FALSE(screen->pageState().isPanelOpen());  // the release did not open the entry

    // A context menu event is sent straight to the viewport, at the centre of the selected card,
    // with the same point given in local and global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, cardCentre(row),
                            screen->cardView()->viewport()->mapToGlobal(cardCentre(row)));
    QApplication::sendEvent(screen->cardView()->viewport(), &event);
    QMenu* menu = waitForMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions()) {
        // Separators become "-" in the list, so the comparison below checks where the divider
        // stands as well as the item texts.
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("复制用户名"), QStringLiteral("复制密码"),
                                  QStringLiteral("-"), QStringLiteral("编辑"), QStringLiteral("删除")}));
    // Only the destructive item's text is drawn in the error colour.
    const QColor error = AppTheme::current().colors.error;
    // The last action is the delete item, and index 3 is the edit item, as the separator takes
    // index 2. More than 10 matching pixels prove red text without depending on the font's exact
    // shapes.
    EXPECT_GT(pixelsOfColour(menu, menu->actions().last(), error), 10);
    EXPECT_EQ(pixelsOfColour(menu, menu->actions()[3], error), 0);
    menu->close();
}

TEST_F(PasswordsScreenTest, MenuKeyAndShiftF10OpenTheMenuOfTheFocusedCard) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    screen->cardView()->setFocus();
    screen->cardView()->setCurrentIndex(screen->model()->index(0));
    // Two ways to ask for the same menu: the Menu key without modifiers, and F10 with Shift.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        QTest::keyClick(screen->cardView(), key, modifiers);
        QMenu* menu = waitForMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("复制用户名"));
        menu->close();
        // Runs pending deferred deletes between the rounds, so a closed menu queued for deletion
        // is gone before waitForMenu() looks again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An item sealed under another vault's key is listed with a mark in place of
// its user name, and the page says so once.
TEST_F(PasswordsScreenTest, ItemsThatDoNotOpenAreListedMarkedAndToldOnce) {
    save(entry(QStringLiteral("a"), QStringLiteral("Own"), QStringLiteral("me")));
    PasswordEntry foreign = entry(QStringLiteral("b"), QStringLiteral("Foreign"), QStringLiteral("them"));
    // Encrypting with a fresh random key of 32 bytes yields well-formed data that the vault's own
    // key cannot open.
    foreign.encryptedPassword =
        EncryptionService::encrypt(QStringLiteral("x"), SecureRandom::secureBytes(32));
    save(foreign);
    open();
    const int row = rowOf(QStringLiteral("Foreign"));
    ASSERT_GE(row, 0);
    const QModelIndex index = screen->model()->index(row);
    EXPECT_TRUE(index.data(PasswordListModel::UnreadableRole).toBool());
    EXPECT_EQ(index.data(PasswordListModel::UsernameRole).toString(), QStringLiteral("无法用当前主密码解密"));
    // The readable entry is checked too, so that marking every row would not pass.
    EXPECT_FALSE(screen->model()
                     ->index(rowOf(QStringLiteral("Own")))
                     .data(PasswordListModel::UnreadableRole)
                     .toBool());
    EXPECT_TRUE(noticeShown(QStringLiteral("有 1 个密码条目无法用当前主密码解密，已在列表中标出")));
    // Emptied so that the reload below, which meets the same unreadable entry again, has to leave
    // it empty.
    NoticeOverlay::history().clear();
    testing::awaitTask(registry->read(passwordEntriesProvider)->loadEntries());
    EXPECT_TRUE(NoticeOverlay::history().isEmpty()) << "said once";
}

TEST_F(PasswordsScreenTest, SecretsGoToTheClipboardMarkedAndUserNamesPlain) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    // One copy of the entry serves all the actions below, so what they copy can be compared by
    // position in the list of clipboard writes.
    const PasswordEntry shown = screen->model()->entryAt(0);

    screen->copyFromCard(shown);
    EXPECT_TRUE(noticeShown(QStringLiteral("已复制 GitHub 的密码")));
    QCoro::waitFor(screen->copyPasswordVerified(shown));  // within the verification window: no prompt
    EXPECT_TRUE(noticeShown(QStringLiteral("已复制密码到剪贴板")));
    screen->copyUsername(shown);
    EXPECT_TRUE(noticeShown(QStringLiteral("已复制用户名: octo")));
    // Asserted before indexing. The three writes stand in call order: the card's copy, the
    // verified copy, then the user name.
    ASSERT_EQ(clipboard->writes.size(), 3u);
    EXPECT_EQ(clipboard->writes[0].text, QStringLiteral("secret-a"));
    EXPECT_TRUE(clipboard->writes[0].secret);
    EXPECT_TRUE(clipboard->writes[1].secret);
    EXPECT_EQ(clipboard->writes[2].text, QStringLiteral("octo"));
    EXPECT_FALSE(clipboard->writes[2].secret);

    // Reveal: only in its 3-second notice, whose action copies it as a secret.
    screen->reveal(shown);
    NoticeOverlay* overlay = NoticeOverlay::forWindow(window.get());
    EXPECT_EQ(overlay->currentText(), QStringLiteral("密码: secret-a"));
    // The notice on screen shows the password, but the recorded history must not hold it. The
    // notices from the earlier copies are still in the history and are checked as well.
    for (const auto& record : NoticeOverlay::history()) {
        EXPECT_FALSE(record.text.contains(QStringLiteral("secret-a")));
    }
    // Has to happen while the notice is still up, since its action button goes with it.
    QTest::mouseClick(noticeActionOf(overlay), Qt::LeftButton);
    EXPECT_TRUE(noticeShown(QStringLiteral("已复制到剪贴板")));
    // The fourth write, so back() is the one made by the notice's action.
    EXPECT_TRUE(clipboard->writes.back().secret);
    EXPECT_EQ(clipboard->writes.back().text, QStringLiteral("secret-a"));
}

TEST_F(PasswordsScreenTest, ALockedVaultPutsNothingOnTheClipboard) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    // Read before locking, so the later copy call has an entry to work on whatever the page shows
    // once locked.
    const PasswordEntry shown = screen->model()->entryAt(0);
    auth->lock();
    // The verification window is still open after locking; the key is not.
    registry->read(passwordVerificationServiceProvider)->markAsVerified();
    // Card buttons, driven by clicks.
    const QRect card = screen->cardView()->cardRect(0);
    for (auto button : {PasswordCardDelegate::Button::reveal, PasswordCardDelegate::Button::copy}) {
        // Both buttons give the same notice, so without clearing, the second would pass on the
        // first one's.
        NoticeOverlay::history().clear();
        // The card's buttons are not widgets of their own; the click goes to the viewport at the
        // point the delegate computes for that button.
        QTest::mouseClick(screen->cardView()->viewport(), Qt::LeftButton, {},
                          PasswordCardDelegate::buttonRect(card, button).center());
        EXPECT_TRUE(noticeShown(QStringLiteral("密码库已锁定")));
    }
    NoticeOverlay::history().clear();
    QCoro::waitFor(screen->copyPasswordVerified(shown));
    EXPECT_TRUE(noticeShown(QStringLiteral("密码库已锁定")));
    // Checked after all three attempts, so a single write from either button or from the verified
    // copy fails it.
    EXPECT_TRUE(clipboard->writes.empty());
}

// The card's buttons pass the same gate as the menu's "复制密码": a stale proof
// asks again, and a refusal shows and copies nothing.
TEST_F(PasswordsScreenTest, CardRevealAndCopyAskForTheMasterPasswordOnceTheProofIsStale) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    NoticeOverlay* overlay = NoticeOverlay::forWindow(window.get());
    struct Case {
        PasswordCardDelegate::Button button;
        QString title;
        // Tells whether the action has succeeded. Reveal is judged by the notice on screen,
        // because its text stays out of the history; copy is judged by its recorded notice.
        std::function<bool()> done;
    };
    const Case cases[] = {
        {PasswordCardDelegate::Button::reveal, QStringLiteral("显示密码"),
         [&] { return overlay->currentText() == QStringLiteral("密码: secret-a"); }},
        {PasswordCardDelegate::Button::copy, QStringLiteral("复制密码"),
         [&] { return noticeShown(QStringLiteral("已复制 GitHub 的密码"), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const QPoint at =
            PasswordCardDelegate::buttonRect(screen->cardView()->cardRect(0), c.button).center();
        QString asked;
        // Needed in both rounds: entering the right password at the end of the first makes the
        // proof fresh again, and the second would then see no prompt.
        registry->read(passwordVerificationServiceProvider)->clearVerification();
        DialogSeam::onNextDialog([&](QDialog* dialog) {
            asked = dialog->windowTitle();
            dialog->reject();
        });
        QTest::mouseClick(screen->cardView()->viewport(), Qt::LeftButton, {}, at);
        // No pending hook means that the prompt did open and was answered; otherwise the checks
        // below would pass simply because nothing had happened yet.
        ASSERT_TRUE(QTest::qWaitFor([] { return DialogSeam::pendingHooks() == 0; }, 3000));
        // One pass of the event loop lets the page continue after the rejection, so a wrongly
        // shown or copied password would be visible to the next checks.
        QTest::qWait(0);
        EXPECT_EQ(asked, c.title);
        // Holds in the second round too, because the successful reveal of the first round copies
        // nothing.
        EXPECT_TRUE(clipboard->writes.empty());
        EXPECT_FALSE(c.done());

        DialogSeam::onNextDialog([](QDialog* dialog) {
            auto* prompt = qobject_cast<MasterPasswordDialog*>(dialog);
            ASSERT_NE(prompt, nullptr);
            MasterPasswordPage{prompt}.field()->edit()->setText(QStringLiteral("right password"));
            MasterPasswordPage{prompt}.confirmButton()->click();
        });
        // The same click as before, now answered with the right password, so only the answer
        // differs between refusal and success.
        QTest::mouseClick(screen->cardView()->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor(c.done, 5000));
    }
}

TEST_F(PasswordsScreenTest, KeyboardReachesSearchAddFormCardsAndEscape) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    window->activateWindow();
    screen->cardView()->setFocus();
    QTest::keyClick(screen->cardView(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(screen->searchField()->hasFocus());

    QTest::keyClick(screen->searchField(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(screen->pageState().panel(), PasswordsPageState::Panel::add);
    EXPECT_EQ(screen->panelTitle()->text(), QStringLiteral("添加密码"));
    // Sent to whichever widget took the focus when the panel opened, so the test does not need to
    // know which field that is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(screen->pageState().isPanelOpen());

    screen->cardView()->setFocus();
    screen->cardView()->setCurrentIndex(screen->model()->index(0));
    QTest::keyClick(screen->cardView(), Qt::Key_Return);  // within the verification window
    // Opening for edit finishes after the key press returns, so the panel state is waited for. The
    // title and form checks below depend on it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->pageState().panel() == PasswordsPageState::Panel::edit; }));
    EXPECT_EQ(screen->panelTitle()->text(), QStringLiteral("编辑密码"));
    EXPECT_EQ(screen->form()->titleField()->text(), QStringLiteral("GitHub"));
    QTest::mouseClick(screen->panelCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->pageState().isPanelOpen());

    QTest::mouseClick(screen->selectModeButton(), Qt::LeftButton);
    ASSERT_TRUE(screen->pageState().selectionMode());
    // The same key that closed the panel earlier now leaves selection mode, as no panel is open.
    QTest::keyClick(screen->cardView(), Qt::Key_Escape);
    EXPECT_FALSE(screen->pageState().selectionMode());
}

TEST_F(PasswordsScreenTest, PanelOpensToFullWidthOverItsAnimationAndAddClosesIt) {
    open();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    // Read right after the click, before the event loop has run the animation to its end; a panel
    // that jumped to full width at once would fail here.
    EXPECT_LT(screen->panel()->width(), PasswordsScreen::panelWidth);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return screen->panel()->width() == PasswordsScreen::panelWidth; }, 2000));
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    // The state changes at once, while the width takes the animation's time to reach 0. That is
    // why one is checked directly and the other waited for.
    EXPECT_FALSE(screen->pageState().isPanelOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->panel()->width() == 0; }, 2000));
}

// From the smallest window up nothing leaves the window: wide, the panel sits
// beside the cards; narrow, it covers them and the toolbar keeps named icons.
TEST_F(PasswordsScreenTest, TheAddPanelStaysInsideTheWindowAtEverySize) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    struct Case {
        QSize page;
        bool beside;
        bool labels;
    };
    // At 648 wide the panel covers the cards and the buttons show icons alone; at 1128 it fits
    // beside the cards, still with icons; at 1328 the button labels appear as well.
    const Case cases[] = {{{648, 520}, false, false}, {{1128, 728}, true, false}, {{1328, 828}, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.width());
        window->resize(c.page);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // Both conditions are needed: the window may take its new size later than resize()
                // returns, and in the first case the opening animation may still be running.
                return screen->panel()->width() == PasswordsScreen::panelWidth && window->size() == c.page;
            },
            2000))
            << window->width();
        QTest::qWait(20);  // the layout follows the new margins
        EXPECT_TRUE(screen->rect().contains(screen->panel()->geometry()));
        // The right edge of the card view, in the page's coordinates, so that it can be compared
        // with the panel's x.
        const int cardsRight = screen->cardView()->mapTo(screen, QPoint(screen->cardView()->width(), 0)).x();
        // Compared as a yes or no in both directions: in the narrow case the cards must reach past
        // the panel's left edge, which means that it lies over them.
        EXPECT_EQ(cardsRight <= screen->panel()->x(), c.beside);
        for (QPushButton* button :
             {screen->healthButton(), screen->addButton(), screen->selectModeButton()}) {
            // A button without a label has an empty text, yet it must keep an accessible name at
            // every size.
            EXPECT_EQ(button->text().isEmpty(), !c.labels);
            EXPECT_FALSE(button->accessibleName().isEmpty());
        }
    }
}

// More chips than fit: the row scrolls, and its scroll bar sits below the
// chips instead of over them.
TEST_F(PasswordsScreenTest, TheChipRowScrollBarLeavesTheChipsWhole) {
    // Five groups with long names in the narrowest window make the row wider than its view, which
    // brings up the scroll bar.
    for (int i = 1; i <= 5; ++i) {
        storeGroup(QStringLiteral("g%1").arg(i), QStringLiteral("Work group number %1").arg(i));
    }
    open();
    window->resize(648, 520);
    GroupChipsRow* row = screen->groupChips();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->horizontalScrollBar()->isVisible(); }, 2000));
    QCoreApplication::processEvents();
    // The bar and the chips have different parents, so both are mapped into the row's coordinates
    // before they are compared.
    const QRect bar(row->horizontalScrollBar()->mapTo(row, QPoint(0, 0)), row->horizontalScrollBar()->size());
    const QList<QAbstractButton*> chips = row->widget()->findChildren<QAbstractButton*>();
    // Five group chips and the one for all groups make six. The lower bound allows for further
    // buttons inside the row and keeps the loop from passing on an empty list.
    ASSERT_GE(chips.size(), 6);
    for (QAbstractButton* chip : chips) {
        // findChildren() returns hidden buttons too, and their geometry says nothing about what is
        // seen.
        if (!chip->isVisible()) {
            continue;
        }
        const QRect shown(chip->mapTo(row, QPoint(0, 0)), chip->size());
        EXPECT_GE(shown.top(), 0) << chip->text().toStdString();
        // QRect::bottom() is the last row inside the rectangle. A chip from 0 with height 30 ends
        // at 29, so a bar starting at 30 just clears it.
        EXPECT_LE(shown.bottom(), bar.top() - 1) << chip->text().toStdString();
    }
}

TEST_F(PasswordsScreenTest, SortMenuTicksTheCurrentOrderAndReordersTheCards) {
    PasswordEntry older = entry(QStringLiteral("a"), QStringLiteral("beta"), QStringLiteral("u"));
    // Set back by 60 seconds so that the two creation times surely differ; entries made in the
    // same instant would leave the order by time open.
    older.createdAt.dateTime = older.createdAt.dateTime.addSecs(-60);
    save(older);
    save(entry(QStringLiteral("b"), QStringLiteral("Alpha"), QStringLiteral("u")));
    open();
    EXPECT_EQ(screen->sortButton()->toolTip(), QStringLiteral("排序：创建时间（最新优先）"));
    EXPECT_EQ(screen->model()->entryAt(0).title, QStringLiteral("Alpha"));
    QMenu* menu = screen->sortButton()->menu();
    ASSERT_EQ(menu->actions().size(), 6);
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    // The reverse order by time puts the older entry first, so the top card changes from Alpha to
    // beta.
    menu->actions()[1]->trigger();
    EXPECT_EQ(screen->model()->entryAt(0).title, QStringLiteral("beta"));
    menu->actions()[5]->trigger();
    // Descending by name also puts beta on top, so this line alone cannot tell the two orders
    // apart. The tick and the tooltip below do.
    EXPECT_EQ(screen->model()->entryAt(0).title, QStringLiteral("beta"));
    EXPECT_TRUE(menu->actions()[5]->isChecked());
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    EXPECT_EQ(screen->sortButton()->toolTip(), QStringLiteral("排序：名称（降序）"));
}

TEST_F(PasswordsScreenTest, ScreenReadersFindNamedControlsAndCardTextsButNoTypedSecret) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    QTest::keyClicks(screen->form()->secretField()->edit(), QStringLiteral("typed-secret"));

    // Every control in the page has a name; no accessible text holds the typed secret.
    QStringList unnamed;
    QStringList cardTexts;
    // Walks the whole accessible tree of the page. It is a std::function captured by reference,
    // because the lambda has to call itself for the children.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (node == nullptr) {
            return;
        }
        const QAccessible::Role role = node->role();
        const QString name = node->text(QAccessible::Name);
        for (auto kind : {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
            EXPECT_FALSE(node->text(kind).contains(QStringLiteral("typed-secret")));
        }
        const bool control = role == QAccessible::PushButton || role == QAccessible::ButtonMenu ||
                             role == QAccessible::EditableText || role == QAccessible::ComboBox ||
                             role == QAccessible::CheckBox;
        // Invisible controls are skipped. The others are collected rather than failed on the spot,
        // so that a failure lists them together.
        if (control && name.trimmed().isEmpty() && !node->state().invisible) {
            // An accessible node need not have a QObject behind it, in which case "?" stands for
            // the class name.
            unnamed << QString::fromLatin1(node->object() ? node->object()->metaObject()->className() : "?");
        }
        if (role == QAccessible::ListItem || role == QAccessible::Cell) {
            // Joins the two texts as name|description, so one lookup proves that the title and the
            // user name belong to the same card.
            cardTexts << name + QLatin1Char('|') + node->text(QAccessible::Description);
        }
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i));
        }
    };
    walk(QAccessible::queryAccessibleInterface(screen));
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(cardTexts.contains(QStringLiteral("GitHub|octo")))
        << cardTexts.join(QLatin1Char(',')).toStdString();

    auto* close = QAccessible::queryAccessibleInterface(screen->panelCloseButton());
    EXPECT_EQ(close->text(QAccessible::Name), QStringLiteral("关闭"));
    auto* secret = QAccessible::queryAccessibleInterface(screen->form()->secretField()->edit());
    EXPECT_EQ(secret->text(QAccessible::Name), QStringLiteral("密码"));
    // The password state lets a screen reader treat the field as secret; the next line checks that
    // its value does not give the typed text away.
    EXPECT_TRUE(secret->state().passwordEdit);
    EXPECT_FALSE(secret->text(QAccessible::Value).contains(QStringLiteral("typed-secret")));
}

TEST_F(PasswordsScreenTest, TabOrderFollowsTheLayout) {
    save(entry(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octo")));
    open();
    screen->searchField()->setFocus();
    QStringList visited;
    QWidget* w = screen->searchField();
    for (int i = 0; i < 7; ++i) {
        w = w->nextInFocusChain();
        // The focus chain also holds widgets that Tab skips, so those that refuse Tab, are hidden
        // or are disabled are passed over, as the key itself would do.
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled()) {
            w = w->nextInFocusChain();
        }
        visited << w->objectName();
    }
    // The first three stops must come in this exact order. For the recycle bin and the cards it is
    // enough to be among the seven stops.
    EXPECT_EQ(visited.mid(0, 3), (QStringList{QStringLiteral("qmSortButton"), QStringLiteral("qmAddPassword"),
                                              QStringLiteral("qmSelectMode")}));
    EXPECT_TRUE(visited.contains(QStringLiteral("qmOpenRecycleBin")));
    EXPECT_TRUE(visited.contains(QStringLiteral("qmPasswordCards")));
}

}  // namespace
}  // namespace qm::test
