/*
 * Builds a complete unlocked vault in a temporary directory for tests of screens, with in-memory
 * credentials and scripted biometrics in place of the system's. TestVault creates the services in
 * order of dependence, hands them to a Registry as overrides, and waits for the settings before a
 * screen can be made from it. Screens and dialogs refer to the registry, so they have to be gone
 * before it; the destructor sees to that order. The free functions below find buttons, answer
 * password prompts and read notices for the tests that use it.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "boxstore/BoxFileSystem.h"
#include "core/backup/BackupService.h"
#include "core/encryption/EncryptionService.h"
#include "core/models/PasswordEntry.h"
#include "core/security/AuthService.h"
#include "core/storage/StorageService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "state/registry/Providers.h"
#include "state/registry/SecurityProviders.h"
#include "state/registry/ServiceProviders.h"
#include "state/settings/SettingsNotifier.h"
#include "support/AwaitTask.h"
#include "support/DialogDriver.h"
#include "support/pages/AuthPages.h"
#include "ui/auth/MasterPasswordDialog.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
using testing::MasterPasswordPage;

// Folders inside one temporary directory.
class TemporaryFolders : public Folders {
public:
    explicit TemporaryFolders(QString root) : _root(std::move(root)) {}
    QString documents() const override { return _root + QStringLiteral("/documents"); }
    QString downloads() const override { return _root + QStringLiteral("/downloads"); }
    QString temporary() const override { return _root + QStringLiteral("/tmp"); }

private:
    QString _root;
};

// One unlocked installation: its own credential store, master password,
// vault directory, folders and registry, and a window to put screens in.
struct TestVault {
    // The order matters. The master password comes first so that there is a key when storage asks
    // for one, the overrides come before the first read from the registry, and the data directory
    // is written before the settings that are read next.
    explicit TestVault(const QString& masterPassword) {
        store = std::make_shared<InMemoryCredentialStore>();
        auth = std::make_shared<AuthService>(store, std::make_shared<ScriptedBiometricAuthenticator>());
        testing::awaitTask(auth->setupMasterPassword(masterPassword));
        folders = std::make_shared<TemporaryFolders>(root.path());
        // Captured by value, so the key supplier keeps the AuthService alive for as long as the
        // storage service holds the supplier.
        std::shared_ptr<AuthService> keys = auth;
        storage = std::make_shared<StorageService>([keys] { return keys->masterKeyCopy(); },
                                                   BoxFileSystem::standard(), folders->documents());
        testing::awaitTask(storage->init(dataDirectory()));
        registry = std::make_unique<Registry>();
        // Converted to the base pointer by hand, as the override is for the interface and not for
        // the test double.
        registry->overrideWithValue(credentialStoreProvider, std::shared_ptr<CredentialStore>(store));
        registry->overrideWithValue(authServiceProvider, auth);
        registry->overrideWithValue(storageServiceProvider, storage);
        registry->overrideWithValue(foldersProvider, std::shared_ptr<Folders>(folders));
        testing::awaitTask(store->write(QStringLiteral("data_directory"), dataDirectory()));
        auto settings = registry->read(settingsProvider);
        (void)QTest::qWaitFor([&] { return !settings->state().isLoading(); }, 5000);
        window = std::make_unique<QWidget>();
        window->resize(1000, 760);
        // The window owns the layout; show() relies on it being there.
        new QVBoxLayout(window.get());
    }

    // Takes the interface down before the services. Open dialogs are rejected first, then the
    // window goes with the screens in it, and the registry they refer to goes last.
    ~TestVault() {
        for (QDialog* dialog : DialogSeam::visibleDialogs()) {
            dialog->reject();
        }
        window.reset();
        // Runs pending deleteLater() calls now, as no event loop may turn again before the
        // registry is destroyed. The second call does the same for objects released by the
        // registry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString dataDirectory() const { return root.filePath(QStringLiteral("vault")); }
    // Dereferences the copy without a check, which holds because the constructor has set the
    // master password.
    SecureBytes key() const { return *auth->masterKeyCopy(); }

    // Puts the screen into the window and shows it.
    template <typename Screen>
    Screen* show() {
        // The window becomes the owner, so the returned pointer is valid until the vault is
        // destroyed. A second call adds another screen below the first.
        auto* screen = new Screen(*registry, window.get());
        window->layout()->addWidget(screen);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return screen;
    }

    void addPassword(const QString& id, const QString& title, const QString& secret) {
        PasswordEntry entry;
        entry.id = id;
        entry.title = title;
        entry.username = QStringLiteral("user-") + id;
        entry.groupId = QStringLiteral("default");
        // Encrypted with the same master key that the storage service gets from its supplier, so a
        // screen can decrypt the entry like one made by a user.
        entry.encryptedPassword = EncryptionService::encrypt(secret, key());
        entry.createdAt = Timestamp::now();
        entry.updatedAt = entry.createdAt;
        testing::awaitTask(storage->savePasswordEntry(entry));
    }

    QStringList titles() {
        QStringList list;
        for (const PasswordEntry& entry : testing::awaitTask(storage->getPasswordEntries())) {
            list.append(entry.title);
        }
        return list;
    }

    // Declared first and so destroyed last: the directory is removed once the services that keep
    // files in it are gone.
    QTemporaryDir root;
    std::shared_ptr<InMemoryCredentialStore> store;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<TemporaryFolders> folders;
    std::shared_ptr<StorageService> storage;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<QWidget> window;
};

using testing::waitForDialog;
using testing::waitForNotice;

// The push button of a dialog with that text.
inline QPushButton* buttonNamed(QWidget* dialog, const QString& text) {
    // Returns the first match by visible text or accessible name, so buttons that show just an
    // icon are found too, and null if there is none.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == text || button->accessibleName() == text) {
            return button;
        }
    }
    return nullptr;
}

// Types into a password dialog and confirms; returns once it closed or
// showed an error.
inline void answerPassword(QDialog* dialog, const QString& password) {
    auto* prompt = qobject_cast<MasterPasswordDialog*>(dialog);
    // Ends this helper but not the calling test, which goes on with the failure recorded.
    ASSERT_NE(prompt, nullptr);
    MasterPasswordPage{prompt}.field()->edit()->clear();
    QTest::keyClicks(MasterPasswordPage{prompt}.field()->edit(), password);
    // The confirmation field is null when the dialog asks for an existing password. When a new one
    // is being set, it gets the same text, so the two agree.
    if (LabeledField* again = MasterPasswordPage{prompt}.confirmationField()) {
        again->edit()->clear();
        QTest::keyClicks(again->edit(), password);
    }
    QTest::keyClick(MasterPasswordPage{prompt}.field()->edit(), Qt::Key_Return);
}

// Every notice since the test began, oldest first.
inline QList<NoticeOverlay::Record> notices() {
    // Returns a copy, so clearing the history later does not change a list already taken. The test
    // has to clear the history at its start for older notices to be left out.
    return NoticeOverlay::history();
}

}  // namespace qm::test
