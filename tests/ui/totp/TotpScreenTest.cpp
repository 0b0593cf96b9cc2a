/*
 * Drives the authenticator page with mouse clicks, key presses and hand-set clocks, then checks
 * what the list, the detail panel, the clipboard and the notices show. A test saves its entries
 * first, then opens the page, then opens a row, because the page is expected to load what is
 * already in storage. The clock goes into the panel, so codes and countdowns come from fixed times
 * instead of the real one. Work that finishes later, such as loading, deleting or the panel
 * changing width, is polled with a time limit.
 */
#include "support/pages/TotpPages.h"
#include "ui/totp/TotpScreen.h"

#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include "core/totp/TotpEntryOtpAuth.h"
#include "core/totp/TotpService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "platform/UnavailableBiometricAuthenticator.h"
#include "platform/ZXingQrDecoder.h"
#include "state/registry/SecurityProviders.h"
#include "tests/ui/totp/TotpUiFixture.h"
#include "ui/foundation/AppTheme.h"
#include "ui/totp/AddTotpDialog.h"
#include "ui/totp/TotpListModel.h"
#include "ui/widgets/BusyButton.h"

namespace qm::test {
namespace {

using testing::TotpDetailPage;

// RFC 6238's SHA-1 key; at 1111111109 its 8-digit code is 07081804.
const QString rfcKey = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
// 1111111109 = 30 * 37037036 + 29, so with a 30 s period this is the last second of its window.
// Shorter codes are the tail of the 8-digit one: 081804 for six digits, 7081804 for seven.
constexpr std::int64_t rfcTime = 1111111109;

// Holds the helpers that put entries into the vault's storage and open the page on them. The page
// is a child of the fixture's window, which therefore owns it; `screen` is a plain pointer that
// stays null until openScreen() runs.
class TotpScreenTest : public TotpUiFixture {
protected:
    // The period and algorithm are left at the defaults of TotpEntry, which the panel is later
    // expected to show as 30 s and SHA1. The name doubles as the account, so a test that needs
    // them to differ must set one itself.
    TotpEntry entry(const QString& id, const QString& issuer, const QString& name, int digits = 6) {
        TotpEntry e;
        e.id = id;
        e.name = name;
        e.issuer = issuer;
        e.account = name;
        e.secret = rfcKey;
        e.digits = digits;
        e.createdAt = Timestamp::now();
        e.updatedAt = e.createdAt;
        return e;
    }

    // Blocks until the save has finished, so an openScreen() on the next line finds the entry.
    void store(const TotpEntry& e) { testing::awaitTask(vault.storage->saveTotpEntry(e)); }

    // Waits up to 5 s for the entries to load, then handles pending events so the cards have their
    // positions before openRow() asks for them. A load that times out is only an EXPECT failure,
    // since ASSERT cannot be used in a function that returns a value; the test goes on with the
    // page as it is.
    TotpScreen* openScreen() {
        screen = new TotpScreen(*registry, window.get());
        screen->resize(window->size());
        screen->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return notifier().state().hasData(); }, 5000));
        QCoreApplication::processEvents();
        return screen;
    }

    // Opens the card of the row like a click does, with the clock stopped at `time`.
    void openRow(int row, std::int64_t time) {
        // The clock is set before the click so that the first code shown already belongs to
        // `time`. It stays in place for later rows and ticks until another call replaces it.
        screen->panel()->setClock([time] { return time; });
        // The position is looked up at each call, because an open panel can take width from the
        // list and move the cards.
        const QRect rect = screen->listView()->visualRect(screen->model()->index(row));
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, rect.center());
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(screen->isPanelOpen());
    }

    // Returns the label's whole style sheet, not a colour. Callers search it for the name of the
    // colour they expect.
    QString codeColor() const { return TotpDetailPage{screen->panel()}.codeLabel()->styleSheet(); }

    TotpScreen* screen = nullptr;
};

