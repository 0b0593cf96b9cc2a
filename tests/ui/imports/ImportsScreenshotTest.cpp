/*
 * Takes one vault with three passwords through a CSV import and on to the password health dialog,
 * grabbing five pictures on the way. The order is fixed, because the steps work on what earlier
 * ones left on screen or in the vault. save() also hands the widget to a check of its English
 * texts, so a run can fail although no pixel is compared.
 */
#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "core/health/PasswordHealth.h"
#include "state/health/HealthReport.h"
#include "support/ShownTexts.h"
#include "support/pages/ImportsPages.h"
#include "ui/foundation/AppTheme.h"
#include "ui/health/PasswordHealthDialog.h"
#include "ui/imports/ForeignImportPreviewDialog.h"
#include "ui/passwords/PasswordsScreen.h"
#include "ui/sync/SyncScreen.h"
#include "ui/sync/VaultScreenFixture.h"
#include "ui/widgets/SettingsCard.h"

namespace qm::test {
namespace {
using testing::ForeignImportPreviewPage;

// Writes PNGs of the import preview, its summary notice and the health view
// when QM_SCREENSHOT_DIR names a folder; skipped otherwise. For looking at,
// not for asserting on pixels.
void save(QWidget* widget, const QString& name) {
    QTest::qWait(250);  // let spinners and layouts settle
    widget->grab().save(QDir(qEnvironmentVariable("QM_SCREENSHOT_DIR")).filePath(name));
    testing::expectReadableEnglish(widget, name);
}

TEST(ImportsScreenshots, PreviewSummaryAndHealthView) {
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOT_DIR")) {
        GTEST_SKIP() << "QM_SCREENSHOT_DIR not set";
    }
    AppTheme::apply(AppTheme::current());
    // The notice history is shared by the whole process. A notice left by an earlier test would
    // end the wait for the import summary at once.
    NoticeOverlay::history().clear();
    DialogSeam::clearHooks();
    TestVault vault(QStringLiteral("master password one"));
    // Gives the health view something to report: p1 is short, and p2 and p3 share one password.
    vault.addPassword(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("abc123"));
    vault.addPassword(QStringLiteral("p2"), QStringLiteral("Bank"), QStringLiteral("pX7#qL2!vN9$rT4wKz"));
    vault.addPassword(QStringLiteral("p3"), QStringLiteral("Shop"), QStringLiteral("pX7#qL2!vN9$rT4wKz"));
    const QString path = vault.root.filePath(QStringLiteral("bitwarden.csv"));
    {
        // The block ends the file's life before the import starts, so the buffered text is flushed
        // and closed by then.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_"
            "totp\n"
            "Email,,login,Work mail,,,0,https://mail.example.com,ann@example.com,pw-1,\n"
            "Shopping,,login,Online store with a rather long name to see how the table copes,,,0,"
            "https://store.example.com,ann,pw-2,JBSWY3DPEHPK3PXP\n"
            ",,note,Wi-Fi at home,\"SSID: home\nKey in the drawer\",,0,,,,\n"
            ",,login,Mail,,,0,,user-p1,abc123,\n"
            ",,identity,Passport,,,0,,,,\n"
            ",,login,Broken TOTP,,,0,https://b.example.com,bob,pw-3,not*base32\n");
    }
    auto* sync = vault.show<SyncScreen>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync->errorText().isEmpty(); }, 5000));
    save(vault.window.get(), QStringLiteral("sync-page-with-import-entry.png"));

    // The hook has to be in place before importFromOtherApp() opens the file dialog, since it does
    // the choosing that a user would do.
    DialogSeam::onNextDialog([path](QDialog* d) {
        qobject_cast<QFileDialog*>(d)->selectFile(path);
        d->accept();
    });
    sync->importFromOtherApp();
    auto* preview = waitForDialog<ForeignImportPreviewDialog>();
    ASSERT_NE(preview, nullptr);
    save(preview, QStringLiteral("import-preview.png"));
    ForeignImportPreviewPage{preview}.confirmButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !NoticeOverlay::history().isEmpty(); }, 5000));
    save(vault.window.get(), QStringLiteral("import-summary-notice.png"));

    auto* page = new PasswordsScreen(*vault.registry, vault.window.get());
    // removeWidget() only ends the layout's hold on the screen. It stays a visible child of the
    // window until hide() is called.
    vault.window->layout()->removeWidget(sync);
    sync->hide();
    vault.window->layout()->addWidget(page);
    vault.window->resize(1200, 800);
    page->show();
    QTest::qWait(300);
    save(vault.window.get(), QStringLiteral("passwords-toolbar.png"));
    page->healthButton()->click();
    auto* health = waitForDialog<PasswordHealthDialog>();
    ASSERT_NE(health, nullptr);
    // The report is computed while the dialog is already open, so the picture waits up to 10
    // seconds for the finished result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !health->report().isRunning(); }, 10000));
    save(health, QStringLiteral("health-view.png"));
    health->reject();
}

}  // namespace
}  // namespace qm::test
