// Text that strangers wrote (titles and notes from imports, issuers from QR
// codes, file names, server, update and log messages) must show as written in
// every place of the window, never as markup.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <functional>

#include "core/logging/LogEntry.h"
#include "state/imports/ForeignImportPlan.h"
#include "support/pages/TotpPages.h"
#include "tests/ui/totp/TotpUiFixture.h"
#include "ui/backup/ExportSuccessDialog.h"
#include "ui/backup/ProgressDialog.h"
#include "ui/backup/StorageDirectoryDialog.h"
#include "ui/imports/ForeignImportPreviewDialog.h"
#include "ui/logs/LogListModel.h"
#include "ui/passwords/GroupChipsRow.h"
#include "ui/passwords/PasswordsScreen.h"
#include "ui/shell/Startup.h"
#include "ui/totp/TotpDetailPanel.h"
#include "ui/totp/TotpListModel.h"
#include "ui/totp/TotpScreen.h"
#include "ui/widgets/DialogHeader.h"
#include "ui/widgets/LabeledField.h"
#include "ui/widgets/SettingsCard.h"

namespace qm::test {
namespace {

using testing::TotpDetailPage;

// Sample with markup that Qt's guess recognises. Read as markup it becomes Bold Evil, which no
// longer contains the original, so one contains() tells the two outcomes apart.
const QString hostile = QStringLiteral("<b>Bold</b> <span style='font-size:60px'>Evil</span>");

// What the user sees of a text that Qt may read as markup (labels in
// AutoText and tooltips guess it from the text itself).
QString rendered(const QString& text, Qt::TextFormat format) {
    // Rich text is always parsed, AutoText only when Qt's own guess says so, and other formats are
    // returned unchanged. With the sample above, a PlainText label gives the full string back
    // while an AutoText label gives the stripped words.
    const bool markup = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Collects the labels below the root whether or not they are visible, each as its own format would
// present it.
QStringList shownTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        texts << rendered(label->text(), label->textFormat());
    }
    // findChildren() returns descendants only, so a root that is itself a label has to be added
    // here.
    if (const auto* label = qobject_cast<const QLabel*>(root)) {
        texts << rendered(label->text(), label->textFormat());
    }
    return texts;
}

// A tooltip carries no format setting, so it is judged the way an AutoText label is.
QString shownToolTip(const QVariant& tip) {
    return rendered(tip.toString(), Qt::AutoText);
}

// Only the issuer and the account vary. The account doubles as the name, so a text passed as
// account reaches the places that show either one.
TotpEntry totp(const QString& issuer, const QString& account) {
    TotpEntry e;
    e.id = QStringLiteral("t");
    e.name = account;
    e.issuer = issuer;
    e.account = account;
    e.secret = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
    e.createdAt = Timestamp::now();
    e.updatedAt = e.createdAt;
    return e;
}

// Reads the texts of confirmations that open in the middle of a deletion. The order is fixed:
// captureNextDialog() installs the hook, the deletion is started, and captured() waits for the
// hook to have run. The hook rejects the dialog, so nothing is deleted.
class OutsideTextTest : public TotpUiFixture {
protected:
    // The texts of the next confirmation, which is then cancelled.
    void captureNextDialog() {
        // A new list for each capture. The hook keeps its own share of it, so it still writes to a
        // living list if the member has been replaced by then.
        _captured = std::make_shared<QStringList>();
        DialogSeam::onNextDialog([texts = _captured](QDialog* dialog) {
            *texts = shownTexts(dialog);
            // The texts are copied first; rejecting lets the waiting deletion carry on with a no.
            dialog->reject();
        });
    }
    QStringList captured() {
        // An empty list means that the dialog has not come yet. After 5 seconds the failure is
        // recorded and the empty list returned, so the caller's own comparison fails as well.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !_captured->isEmpty(); }, 5000));
        return *_captured;
    }

    // The texts of the confirmation before a password with this title is deleted.
    QStringList passwordDeleteConfirmation(const QString& title) {
        auto* screen = new PasswordsScreen(*registry, window.get());
        // Must precede the call below, which blocks until the deletion ends; without the hook
        // nobody would answer the dialog.
        captureNextDialog();
        QCoro::waitFor(screen->deleteEntry(vault.entry(QStringLiteral("p"), title)));
        return captured();
    }