// From the smallest window up the panel stays inside the page with its close
// button whole: beside the cards when both fit, over them otherwise.
TEST_F(TotpScreenTest, ThePanelStaysInsideThePageAtEverySize) {
    AppTheme::apply(AppTheme::current());  // the window's look: transparent pages, styled panel
    for (const QString& id :
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}) {
        store(entry(id, QStringLiteral("Issuer ") + id, QStringLiteral("someone@example.com")));
    }
    openScreen();
    openRow(0, 1'700'000'000);
    struct Case {
        QSize page;
        bool beside;
    };
    // Pages of the smallest window, of 800x600 and of 1400x900 (side bar aside).
    const Case cases[] = {{{648, 520}, false}, {{728, 600}, false}, {{1328, 900}, true}};
    // The same open panel goes through all three sizes, so this also covers going from lying over
    // the cards to standing beside them. Each round waits for the full panel width before
    // measuring, as a half-open panel would give a wrong left edge.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.width());
        screen->resize(c.page);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return screen->panel()->width() == TotpScreen::panelWidth; }, 2000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(screen->rect().contains(screen->panel()->geometry()));
        QWidget* close = TotpDetailPage{screen->panel()}.closeButton();
        // The button's corner is mapped to page coordinates first, because its own geometry is
        // relative to its parent and could not be compared with the page's rectangle.
        EXPECT_TRUE(screen->rect().contains(QRect(close->mapTo(screen, QPoint(0, 0)), close->size())));
        // This is the x just past the list's last column, so a panel that starts exactly there
        // still counts as beside the cards.
        const int cardsRight = screen->listView()->mapTo(screen, QPoint(screen->listView()->width(), 0)).x();
        EXPECT_EQ(cardsRight <= screen->panel()->x(), c.beside);
        // Nothing below shows through the panel: its left margin is one colour.
        const QImage shot = screen->grab().toImage();
        // Looks at one column of pixels, 6 px in from the panel's left edge. The pixel at half
        // height is the reference, and every pixel in the column that differs from it is counted;
        // a card or a line showing through would make the count more than 0.
        const int x = screen->panel()->x() + 6;
        const QRgb margin = shot.pixel(x, shot.height() / 2);
        int foreign = 0;
        for (int y = 0; y < shot.height(); ++y) {
            foreign += shot.pixel(x, y) != margin ? 1 : 0;
        }
        EXPECT_EQ(foreign, 0);
    }
    // If the page asked for more than 648 px, the smallest window could not hold it, and the first
    // case above would no longer describe a size that occurs.
    EXPECT_LE(screen->minimumSizeHint().width(), 648);
}

TEST_F(TotpScreenTest, EmptyListShowsItsHint) {
    openScreen();
    // Page 2 of the stacked area is the one expected when the load succeeds with no entries. A
    // closed panel must also take no width, or the hint would sit off centre.
    EXPECT_EQ(screen->entryArea()->currentIndex(), 2);
    EXPECT_FALSE(screen->isPanelOpen());
    EXPECT_EQ(screen->panel()->width(), 0);
}

// Covers the fallbacks for an empty issuer in both places that show it: the card and the panel use
// "?" as the tile and the name as the title, while the panel's issuer row reads "-". The second
// entry is the contrast, with "github" giving the tile "G" but keeping its own spelling in the
// title.
TEST_F(TotpScreenTest, EntryWithoutIssuerShowsQuestionMarkAndName) {
    store(entry("a", "", "alice"));
    store(entry("b", "github", "bob"));
    openScreen();
    TotpListModel* model = screen->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0).data(TotpListModel::TileRole).toString(), QStringLiteral("?"));
    EXPECT_EQ(model->index(0).data(Qt::DisplayRole).toString(), QStringLiteral("alice"));
    EXPECT_EQ(model->index(1).data(TotpListModel::TileRole).toString(), QStringLiteral("G"));
    EXPECT_EQ(model->index(1).data(Qt::DisplayRole).toString(), QStringLiteral("github"));

    openRow(0, rfcTime);
    TotpDetailPanel* panel = screen->panel();
    EXPECT_EQ(TotpDetailPage{panel}.tileLabel()->text(), QStringLiteral("?"));
    EXPECT_EQ(TotpDetailPage{panel}.titleLabel()->text(), QStringLiteral("alice"));
    EXPECT_EQ(TotpDetailPage{panel}.infoValue(QStringLiteral("发行者"))->text(), QStringLiteral("-"));
    EXPECT_EQ(TotpDetailPage{panel}.infoValue(QStringLiteral("周期"))->text(), QStringLiteral("30 秒"));
    EXPECT_EQ(TotpDetailPage{panel}.infoValue(QStringLiteral("位数"))->text(), QStringLiteral("6 位"));
    EXPECT_EQ(TotpDetailPage{panel}.infoValue(QStringLiteral("算法"))->text(), QStringLiteral("SHA1"));
    // The highlight has to follow the opened row, so the other row is checked as well; a model
    // that marked all its rows would pass the first line alone.
    EXPECT_TRUE(model->index(0).data(TotpListModel::HighlightedRole).toBool());
    EXPECT_FALSE(model->index(1).data(TotpListModel::HighlightedRole).toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->width() == TotpScreen::panelWidth; }, 2000));
    EXPECT_EQ(unnamedButtons(screen), QStringList());
    // The details read as caption and value.
    QAccessibleInterface* algorithm =
        QAccessible::queryAccessibleInterface(TotpDetailPage{panel}.infoValue(QStringLiteral("算法")));
    ASSERT_NE(algorithm, nullptr);
    EXPECT_EQ(algorithm->text(QAccessible::Name), QStringLiteral("算法"));
    EXPECT_EQ(algorithm->text(QAccessible::Value), QStringLiteral("SHA1"));
}

