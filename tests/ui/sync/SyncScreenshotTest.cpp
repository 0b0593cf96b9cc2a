/*
 * Seeds a TestVault with one password and an enabled sync configuration, then opens the sync page
 * and the dialogs around it one after another and photographs each. The pictures go through
 * save(), which also checks the widget's text with expectReadableEnglish, so a run can fail on
 * wording even though no pixels are compared. The configuration is stored before the first screen
 * is built, because the page and the settings dialogs take their content from it. Dialogs are
 * parented to the vault's window and live on the stack below the vault.
 */
#include <algorithm>

#include <QDir>
#include <QFileDialog>

#include "support/ShownTexts.h"
#include "support/pages/SyncPages.h"
#include "ui/backup/ExportSuccessDialog.h"
#include "ui/backup/ImportConfirmDialog.h"
#include "ui/backup/StorageDirectoryDialog.h"
#include "ui/sync/ApiHelpDialog.h"
#include "ui/sync/SyncScreen.h"
#include "ui/sync/SyncSettingsDialog.h"
#include "ui/sync/VaultScreenFixture.h"

namespace qm::test {
namespace {
using testing::SyncSettingsPage;

// Writes PNGs of the sync page and its dialogs when QM_SCREENSHOT_DIR names
// a folder; skipped otherwise. For looking at, not for asserting on pixels.
void save(QWidget* widget, const QString& name) {
    QTest::qWait(250);  // let spinners and layouts settle
    // grab() renders the widget itself, so other windows lying over it do not end up in the
    // picture.
    widget->grab().save(QDir(qEnvironmentVariable("QM_SCREENSHOT_DIR")).filePath(name));
    testing::expectReadableEnglish(widget, name);
}

// The argument is taken by value, so the coroutine frame holds its own copy. The lambdas that call
// this are plain functions, and nothing in the returned task refers back to their captures.
QCoro::Task<std::optional<BackupInfo>> infoOf(std::optional<BackupInfo> info) {
    co_return info;
}

TEST(SyncScreenshots, SyncPageAndItsDialogs) {
    if (qEnvironmentVariableIsEmpty("QM_SCREENSHOT_DIR")) {
        GTEST_SKIP() << "QM_SCREENSHOT_DIR not set";
    }
    TestVault vault(QStringLiteral("master password one"));
    vault.addPassword(QStringLiteral("p1"), QStringLiteral("Mail"), QStringLiteral("secret-1"));
    SyncConfig config;
    config.enabled = true;
    config.endpointUrl = QStringLiteral("https://sync.example.org/api/v1/sync");
    config.token = QStringLiteral("stored-token");
    testing::awaitTask(vault.registry->read(settingsProvider)->updateSyncConfig(config));
    vault.window->resize(1000, 760);
    vault.show<SyncScreen>();
    save(vault.window.get(), QStringLiteral("sync-page.png"));

    struct AuthShot {
        SyncAuthType type;
        const char* file;
    };
    for (const AuthShot& shot : {AuthShot{SyncAuthType::bearer, "sync-settings-bearer.png"},
                                 AuthShot{SyncAuthType::basic, "sync-settings-basic.png"},
                                 AuthShot{SyncAuthType::custom, "sync-settings-custom.png"}}) {
        // A new dialog for each type, so text typed for the basic picture does not carry over into
        // the custom one.
        SyncSettingsDialog dialog(*vault.registry, vault.window.get());
        dialog.setAuthType(shot.type);
        if (shot.type == SyncAuthType::basic) {
            SyncSettingsPage{&dialog}.usernameField()->edit()->setText(QStringLiteral("alice"));
            SyncSettingsPage{&dialog}.passwordField()->edit()->setText(QStringLiteral("secret"));
            // Replaces the stored https address with an http one, so this picture shows the dialog
            // with credentials bound for an unencrypted address.
            SyncSettingsPage{&dialog}.addressField()->edit()->setText(
                QStringLiteral("http://sync.example.org/api/v1/sync"));
        }
        dialog.resize(600, 720);
        dialog.show();
        save(&dialog, QString::fromLatin1(shot.file));
    }

    // The dialog as a window of that size leaves room for it.
    for (const QSize size : {QSize(800, 600), QSize(1400, 900)}) {
        vault.window->resize(size);
        SyncSettingsDialog dialog(*vault.registry, vault.window.get());
        dialog.adjustSize();
        // Caps the height 40 below the window's: at most 560 for the 600 high window and 860 for
        // the 900 high one. A dialog whose natural height is smaller keeps it.
        dialog.resize(dialog.width(), std::min(dialog.height(), size.height() - 40));
        dialog.show();
        save(&dialog, QStringLiteral("sync-settings-%1x%2.png").arg(size.width()).arg(size.height()));
    }
    vault.window->resize(1000, 760);

    // Declared after the vault and therefore destroyed before it. Otherwise the window would
    // delete a child that lives on the stack.
    ApiHelpDialog help(vault.window.get());
    help.show();
    save(&help, QStringLiteral("sync-api-help.png"));

    BackupInfo info;
    info.version = QStringLiteral("1.0");
    info.encrypted = true;
    info.exportedAt = QStringLiteral("2026-01-20T10:00:00.000");
    info.fileSize = 48213;
    ImportConfirmDialog confirm(
        QStringLiteral("/home/user/Downloads/quillmere_backup.json"),
        [info](QString) { return infoOf(info); }, vault.window.get());
    confirm.show();
    save(&confirm, QStringLiteral("backup-import-confirm.png"));
    // The reader yields no BackupInfo here, which puts the dialog into its state for a file it
    // cannot make sense of.
    ImportConfirmDialog unreadable(
        QStringLiteral("/tmp/notes.json"), [](QString) { return infoOf(std::nullopt); }, vault.window.get());
    unreadable.show();
    save(&unreadable, QStringLiteral("backup-import-unreadable.png"));

    ExportSuccessDialog success(
        QStringLiteral("/home/user/Downloads/quillmere_backup_2026-01-20T10-00-00.000.json"),
        vault.window.get());
    success.show();
    save(&success, QStringLiteral("backup-export-success.png"));

    StorageDirectoryDialog storage(*vault.registry, vault.dataDirectory(), vault.window.get());
    storage.show();
    save(&storage, QStringLiteral("storage-directory.png"));
}

}  // namespace
}  // namespace qm::test
