/*
 * Gives page tests an unlocked vault on disk, a registry wired to test doubles, and helpers that
 * fill the vault, open the page and click on it. The credential store and the auth service are
 * static and live for a whole suite, while storage, registry and clipboard are rebuilt in SetUp().
 * Tests usually store data with save() and storeGroup(), then call open(), which returns once both
 * lists have loaded. The helpers that use screen need open() to have run first.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/encryption/EncryptionService.h"
#include "core/security/AuthService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "state/passwords/PasswordEntriesNotifier.h"
#include "state/passwords/PasswordGroupsNotifier.h"
#include "state/registry/PlatformProviders.h"
#include "state/registry/Registry.h"
#include "state/registry/SecurityProviders.h"
#include "state/settings/SettingsNotifier.h"
#include "support/AwaitTask.h"
#include "support/DialogDriver.h"
#include "support/FailingFileSystem.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/passwords/PasswordCardDelegate.h"
#include "ui/passwords/PasswordCardView.h"
#include "ui/passwords/PasswordListModel.h"
#include "ui/passwords/PasswordsScreen.h"

namespace qm::test {

using testing::waitForDialog;

// Records what was put on the clipboard and how.
class RecordingClipboard : public Clipboard {
public:
    // The flag tells which setter was used, so a test can check that a password was copied as a
    // secret and not as plain text.
    struct Write {
        QString text;
        bool secret = false;
    };
    void setText(const QString& text) override { writes.push_back({text, false}); }
    void setSecretText(const QString& text) override { writes.push_back({text, true}); }
    // Reads back the newest write, secret or not, and gives nullopt before the first one.
    std::optional<QString> text() const override {
        return writes.empty() ? std::nullopt : std::optional(writes.back().text);
    }
    std::optional<QByteArray> imageBytes() const override { return std::nullopt; }

    std::vector<Write> writes;
};

// An unlocked vault in a temporary folder (box writes fail on request:
// files->failWrites()), its registry and a passwords page in a window of its
// own.
class PasswordsPageFixture : public ::testing::Test {
protected:
    // Runs once per suite, so the master password is set up a single time and its key is shared by
    // the tests of that suite.
    static void SetUpTestSuite() {
        store = std::make_shared<InMemoryCredentialStore>();
        auth = std::make_shared<AuthService>(store, std::make_shared<ScriptedBiometricAuthenticator>());
        testing::awaitTask(auth->setupMasterPassword(QStringLiteral("right password")));
    }
    static void TearDownTestSuite() {
        auth.reset();
        store.reset();
    }

    void SetUp() override {
        // A test may have left the shared auth service locked. Unlocking again here keeps the
        // tests independent of their order, and entry() relies on it because it dereferences the
        // master key.
        if (!auth->masterKey() || !auth->unlockTime()) {
            ASSERT_TRUE(testing::awaitTask(auth->verifyMasterPassword(QStringLiteral("right password"))));
        }
        // The key is fetched through the callback when storage asks for it, not captured now. The
        // lambda needs no capture because auth is static. Handing over files is what lets a test
        // make writes fail later.
        storage = std::make_shared<StorageService>(
            []() -> std::optional<SecureBytes> { return auth->masterKeyCopy(); }, files);
        testing::awaitTask(storage->init(root.filePath(QStringLiteral("vault"))));
        clipboard = std::make_shared<RecordingClipboard>();
        registry = std::make_unique<Registry>();
        // The overrides go in before the first read, so that services created through the registry
        // are built on these objects. The casts give the providers the interface type, while the
        // fixture keeps the concrete one for inspection.
        registry->overrideWithValue(credentialStoreProvider, std::shared_ptr<CredentialStore>(store));
        registry->overrideWithValue(authServiceProvider, auth);
        registry->overrideWithValue(storageServiceProvider, storage);
        registry->overrideWithValue(clipboardProvider, std::shared_ptr<Clipboard>(clipboard));
        // As right after unlocking: a proof of the master password is fresh.
        registry->read(passwordVerificationServiceProvider)->markAsVerified();
        auto settings = registry->read(settingsProvider);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->state().isLoading(); }, 5000));
        // Notices and dialog hooks are kept statically and would otherwise carry over from an
        // earlier test.
        NoticeOverlay::history().clear();
        DialogSeam::clearHooks();
    }

    void TearDown() override {
        // Order matters from here on: open dialogs are rejected first, then the window goes while
        // the registry its page refers to still exists. Objects waiting in deleteLater() are
        // deleted after each of the two resets, because a plain test has no running event loop to
        // do it.
        for (QDialog* dialog : DialogSeam::visibleDialogs()) {
            dialog->reject();
        }
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DialogSeam::clearHooks();
    }

    // Builds an entry without storing it. The password follows from the id, so "a" gets
    // "secret-a", and tests can compare against it without passing it around.
    PasswordEntry entry(const QString& id, const QString& title, const QString& username,
                        const QString& groupId = QStringLiteral("default"),
                        PasswordEntryType type = PasswordEntryType::website) const {
        PasswordEntry e;
        e.id = id;
        e.title = title;
        e.username = username;
        e.website = QStringLiteral("https://example.com");
        e.encryptedPassword = EncryptionService::encrypt(QStringLiteral("secret-") + id, *auth->masterKey());
        e.groupId = groupId;
        e.createdAt = Timestamp::now();
        e.updatedAt = e.createdAt;
        e.type = type;
        return e;
    }

    // Writes straight to storage, past the notifiers. Call it before open(), or reload the
    // notifier afterwards as deleteToBin() in the recycle bin tests does.
    void save(const PasswordEntry& e) { testing::awaitTask(storage->savePasswordEntry(e)); }
    void storeGroup(const QString& id, const QString& name) {
        PasswordGroup group;
        group.id = id;
        group.name = name;
        group.createdAt = group.updatedAt = Timestamp::now();
        testing::awaitTask(storage->saveGroup(group));
    }

    // Opens the page in a window and waits for both lists.
    PasswordsScreen* open() {
        // A second call destroys the previous window and the screen it owns, so pointers from an
        // earlier open() become invalid.
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new PasswordsScreen(*registry, window.get());
        layout->addWidget(screen);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        auto entries = registry->read(passwordEntriesProvider);
        auto groups = registry->read(passwordGroupsProvider);
        // EXPECT is used because the ASSERT macros need a function returning void; after a timeout
        // the screen is still returned.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return entries->state().hasData() && groups->state().hasData(); }, 5000));
        QCoreApplication::processEvents();
        return screen;
    }

    int rowOf(const QString& title) const {
        for (int row = 0; row < screen->model()->rowCount(); ++row) {
            if (screen->model()->entryAt(row).title == title) {
                return row;
            }
        }
        return -1;
    }

    // Taking 90 pixels off the right edge moves the point 45 pixels left of the true centre. A
    // card 300 wide starting at x = 0 gives x = 104 instead of 149. The result is in viewport
    // coordinates, as clickCard() needs.
    QPoint cardCentre(int row) const {
        return screen->cardView()->cardRect(row).adjusted(0, 0, -90, 0).center();
    }

    void clickCard(int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(screen->cardView()->viewport(), button, {}, cardCentre(row));
    }

    // Waits for a notice with this text (any kind).
    bool noticeShown(const QString& text, int timeoutMs = 3000) const {
        return testing::waitForNotice(text, std::nullopt, timeoutMs);
    }

    // After 3 seconds without a visible menu this returns whatever contextMenu() holds, which can
    // be null.
    QMenu* waitForMenu() const {
        (void)QTest::qWaitFor(
            [&] { return screen->contextMenu() != nullptr && screen->contextMenu()->isVisible(); }, 3000);
        return screen->contextMenu();
    }

    static inline std::shared_ptr<InMemoryCredentialStore> store;
    static inline std::shared_ptr<AuthService> auth;
    // Declared before storage and files, so it is destroyed after them and the folder is removed
    // last.
    QTemporaryDir root;
    std::shared_ptr<testing::FailingFileSystem> files = std::make_shared<testing::FailingFileSystem>();
    std::shared_ptr<StorageService> storage;
    std::shared_ptr<RecordingClipboard> clipboard;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<QWidget> window;
    // Owned by window through Qt's parent link.
    PasswordsScreen* screen = nullptr;
};

}  // namespace qm::test