// The three entries share one secret and one time and differ only in length, so they show
// different tails of the same number. Six digits are split 3 and 3, eight are split 4 and 4, and
// seven stay whole; the spaces must not reach the clipboard.
TEST_F(TotpScreenTest, CodesAreFormattedByLengthAndCopiedWithoutSpaces) {
    struct Case {
        int digits;
        const char* shown;
        const char* copied;
    };
    const Case cases[] = {
        {6, "081 804", "081804"},  // the leading zero stays
        {7, "7081804", "7081804"},
        {8, "0708 1804", "07081804"},
    };
    for (const Case& c : cases) {
        store(entry(QStringLiteral("e%1").arg(c.digits), "Acme", "me", c.digits));
    }
    openScreen();
    // The row number doubles as the index into `cases`, which holds only while the list shows the
    // entries in the order they were stored.
    for (int row = 0; row < 3; ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.digits);
        openRow(row, rfcTime);
        EXPECT_EQ(TotpDetailPage{screen->panel()}.codeLabel()->text(), QLatin1String(c.shown));
        // The code box reads as its code to a screen reader.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(TotpDetailPage{screen->panel()}.codeBox())
                      ->text(QAccessible::Name),
                  QLatin1String(c.shown));
        // All three entries have the issuer Acme and so give the same notice text. Without the
        // clearing, the notice of an earlier row would satisfy the check for this one.
        NoticeOverlay::history().clear();
        QTest::mouseClick(TotpDetailPage{screen->panel()}.codeBox(), Qt::LeftButton);
        EXPECT_EQ(clipboard->secret, QLatin1String(c.copied));
        EXPECT_TRUE(noticeShown(QStringLiteral("已复制 Acme 的验证码"), NoticeKind::success, 2000));
        // Emptied so that the copy button has to fill it itself; otherwise the value left by the
        // click on the code box would pass for it.
        clipboard->secret.reset();
        QTest::mouseClick(TotpDetailPage{screen->panel()}.copyButton(), Qt::LeftButton);
        EXPECT_EQ(clipboard->secret, QLatin1String(c.copied));
    }
}

