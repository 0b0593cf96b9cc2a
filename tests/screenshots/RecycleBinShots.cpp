/*
 * Shoots the recycle bin and the password history panel over a vault filled through the same
 * notifiers the application uses. The order matters: storage is opened first, the home screen is
 * unlocked to obtain the master key, and entries are then added, edited and deleted. Three
 * passwords and one TOTP entry end up deleted, while the twice-edited GitHub entry stays and
 * supplies the history. The asynchronous calls are waited for one by one, so each step sees the
 * result of the one before.
 */
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include "Screenshots.h"
#include "core/encryption/EncryptionService.h"
#include "state/passwords/PasswordEntriesNotifier.h"
#include "state/recyclebin/RecycleBinNotifier.h"
#include "state/registry/ServiceProviders.h"
#include "state/totp/TotpEntriesNotifier.h"
#include "support/ShownTexts.h"
#include "support/pages/RecycleBinPages.h"
#include "ui/passwords/PasswordCardView.h"
#include "ui/passwords/PasswordForm.h"
#include "ui/passwords/PasswordHistoryPanel.h"
#include "ui/passwords/PasswordListModel.h"
#include "ui/passwords/PasswordsScreen.h"
#include "ui/recyclebin/RecycleBinScreen.h"

namespace qm {

namespace {
using testing::RecycleBinPage;

// Builds an entry whose password is already encrypted with the given key. Both timestamps come
// from one reading of the clock, so a new entry does not look edited.
PasswordEntry item(const QString& id, const QString& title, const QString& username, const QString& secret,
                   const SecureBytes& key) {
    PasswordEntry entry;
    entry.id = id;
    entry.title = title;
    entry.username = username;
    entry.website = QStringLiteral("https://example.com");
    entry.encryptedPassword = EncryptionService::encrypt(secret, key);
    entry.groupId = QStringLiteral("default");
    entry.createdAt = entry.updatedAt = Timestamp::now();
    return entry;
}

}  // namespace

// The recycle bin page (from the passwords toolbar) and the history in the
// edit panel, over a vault in the temporary HOME.
QM_SCREENSHOTS(RecycleBin) {
    auto storage = shots.shell.registry->read(storageServiceProvider);
    // The home directory follows the HOME variable, which the main program points at a temporary
    // folder before any area runs.
    QCoro::waitFor(storage->init(QDir::home().filePath(QStringLiteral("shots-vault"))));
    HomeScreen* home = shots.openHome();
    // The key is taken after unlocking and cloned, so the entries below are encrypted with a copy
    // held by this function.
    const SecureBytes key = shots.require(shots.shell.auth.get(), "auth")->masterKey()->clone();
    auto entries = shots.shell.registry->read(passwordEntriesProvider);
    for (const auto& [id, title, user] :
         {std::tuple{"a", QStringLiteral("GitHub"), "octocat"},
          std::tuple{"b", qm::testing::sample("公司邮箱", "Work email"), "zhang.san@example.com"},
          std::tuple{"c", qm::testing::sample("家里的 WiFi", "Home Wi-Fi"), "home-5G"},
          std::tuple{"d", qm::testing::sample("招商银行信用卡", "Chase credit card"), "6225 **** 1234"}}) {
        QCoro::waitFor(entries->addEntry(
            item(QString::fromUtf8(id), title, QString::fromUtf8(user), QStringLiteral("old-secret"), key)));
    }
    // Two edits of GitHub: a new password, then a new user name.
    PasswordEntry edited = item(QStringLiteral("a"), QStringLiteral("GitHub"), QStringLiteral("octocat"),
                                QStringLiteral("new-secret"), key);
    // Reuses the id "a", so it replaces the stored entry instead of adding a fifth.
    QCoro::waitFor(entries->updateEntry(edited));
    edited.username = QStringLiteral("octo-cat");
    QCoro::waitFor(entries->updateEntry(edited));
    TotpEntry totp;
    totp.id = QStringLiteral("t1");
    totp.issuer = QStringLiteral("Google");
    totp.account = QStringLiteral("zhang.san@gmail.com");
    totp.secret = QStringLiteral("JBFHX9CSUMMI2IFV");
    totp.createdAt = totp.updatedAt = Timestamp::now();
    auto totpEntries = shots.shell.registry->read(totpEntriesProvider);
    QCoro::waitFor(totpEntries->addEntry(totp));
    QCoro::waitFor(entries->loadEntries());
    // Deletes everything except "a", which is why the list is later expected to hold a single row.
    for (const char* id : {"b", "c", "d"}) {
        QCoro::waitFor(entries->deleteEntry(QString::fromLatin1(id)));
    }
    QCoro::waitFor(totpEntries->deleteEntry(QStringLiteral("t1")));

    home->selectSection(0);
    auto* passwords = shots.require(shots.shell.page<PasswordsScreen>(), "passwords page");
    QTest::mouseClick(passwords->recycleBinButton(), Qt::LeftButton);
    // The wait below gives the bin up to three seconds to enable its empty button, taken as the
    // sign that its contents have arrived. The result is ignored, so a timeout still yields a
    // picture.
    auto* bin = shots.require(shots.shell.page<RecycleBinScreen>(), "recycle bin page");
    (void)QTest::qWaitFor([bin] { return RecycleBinPage{bin}.emptyButton()->isEnabled(); }, 3000);
    shots.save(QStringLiteral("recycle-bin"));

    shots.shell.nav().pop();
    // Looked up again after leaving the bin instead of relying on the earlier pointer.
    passwords = shots.require(shots.shell.page<PasswordsScreen>(), "passwords page again");
    (void)QTest::qWaitFor([passwords] { return passwords->model()->rowCount() == 1; }, 3000);
    // With one row left, index 0 is the GitHub entry. Opening it before the deletions had reached
    // the model could pick another.
    QCoro::waitFor(passwords->openForEdit(passwords->model()->entryAt(0)));
    PasswordForm* form = shots.require(passwords->form(), "edit form");
    PasswordHistoryPanel* history = shots.require(form->historyPanel(), "history panel");
    history->list()->setFocus();
    // The history sits below the fields: scroll it into view.
    history->list()->setCurrentRow(0);
    // Lets the event loop lay out the form first, since scrolling depends on final positions.
    QTest::qWait(100);
    // Found by object name. If there is no such area the picture is taken unscrolled.
    if (auto* scroll = form->findChild<QScrollArea*>(QStringLiteral("qmFormFields"))) {
        scroll->ensureWidgetVisible(history);
    }
    shots.save(QStringLiteral("passwords-history"));
}

}  // namespace qm
