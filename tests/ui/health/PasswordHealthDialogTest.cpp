/*
 * Drives the password health report through the passwords page as a person would, and checks which
 * items it lists, why, and what a breach list or an ignore mark changes. The fixture stores a
 * fixed set of items before the page opens; a test then opens the dialog, waits for its run to end
 * and reads the list back as a map from title to findings. The ignore tests also read the entries
 * from storage again, since a row on its own doesn't show what was saved. Expected counts and
 * texts follow from the item table.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>

#include "core/health/PasswordHealth.h"
#include "state/health/HealthReport.h"
#include "support/AccessibleChecks.h"
#include "support/pages/HealthPages.h"
#include "ui/health/HealthListModel.h"
#include "ui/health/PasswordHealthDialog.h"
#include "ui/passwords/PasswordsTestSupport.h"

namespace qm::test {
namespace {
using testing::PasswordHealthPage;

// An entry the fixture stores. ageDays moves its last change back by that many days, and ignored
// stores it with the ignore mark already on; rows that need neither leave them out.
struct Item {
    const char* id;
    const char* title;
    const char* secret;
    int ageDays = 0;
    bool ignored = false;
};

// weak, reused twice, old, breached (once a list is chosen), fine, and a weak
// one already left out.
const Item items[] = {
    {"h1", "Weak site", "abc123"},
    {"h2", "Shared A", "pX7#qL2!vN9$rT4wKz"},
    {"h3", "Shared B", "pX7#qL2!vN9$rT4wKz"},
    {"h4", "Old server", "Gm4&yB8^cJ1*eH6%sD", 800},
    {"h5", "Leaked", "uF3@wQ5!nZ8#kR2$tY"},
    {"h6", "Fine", "aV9%mC4&xL7^pS1*dW"},
    {"h7", "Ignored weak", "123456", 0, true},
};

class PasswordHealthDialogTest : public PasswordsPageFixture {
protected:
    // The base SetUp runs first because auth, whose master key encrypts each secret here, belongs
    // to it. The page opens last, so the items are in storage before it can read them.
    void SetUp() override {
        PasswordsPageFixture::SetUp();
        for (const Item& item : items) {
            PasswordEntry e =
                entry(QString::fromLatin1(item.id), QString::fromLatin1(item.title), QStringLiteral("ann"));
            e.website =
                QStringLiteral("https://") + QString::fromLatin1(item.id) + QStringLiteral(".example");
            e.encryptedPassword =
                EncryptionService::encrypt(QString::fromLatin1(item.secret), *auth->masterKey());
            // Zero leaves the time as entry() set it; 800 puts Old server's last change 800 days
            // earlier, the number its finding must show.
            e.updatedAt.dateTime = e.updatedAt.dateTime.addDays(-item.ageDays);
            save(item.ignored ? passwordHealth::withIgnored(e, true) : e);
        }
        open();
    }

    // A breach list in its published form: sorted SHA-1 hashes with counts.
    QString writeBreachFile(const QList<QPair<QString, int>>& passwords) {
        // Each line becomes 40 hex digits in upper case, a colon and the count. The file is closed
        // when the function returns.
        QStringList lines;
        for (const auto& [password, count] : passwords) {
            lines << QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1)
                                             .toHex()
                                             .toUpper()) +
                         QLatin1Char(':') + QString::number(count);
        }
        // Unrelated neighbours around them, so the search has to move.
        for (int i = 0; i < 200; ++i) {
            lines << QString::fromLatin1(
                         QCryptographicHash::hash(QByteArray::number(i), QCryptographicHash::Sha1)
                             .toHex()
                             .toUpper()) +
                         QStringLiteral(":1");
        }
        // Sorted only after both groups are in, so the wanted hashes end up among the neighbours.
        // The hashes are equally long and in one case, so text order is hash order.
        lines.sort();
        const QString path = root.filePath(QStringLiteral("breaches.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        return path;
    }

    // A helper that returns a value can't use ASSERT, so failures are recorded with EXPECT and the
    // caller has to check the pointer for null.
    PasswordHealthDialog* openReport() {
        screen->healthButton()->click();
        auto* dialog = waitForDialog<PasswordHealthDialog>();
        EXPECT_NE(dialog, nullptr);
        if (dialog != nullptr) {
            activate(dialog);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->report().isRunning(); }, 10000));
        }
        return dialog;
    }

    // Keys go where a person's would: the modal dialog on top is the active window.
    static void activate(QDialog* dialog) {
        QApplication::setActiveWindow(dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    }

    // title → the findings line shown under it
    static QMap<QString, QString> rows(PasswordHealthDialog* dialog) {
        // A map keeps its keys sorted, whatever the order on screen, and two rows with one title
        // would fold into one. A row without a second line maps to an empty string.
        const QAbstractItemModel* model = PasswordHealthPage{dialog}.model();
        QMap<QString, QString> shown;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QStringList lines = model->index(r, 0).data().toString().split(QLatin1Char('\n'));
            shown.insert(lines.value(0), lines.value(1));
        }
        return shown;
    }

    static void selectTitle(PasswordHealthDialog* dialog, const QString& title) {
        const PasswordHealthPage page{dialog};
        for (int r = 0; r < page.model()->rowCount(); ++r) {
            // The line break is part of the match, so a title that only begins with the same words
            // isn't taken. Without a match the current row stays as it was.
            if (page.model()->index(r, 0).data().toString().startsWith(title + QLatin1Char('\n'))) {
                page.list()->setCurrentIndex(page.model()->index(r, 0));
            }
        }
    }
};

TEST_F(PasswordHealthDialogTest, ListsEachItemNeedingAttentionWithWhatWasFound) {
    PasswordHealthDialog* dialog = openReport();
    ASSERT_NE(dialog, nullptr);
    const QMap<QString, QString> shown = rows(dialog);
    // Leaked is absent because no breach list is chosen yet, Fine because nothing is wrong with
    // it, and Ignored weak because of its mark.
    EXPECT_EQ(shown.keys(), (QStringList{QStringLiteral("Old server"), QStringLiteral("Shared A"),
                                         QStringLiteral("Shared B"), QStringLiteral("Weak site")}));
    // Only part of each line is compared: the strength value after 强度约 is left open. Two items
    // sharing one password each count 1 other.
    const struct {
        const char* title;
        QString finding;
    } expected[] = {
        {"Weak site", QStringLiteral("强度约 ")},
        {"Shared A", QStringLiteral("与另外 1 个项目使用相同的密码")},
        {"Shared B", QStringLiteral("与另外 1 个项目使用相同的密码")},
        {"Old server", QStringLiteral("800 天未更改")},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.title);
        EXPECT_TRUE(shown.value(QString::fromUtf8(e.title)).contains(e.finding))
            << shown.value(e.title).toStdString();
    }
    // The item left out still counts as checked: 7 are stored, and h1 to h4 need attention.
    EXPECT_EQ(PasswordHealthPage{dialog}.statusLabel()->text(),
              QStringLiteral("已检查 7 个项目，4 个需要注意"));
}

TEST_F(PasswordHealthDialogTest, AChosenBreachListAddsTheBreachedItemsWithTheirCounts) {
    const QString breaches =
        writeBreachFile({{QStringLiteral("uF3@wQ5!nZ8#kR2$tY"), 4242}, {QStringLiteral("abc123"), 99}});
    PasswordHealthDialog* dialog = openReport();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(rows(dialog).contains(QStringLiteral("Leaked")));
    // Queued before the click that opens the file dialog. The path is captured by value, and an
    // ASSERT in here leaves only this function, not the test.
    DialogSeam::onNextDialog([breaches](QDialog* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(files, nullptr);
        files->selectFile(breaches);
        d->accept();
    });
    PasswordHealthPage{dialog}.breachButton()->click();
    // The row is part of the condition because isRunning() alone could be false before the new run
    // has begun.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !dialog->report().isRunning() && rows(dialog).contains(QStringLiteral("Leaked")); },
        10000));
    EXPECT_EQ(rows(dialog).value(QStringLiteral("Leaked")), QStringLiteral("在泄露数据中出现 4242 次"));
    EXPECT_TRUE(
        rows(dialog).value(QStringLiteral("Weak site")).endsWith(QStringLiteral("在泄露数据中出现 99 次")));
    EXPECT_EQ(PasswordHealthPage{dialog}.breachLabel()->text(), QStringLiteral("泄露密码文件：breaches.txt"));
}

TEST_F(PasswordHealthDialogTest, IgnoreHidesTheRowAndMarksTheStoredItem) {
    PasswordHealthDialog* dialog = openReport();
    ASSERT_NE(dialog, nullptr);
    selectTitle(dialog, QStringLiteral("Weak site"));
    PasswordHealthPage{dialog}.ignoreButton()->setFocus();
    QTest::keyClick(PasswordHealthPage{dialog}.ignoreButton(), Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rows(dialog).contains(QStringLiteral("Weak site")); }, 5000));
    EXPECT_EQ(rows(dialog).size(), 3);

    std::optional<PasswordEntry> weak;
    for (const PasswordEntry& e : testing::awaitTask(storage->getPasswordEntries())) {
        if (e.id == QStringLiteral("h1")) {
            weak = e;
        }
    }
    ASSERT_TRUE(weak.has_value());
    EXPECT_TRUE(passwordHealth::isIgnored(*weak));
    ASSERT_TRUE(weak->customFields.has_value());
    // Checks the stored form itself, a custom field, as well as isIgnored(), so a changed key or
    // value would show here.
    EXPECT_TRUE(std::ranges::find(*weak->customFields,
                                  std::pair{QStringLiteral("health.ignore"), QStringLiteral("true")}) !=
                weak->customFields->end());

    // A new run leaves it out too.
    dialog->reject();
    // A new dialog runs the report again, so the row stays away because of the item's mark and not
    // because the old list dropped it.
    dialog = openReport();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(rows(dialog).contains(QStringLiteral("Weak site")));
}

TEST_F(PasswordHealthDialogTest, AnIgnoreMarkThatCannotBeStoredKeepsTheRow) {
    PasswordHealthDialog* dialog = openReport();
    ASSERT_NE(dialog, nullptr);
    selectTitle(dialog, QStringLiteral("Weak site"));
    // Writes fail only from here on, so the items are stored and the report is built normally
    // first.
    files->failWrites();
    QTest::mouseClick(PasswordHealthPage{dialog}.ignoreButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitForNotice(QStringLiteral("无法保存忽略标记"), NoticeKind::failure));
    // Meaningful only after the notice: right after the click the row would still be there
    // whatever the save did.
    EXPECT_TRUE(rows(dialog).contains(QStringLiteral("Weak site")));
    for (const PasswordEntry& e : testing::awaitTask(storage->getPasswordEntries())) {
        if (e.id == QStringLiteral("h1")) {
            EXPECT_FALSE(passwordHealth::isIgnored(e));
        }
    }
}

TEST_F(PasswordHealthDialogTest, ShortcutOpensTheReportAndEnterOpensTheChosenItemForEditing) {
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    screen->cardView()->setFocus();
    QTest::keyClick(screen->cardView(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    auto* dialog = waitForDialog<PasswordHealthDialog>();
    ASSERT_NE(dialog, nullptr);
    activate(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->report().isRunning(); }, 10000));
    selectTitle(dialog, QStringLiteral("Old server"));
    PasswordHealthPage{dialog}.list()->setFocus();
    QTest::keyClick(PasswordHealthPage{dialog}.list(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screen->pageState().panel() == PasswordsPageState::Panel::edit; }, 5000));
    ASSERT_TRUE(screen->pageState().entryInPanel().has_value());
    EXPECT_EQ(screen->pageState().entryInPanel()->id, QStringLiteral("h4"));
    EXPECT_TRUE(DialogSeam::visibleDialogs().isEmpty());
}

TEST_F(PasswordHealthDialogTest, ScreenReadersHearNamedControlsAndRowsButNeverASecret) {
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(screen->healthButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("密码健康"));

    PasswordHealthDialog* dialog = openReport();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(unnamedControls(dialog), QStringList());
    const QStringList heard = itemTexts(PasswordHealthPage{dialog}.list());
    EXPECT_TRUE(heard.join(QLatin1Char('\n')).contains(QStringLiteral("Weak site：强度约")));
    for (const Item& item : items) {
        EXPECT_FALSE(heard.join(QLatin1Char('\n')).contains(QString::fromLatin1(item.secret))) << item.secret;
    }
    QTest::keyClick(PasswordHealthPage{dialog}.list(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return DialogSeam::visibleDialogs().isEmpty(); }, 3000));
}

}  // namespace
}  // namespace qm::test