TEST_F(TotpScreenTest, LastFiveSecondsTurnToTheErrorColour) {
    store(entry("a", "Acme", "me"));
    openScreen();
    const QString error = AppTheme::current().colors.error.name();
    std::int64_t now = 1200 - 6;  // 6 s left in the 30 s period
    openRow(0, 0);
    // Must come after openRow(), which installs a fixed clock of its own. This one reads `now` by
    // reference, so each step moves the time by assigning the variable.
    screen->panel()->setClock([&now] { return now; });
    TotpDetailPanel* panel = screen->panel();
    struct Step {
        std::int64_t time;
        int seconds;
        bool warning;
    };
    // With a 30 s period the seconds left are 30 - time % 30: 1194 % 30 = 24 gives 6, 1195 gives 5
    // and starts the warning, 1199 gives 1, and 1200 begins a new period with 30 and ends the
    // warning.
    const Step steps[] = {{1194, 6, false}, {1195, 5, true}, {1199, 1, true}, {1200, 30, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        now = step.time;
        // Called directly so that the panel reads the new time at once, without waiting for a
        // timer.
        screen->tick();
        EXPECT_EQ(TotpDetailPage{panel}.secondsLabel()->text(),
                  QString::number(step.seconds) + QStringLiteral("s"));
        EXPECT_EQ(panel->isWarning(), step.warning);
        EXPECT_EQ(codeColor().contains(error), step.warning);
        EXPECT_EQ(TotpDetailPage{panel}.secondsLabel()->styleSheet().contains(error), step.warning);
        EXPECT_EQ(TotpDetailPage{panel}.progressBar()->styleSheet().contains(error), step.warning);
        // The bar counts in thousandths of the period, rounded down: 6 s left is 200, 5 s is 166,
        // 1 s is 33 and a fresh period is 1000.
        EXPECT_EQ(TotpDetailPage{panel}.progressBar()->value(), step.seconds * 1000 / 30);
    }
    EXPECT_EQ(TotpDetailPage{panel}.progressBar()->value(),
              TotpDetailPage{panel}.progressBar()->maximum());  // full again after the change
}

// Twelve digits and a period of 0 cannot give a code, yet the entry has to load and open like any
// other so that the user can still see and delete it. The extra tick checks that the regular
// update copes with these values too and leaves the code empty.
TEST_F(TotpScreenTest, StoredEntryWithUnusableValuesIsListedAndOnlyItsCodeFails) {
    TotpEntry bad = entry("a", "Acme", "me", 12);
    bad.period = 0;
    store(bad);
    openScreen();
    ASSERT_EQ(screen->model()->rowCount(), 1);
    openRow(0, rfcTime);
    EXPECT_EQ(TotpDetailPage{screen->panel()}.codeLabel()->text(), QStringLiteral("无法生成验证码"));
    EXPECT_FALSE(TotpDetailPage{screen->panel()}.copyButton()->isEnabled());
    screen->tick();
    EXPECT_TRUE(screen->panel()->currentCode().isEmpty());
}

// An entry whose secret does not open with this vault's key (copied from
// another vault) is listed with a mark and said once, and gives no code.
TEST_F(TotpScreenTest, EntryThatDoesNotOpenIsListedMarkedAndToldOnce) {
    store(entry("a", "Acme", "me"));
    // The vault's key is swapped for a random one just around the second save, so "b" is encrypted
    // with a key the page will not have while "a" stays readable. The own key must be back before
    // openScreen(), or the two entries would change roles.
    const SecureBytes ownKey = vault.key.clone();
    vault.key = SecureRandom::secureBytes(32);
    store(entry("b", "Foreign", "them"));
    vault.key = ownKey.clone();
    openScreen();
    TotpListModel* model = screen->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(model->index(0).data(TotpListModel::UnreadableRole).toBool());
    EXPECT_TRUE(model->index(1).data(TotpListModel::UnreadableRole).toBool());
    EXPECT_EQ(model->index(1).data(TotpListModel::AccountRole).toString(),
              QStringLiteral("无法用当前主密码解密"));
    EXPECT_EQ(model->index(1).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Foreign, 无法用当前主密码解密"));
    // Counts the notices that match in both text and kind. A count is needed because noticeShown()
    // could not tell one notice from two.
    const auto told = [] {
        int count = 0;
        for (const auto& notice : NoticeOverlay::history()) {
            count += notice.text == QStringLiteral("有 1 个验证器无法用当前主密码解密，已在列表中标出") &&
                     notice.kind == NoticeKind::hint;
        }
        return count;
    };
    EXPECT_EQ(told(), 1);

    openRow(1, rfcTime);
    EXPECT_EQ(TotpDetailPage{screen->panel()}.codeLabel()->text(), QStringLiteral("无法用当前主密码解密"));
    EXPECT_FALSE(TotpDetailPage{screen->panel()}.copyButton()->isEnabled());
    EXPECT_FALSE(TotpDetailPage{screen->panel()}.qrButton()->isEnabled());
    // Loads the same entries again through the notifier, which finds the same unreadable one; the
    // count has to stay at 1.
    testing::awaitTask(notifier().loadEntries());
    EXPECT_EQ(told(), 1) << "a reload of the same list says nothing new";
}

TEST_F(TotpScreenTest, DeletingTheShownEntryClosesThePanel) {
    store(entry("a", "Acme", "me"));
    store(entry("b", "Other", "you"));
    openScreen();
    openRow(0, rfcTime);
    QString asked;
    // The answer has to be in place before the click that brings up the dialog. The handler joins
    // the text of each label with "|", so the comparison below covers the title, the question and
    // their order in one string.
    DialogSeam::onNextDialog([&asked](QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            asked += label->text() + QLatin1Char('|');
        }
        dialog->accept();
    });
    QTest::mouseClick(TotpDetailPage{screen->panel()}.deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isPanelOpen(); }, 5000));
    EXPECT_EQ(asked, QStringLiteral("删除验证器|确定要删除 Acme 的验证器吗？|"));
    EXPECT_FALSE(screen->panel()->entry().has_value());
    // The panel closes before the list is sure to be reloaded, so the row count is waited for
    // separately, and only counts once the notifier has data again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return notifier().state().hasData() && screen->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(screen->model()->entryAt(0)->id, QStringLiteral("b"));

    // Cancelling keeps both the entry and the panel.
    openRow(0, rfcTime);
    DialogSeam::answerNext(QDialog::Rejected);
    QTest::mouseClick(TotpDetailPage{screen->panel()}.deleteButton(), Qt::LeftButton);
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a
    // wrongly started delete time to show itself.
    QTest::qWait(50);
    EXPECT_TRUE(screen->isPanelOpen());
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(TotpScreenTest, ADeleteThatCannotBeStoredKeepsThePanelAndSaysWhy) {
    store(entry("a", "Acme", "me"));
    openScreen();
    openRow(0, rfcTime);
    // Writes start to fail only now, because the entry itself had to be stored first.
    vault.files->failWrites();
    DialogSeam::answerNext(QDialog::Accepted);
    QTest::mouseClick(TotpDetailPage{screen->panel()}.deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return noticeShown(QStringLiteral("错误: Exception: No space left on device"),
                               NoticeKind::failure);
        },
        5000));
    // After the failed delete, the panel, the list and the storage must still agree that the entry
    // exists. The notifier must hold data and not an error, or the list would be lost along with
    // the delete.
    EXPECT_TRUE(screen->isPanelOpen());
    EXPECT_EQ(screen->panel()->entry()->id, QStringLiteral("a"));
    ASSERT_TRUE(notifier().state().hasData());
    EXPECT_EQ(screen->model()->rowCount(), 1);
    EXPECT_EQ(stored().size(), 1u);
}