    // The same for an authenticator entry with this issuer, from its panel.
    QStringList totpDeleteConfirmation(const QString& issuer) {
        // Stored before the screen is created, so that the screen has the entry to load.
        testing::awaitTask(vault.storage->saveTotpEntry(totp(issuer, QStringLiteral("me"))));
        auto* screen = new TotpScreen(*registry, window.get());
        screen->resize(window->size());
        screen->show();
        if (!QTest::qWaitFor([&] { return screen->model()->rowCount() == 1; }, 5000)) {
            // Returned in place of dialog texts. It lacks what the caller looks for, so the
            // comparison fails and prints this reason.
            return {QStringLiteral("the entry was not listed")};
        }
        screen->openEntry(*screen->model()->entryAt(0));
        captureNextDialog();
        // Unlike the password case, the click is not awaited; captured() does the waiting.
        TotpDetailPage{screen->panel()}.deleteButton()->click();
        return captured();
    }

    std::shared_ptr<QStringList> _captured;
};

TEST_F(OutsideTextTest, EveryPlaceShowsOutsideTextAsWritten) {
    // One place of the window and a function that puts the outside text there and returns what is
    // shown. The widgets and models get the fixture's window as parent, which owns them, so the
    // functions need not delete them.
    struct Place {
        const char* name;
        std::function<QStringList()> show;
    };
    const Place places[] = {
        {"password delete confirmation", [this] { return passwordDeleteConfirmation(hostile); }},
        {"authenticator delete confirmation", [this] { return totpDeleteConfirmation(hostile); }},
        {"authenticator panel issuer",
         [this] {
             auto* panel = new TotpDetailPanel(window.get());
             panel->showEntry(totp(hostile, QStringLiteral("me")));
             return shownTexts(panel);
         }},
        {"authenticator panel account",
         [this] {
             auto* panel = new TotpDetailPanel(window.get());
             panel->showEntry(totp(QStringLiteral("Acme"), hostile));
             return shownTexts(panel);
         }},
        {"authenticator list tooltip",
         [this] {
             auto* model = new TotpListModel(window.get());
             model->setEntries({totp(QStringLiteral("Acme"), hostile)});
             return QStringList{shownToolTip(model->index(0).data(Qt::ToolTipRole))};
         }},
        {"log list tooltip",
         [this] {
             auto* model = new LogListModel(window.get());
             model->setEntries({LogEntry(hostile, LogLevel::info, Timestamp::now(), QStringLiteral("Sync"))});
             return QStringList{shownToolTip(model->index(0).data(Qt::ToolTipRole))};
         }},
        {"notice",
         [this] {
             NoticeOverlay::show(window.get(), QStringLiteral("已删除: ") + hostile, NoticeKind::success);
             return shownTexts(NoticeOverlay::forWindow(window.get()));
         }},
        {"start-up failure",
         [this] { return shownTexts(new StartupErrorWindow(hostile, hostile, window.get())); }},
        {"exported file", [this] { return shownTexts(new ExportSuccessDialog(hostile, window.get())); }},
        {"storage directory",
         [this] { return shownTexts(new StorageDirectoryDialog(*registry, hostile, window.get())); }},
        {"progress text", [this] { return shownTexts(new ProgressDialog(hostile, window.get())); }},
        {"import file name",
         [this] {
             return shownTexts(new ForeignImportPreviewDialog(ForeignImportPlan{}, hostile, window.get()));
         }},
        {"dialog subtitle",
         [this] {
             auto* dialog = new QDialog(window.get());
             return shownTexts(
                 new DialogHeader(QStringLiteral("info"), QStringLiteral("t"), dialog, hostile));
         }},
        {"field error",
         [this] {
             auto* field = new LabeledField(QStringLiteral("地址"), window.get());
             field->setError(hostile);
             return shownTexts(field);
         }},
        {"field helper",
         [this] {
             auto* field = new LabeledField(QStringLiteral("地址"), window.get());
             field->setHelperText(hostile);
             return shownTexts(field);
         }},
        {"settings row (data directory)",
         [this] {
             return shownTexts(new SettingsRow(
                 {QStringLiteral("folder"), QStringLiteral("数据目录"), hostile}, window.get()));
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const QStringList shown = place.show();
        // Contains rather than equals, because places add words of their own: the notice puts a
        // prefix before the text, and a dialog returns its other labels too. The joined list is
        // printed on failure to show what came out instead.
        EXPECT_TRUE(shown.join(QLatin1Char('\n')).contains(hostile))
            << shown.join(QLatin1Char('|')).toStdString();
    }
}

// A right-to-left override in a title would reverse the rest of the sentence
// it is shown in ("...吗？" first, the name last); isolated, it turns only
// the title around, which the user sees as odd.
TEST_F(OutsideTextTest, SentencesIsolateTitlesWithInvisibleOrDirectionCharacters) {
    // U+2068 opens a stretch whose direction is worked out on its own, and U+2069 closes it, so
    // the words around it keep their order.
    const QChar isolate(0x2068);
    const QChar popIsolate(0x2069);
    struct Case {
        const char* name;
        QString title;
        bool isolated;
    };
    // The last case is the counterpart: ordinary Arabic letters also run right to left, but they
    // are visible and contain no control character, so the title is expected without isolates.
    const Case cases[] = {
        {"right-to-left override", QStringLiteral("gpj.\u202Eexe"), true},
        {"zero width space", QStringLiteral("pay\u200Bpal"), true},
        {"line separator", QStringLiteral("bank\u2028fake line"), true},
        {"plain letters", QStringLiteral("Acme مرحبا"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the first case this is U+2068, the title with its override still inside, then
        // U+2069. The title is wrapped, not cleaned, and the check covers the whole sentence
        // around it.
        const QString expected = c.isolated ? isolate + c.title + popIsolate : c.title;
        const QString password = passwordDeleteConfirmation(c.title).join(QLatin1Char('\n'));
        EXPECT_TRUE(password.contains(QStringLiteral("确定要删除 \"") + expected + QStringLiteral("\" 吗？")))
            << password.toStdString();
        // Starts the fixture afresh between the two confirmations and again after them, so no
        // screen or stored entry carries over; the authenticator helper relies on that, as it
        // waits for exactly one row. The SetUp() that ends each round also leaves a valid fixture
        // for the TearDown() the framework runs itself.
        TearDown();
        SetUp();
        const QString totp = totpDeleteConfirmation(c.title).join(QLatin1Char('\n'));
        EXPECT_TRUE(totp.contains(QStringLiteral("确定要删除 ") + expected + QStringLiteral(" 的验证器吗？")))
            << totp.toStdString();
        TearDown();
        SetUp();
    }
}

// A group "R&D" on its chip: all of its name shown and read, and no
// keyboard shortcut taken from it.
TEST_F(OutsideTextTest, AmpersandsInGroupNamesAreShownNotShortcuts) {
    GroupChipsRow row;
    PasswordGroup group;
    group.id = QStringLiteral("g");
    // In button text a single ampersand marks the next letter as shortcut and a double one shows
    // as one. Passed on unescaped, this name would appear as RD & Ops and take Alt+D.
    group.name = QStringLiteral("R&D && Ops");
    row.show(PasswordGroupsState::data({group}), QString());
    QPushButton* chip = row.chipFor(QStringLiteral("g"));
    ASSERT_NE(chip, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chip);
    ASSERT_NE(accessible, nullptr);
    // The reader must get the name with its ampersands as stored, not the escaped form the button
    // needs for display.
    EXPECT_EQ(accessible->text(QAccessible::Name), group.name);
    // mnemonic() finds a shortcut only after an unescaped ampersand, so an empty result shows that
    // each one in the chip's text was doubled.
    EXPECT_TRUE(QKeySequence::mnemonic(chip->text()).isEmpty()) << chip->text().toStdString();
}

}  // namespace
}  // namespace qm::test
