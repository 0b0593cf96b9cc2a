/*
 * Walks the accessibility tree of the unlocked window, section by section, and then of a series of
 * dialogs, and collects what a screen reader would miss as lines of text. The recursive walk only
 * gathers; one expectation per page or dialog then reports the whole list, so a single run shows
 * the problems of many places. Pages and dialogs must be on screen before they are walked, because
 * invisible nodes are skipped together with what lies below them.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <functional>

#include "support/ShellFixture.h"
#include "support/pages/HomePages.h"
#include "ui/auth/ChangePasswordDialog.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/backup/ExportSuccessDialog.h"
#include "ui/backup/StorageDirectoryDialog.h"
#include "ui/health/PasswordHealthDialog.h"
#include "ui/home/HomeScreen.h"
#include "ui/passwords/AddGroupDialog.h"
#include "ui/passwords/PasswordsScreen.h"
#include "ui/settings/SettingsDialogs.h"
#include "ui/sync/ApiHelpDialog.h"
#include "ui/sync/EncryptionChoiceDialog.h"
#include "ui/sync/SyncSettingsDialog.h"
#include "ui/totp/AddTotpDialog.h"

namespace qm::test {
namespace {

using AccessibilityWalkTest = ShellFixture;
using testing::HomePage;

// Roles that need a name of their own when they can take the focus. Lists, tables and trees count
// too, since a reader announces the container on entering it; static text and other roles do not.
bool isControl(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::SpinBox:
        case QAccessible::Slider:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::PageTab:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
            return true;
        default:
            return false;
    }
}

// Builds the label for a report, such as QPushButton#save (Save). An interface need not have a
// QObject behind it, as with items of a view; those are written as a question mark.
QString describe(QAccessibleInterface* face) {
    QObject* object = face->object();
    QString text =
        object != nullptr ? QString::fromUtf8(object->metaObject()->className()) : QStringLiteral("?");
    if (object != nullptr && !object->objectName().isEmpty()) {
        text += QLatin1Char('#') + object->objectName();
    }
    return text + QStringLiteral(" (") + face->text(QAccessible::Name) + QLatin1Char(')');
}

// What a screen reader would stumble over below this node: a control it can
// reach without a name, a field's decoration offered as a button, a shown
// value that the accessible texts do not carry.
void walk(QAccessibleInterface* face, QStringList& problems, int depth = 0) {
    // Also catches the null that child() may return below. The limit of 60 levels ends the
    // recursion should a tree lead back into itself, and an invisible node ends its whole branch.
    if (face == nullptr || depth > 60 || face->state().invisible) {
        return;
    }
    // Trimmed, so a name of blanks counts as no name.
    const QString name = face->text(QAccessible::Name).trimmed();
    QObject* object = face->object();
    if (face->state().focusable && isControl(face->role()) && name.isEmpty()) {
        problems << QStringLiteral("unnamed control: ") + describe(face);
    }
    // Buttons placed inside a line edit, such as an icon at its edge, are children of the edit.
    // One without a name, or with just the field's own name, tells a listener nothing about what
    // pressing it does.
    if (object != nullptr && qobject_cast<QLineEdit*>(object->parent()) != nullptr &&
        face->role() == QAccessible::PushButton) {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(object->parent());
        if (name.isEmpty() || (field != nullptr && name == field->text(QAccessible::Name).trimmed())) {
            problems << QStringLiteral("decoration as a button: ") + describe(face);
        }
    }
    // An accessible name set on a label replaces its text for the reader. A label reading 2.1.0
    // but named Version is announced as Version, so 2.1.0 has to turn up in the value or the
    // description.
    if (auto* label = qobject_cast<QLabel*>(object); label != nullptr && !label->text().isEmpty()) {
        QTextDocument document;
        document.setHtml(label->text());
        // Only labels marked as plain text are taken literally; others go through the document
        // first, so formatting tags drop out and just the visible words are compared.
        const QString shown =
            (label->textFormat() == Qt::PlainText ? label->text() : document.toPlainText()).trimmed();
        // Newlines between the three parts keep a one-line text from matching across the end of
        // one and the start of the next.
        const QString heard = name + QLatin1Char('\n') + face->text(QAccessible::Value) + QLatin1Char('\n') +
                              face->text(QAccessible::Description);
        if (!shown.isEmpty() && !heard.contains(shown)) {
            problems << QStringLiteral("value hidden behind \"") + name + QStringLiteral("\": ") + shown;
        }
    }
    for (int i = 0; i < face->childCount(); ++i) {
        walk(face->child(i), problems, depth + 1);
    }
}

// Reports without stopping the test, so the remaining pages and dialogs are still walked after a
// failure.
void expectNoProblems(QWidget* root) {
    QStringList problems;
    walk(QAccessible::queryAccessibleInterface(root), problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// Every page of the unlocked window (with the side panels open) and every
// dialog, as the accessibility tree presents them.
TEST_F(AccessibilityWalkTest, EveryPageAndDialogNamesItsControlsAndShowsItsValues) {
    HomeScreen* home = openHome();
    ASSERT_NE(home, nullptr);
    QWidget* window = home->window();
    window->resize(1200, 800);
    for (int section = 0; section < 5; ++section) {
        SCOPED_TRACE(HomeScreen::sectionLabel(section).toStdString());
        home->selectSection(section);
        // Lets the page settle after the switch, so the tree holds what it finally shows.
        QTest::qWait(50);
        expectNoProblems(window);
    }
    home->toggleCollapsed();
    home->selectSection(0);
    auto* passwords = qobject_cast<PasswordsScreen*>(HomePage{home}.sectionPage());
    ASSERT_NE(passwords, nullptr);
    // The add panel belongs to the passwords page, so section 0 has to be current before it is
    // opened.
    passwords->pageState().toggleAddPanel();
    QTest::qWait(50);
    {
        SCOPED_TRACE("add panel, side bar expanded");
        expectNoProblems(window);
    }

    // Holds a factory rather than a dialog: each one is built on its turn, under its own trace,
    // and is not yet in the tree while the others are walked.
    struct Dialog {
        const char* name;
        std::function<QDialog*()> make;
    };
    Registry& r = *registry;
    // The password dialogs need a callback to verify an entry. Nothing here submits one, so a
    // refusal is enough.
    const auto never = [](QString) -> QCoro::Task<bool> { co_return false; };
    const Dialog dialogs[] = {
        {"add authenticator", [&] { return new AddTotpDialog(r, window); }},
        {"sync settings", [&] { return new SyncSettingsDialog(r, window); }},
        {"storage directory",
         [&] { return new StorageDirectoryDialog(r, QStringLiteral("/home/me/.quillmere"), window); }},
        {"change password", [&] { return new ChangePasswordDialog(r, window); }},
        {"password proof",
         [&] {
             return new MasterPasswordDialog(QStringLiteral("复制密码"), QStringLiteral("请输入主密码以继续"),
                                             never, window);
         }},
        {"new upload password",
         [&] {
             auto* d = new MasterPasswordDialog(QStringLiteral("输入加密密码"),
                                                QStringLiteral("此密码将用于加密备份数据"), never, window);
             // Called before the dialog is shown, so this second use of the same class is walked
             // in its confirming form.
             d->requireConfirmation();
             return d;
         }},
        {"exported backup",
         [&] { return new ExportSuccessDialog(QStringLiteral("/home/me/backup.json"), window); }},
        {"password health", [&] { return new PasswordHealthDialog(r, window); }},
        {"add group", [&] { return new AddGroupDialog(window); }},
        {"encryption choice", [&] { return new EncryptionChoiceDialog(window); }},
        {"api help", [&] { return new ApiHelpDialog(window); }},
        {"theme colour",
         [&] {
             return new ThemeColorDialog(
                 0xFF2196F3, [](quint32) -> QCoro::Task<> { co_return; }, window);
         }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        QDialog* dialog = d.make();
        // The dialog deletes itself once closed and must not be touched after close() at the end
        // of the loop. If the assertion below returns early, the parent window still owns it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        // Waits until the dialog is really on screen; before that its nodes could be invisible and
        // the walk would pass without looking at them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QTest::qWait(20);
        expectNoProblems(dialog);
        dialog->close();
    }
}

}  // namespace
}  // namespace qm::test