// All keys go to the list view, which keeps the focus while the panel is open: Return opens the
// current row, Ctrl+C copies its code, Escape closes the panel and Ctrl+N opens the add dialog.
TEST_F(TotpScreenTest, KeyboardReachesEveryAction) {
    store(entry("a", "Acme", "me"));
    openScreen();
    screen->panel()->setClock([] { return rfcTime; });
    screen->listView()->setFocus();
    screen->listView()->setCurrentIndex(screen->model()->index(0));
    QTest::keyClick(screen->listView(), Qt::Key_Return);
    ASSERT_TRUE(screen->isPanelOpen());
    QTest::keyClick(screen->listView(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->secret, QStringLiteral("081804"));
    QTest::keyClick(screen->listView(), Qt::Key_Escape);
    EXPECT_FALSE(screen->isPanelOpen());
    // Closed, the panel's buttons are out of the Tab order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->panel()->isHidden(); }, 2000));
    EXPECT_FALSE(TotpDetailPage{screen->panel()}.closeButton()->isVisibleTo(screen));

    bool opened = false;
    DialogSeam::onNextDialog([&opened](QDialog* dialog) {
        opened = qobject_cast<AddTotpDialog*>(dialog) != nullptr;
        dialog->reject();
    });
    QTest::keyClick(screen->listView(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 2000));
}

TEST_F(TotpScreenTest, EntryAddedInTheDialogShowsUpAsACard) {
    openScreen();
    DialogSeam::onNextDialog([](QDialog* dialog) {
        // The ASSERT below leaves only this handler, not the test; the wait for the new row is
        // what then fails.
        auto* add = qobject_cast<AddTotpDialog*>(dialog);
        ASSERT_NE(add, nullptr);
        add->tabs()->setCurrentIndex(AddTotpDialog::linkTab);
        // The link has no issuer parameter, so "New" can only come from the label in front of the
        // colon, and it is what the card must show as its title.
        add->linkEdit()->setPlainText(QStringLiteral("otpauth://totp/New:me?secret=JBSWY3DP"));
        add->linkAddButton()->click();
    });
    QTest::mouseClick(screen->addButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return notifier().state().hasData() && screen->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(screen->model()->index(0).data(Qt::DisplayRole).toString(), QStringLiteral("New"));
}

// The QR of an entry appears only after the re-verification and reads back
// as a link to the same entry; closing the panel takes it away.
TEST_F(TotpScreenTest, QrDisplayAfterVerification) {
    auto credentials = std::make_shared<InMemoryCredentialStore>();
    // Both overrides go in before the page is opened, so that whatever it reads from the registry
    // is the empty credential store and an authenticator without biometrics. That leaves the
    // password check as the only way through the gate.
    registry->overrideWithValue(credentialStoreProvider, std::shared_ptr<CredentialStore>(credentials));
    registry->overrideWithValue(
        authServiceProvider,
        std::make_shared<AuthService>(credentials, std::make_shared<UnavailableBiometricAuthenticator>()));
    store(entry("a", "Acme Inc", "me@example.com"));
    openScreen();
    openRow(0, rfcTime);
    TotpDetailPanel* panel = screen->panel();
    EXPECT_FALSE(panel->isQrShown());

    // Not verified and no stored salt: the gate says no, nothing is shown.
    QTest::mouseClick(TotpDetailPage{panel}.qrButton(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_FALSE(panel->isQrShown());

    registry->read(passwordVerificationServiceProvider)->markAsVerified();
    QTest::mouseClick(TotpDetailPage{panel}.qrButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isQrShown(); }, 5000));
    EXPECT_EQ(TotpDetailPage{panel}.qrButton()->text(), QStringLiteral("隐藏二维码"));
    // It comes into view instead of opening below the panel's fold.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The visible part of the label equals its whole rectangle only when the scrolling has
            // brought all of it into view; a QR cut off at an edge gives a smaller region.
            return TotpDetailPage{panel}.qrLabel()->visibleRegion().boundingRect() ==
                   TotpDetailPage{panel}.qrLabel()->rect();
        },
        2000));
    // Reads the picture back with a real decoder, so the QR, the link and its escaping are tested
    // together. The issuer holds a space and the account an "@", which must both survive the trip.
    const QImage shown = TotpDetailPage{panel}.qrLabel()->pixmap().toImage();
    const std::optional<QString> text = ZXingQrDecoder().decodeImage(shown);
    ASSERT_TRUE(text.has_value());
    const auto back = parseOtpAuthUri(*text);
    ASSERT_TRUE(back.has_value()) << text->toStdString();
    EXPECT_EQ(back->issuer, QStringLiteral("Acme Inc"));
    EXPECT_EQ(back->account, QStringLiteral("me@example.com"));
    // Compares the decoded key bytes, not the Base32 text, since padding or letter case may differ
    // for the same key.
    EXPECT_EQ(TotpService::decodeBase32(back->secret), TotpService::decodeBase32(rfcKey));

    // Waits until the panel has stopped growing, so that the close button is in its final place
    // when it is clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->width() == TotpScreen::panelWidth; }, 2000));
    QTest::mouseClick(TotpDetailPage{panel}.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isQrShown());
    // The picture itself has to be gone, not just hidden, because it contains the secret.
    EXPECT_TRUE(TotpDetailPage{panel}.qrLabel()->pixmap().isNull());
}

}  // namespace
}  // namespace qm::test
