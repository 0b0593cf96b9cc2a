#pragma once

#include <QApplication>
#include <QCoroTask>
#include <QDialog>
#include <QTest>
#include <memory>

#include "core/security/AuthService.h"
#include "doubles/InMemoryCredentialStore.h"
#include "doubles/ScriptedBiometricAuthenticator.h"
#include "state/registry/Registry.h"
#include "state/registry/SecurityProviders.h"
#include "state/settings/SettingsNotifier.h"
#include "state/update/AutoUpdateManagerProvider.h"
#include "support/InMemoryPreferences.h"
#include "support/pages/AuthPages.h"
#include "ui/auth/AuthScreen.h"
#include "ui/foundation/DialogSeam.h"
#include "ui/foundation/Navigator.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/home/HomeScreen.h"
#include "ui/shell/AppWindow.h"
#include "ui/shell/QuillmereApp.h"
#include "ui/widgets/LabeledField.h"

namespace qm::test {
using testing::AuthPage;

// The desktop shell over in-memory platform doubles: a registry with its own
// credential store, scripted biometrics and AuthService. Shared by the screen
// tests (through ShellFixture) and the screenshot tool, so it asserts nothing.
class Shell {
public:
    Shell() { reset(); }
    ~Shell() { tearDown(); }
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    void reset() {
        store = std::make_shared<InMemoryCredentialStore>();
        preferences = std::make_shared<testing::InMemoryPreferences>();
        biometrics = std::make_shared<ScriptedBiometricAuthenticator>();
        auth = std::make_shared<AuthService>(store, biometrics);
        registry = std::make_unique<Registry>();
        registry->overrideWithValue(credentialStoreProvider, std::shared_ptr<CredentialStore>(store));
        registry->overrideWithValue(biometricAuthenticatorProvider,
                                    std::shared_ptr<BiometricAuthenticator>(biometrics));
        registry->overrideWithValue(authServiceProvider, auth);
        registry->overrideWithValue(preferencesProvider, std::shared_ptr<Preferences>(preferences));
        NoticeOverlay::history().clear();
        DialogSeam::clearHooks();
    }

    // Another biometric service in place of the scripted one (before the window starts).
    void useBiometrics(std::shared_ptr<BiometricAuthenticator> other) {
        auth = std::make_shared<AuthService>(store, other);
        registry->overrideWithValue(biometricAuthenticatorProvider, other);
        registry->overrideWithValue(authServiceProvider, auth);
    }

    void tearDown() {
        app.reset();
        for (QDialog* dialog : DialogSeam::visibleDialogs()) {
            dialog->reject();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        registry.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A master password set up and the vault locked again, as after a restart.
    void setUpPassword(const QString& password) {
        QCoro::waitFor(auth->setupMasterPassword(password));
        auth->lock();
    }

    // Starts the window; false when it never became visible.
    [[nodiscard]] bool startWindow() {
        app = std::make_unique<QuillmereApp>(*registry);
        app->start(true);
        return QTest::qWaitForWindowExposed(app->window());
    }

    // Waits until the settings finished loading (or failed).
    [[nodiscard]] bool settingsLoaded() {
        auto settings = registry->read(settingsProvider);
        return QTest::qWaitFor([&] { return !settings->state().isLoading(); }, 5000);
    }

    // Sets up this master password, starts the window and unlocks it through
    // the real screen: the home screen as the user first sees it (nullptr when
    // a step never showed).
    HomeScreen* openHome(const QString& password = QStringLiteral("right password")) {
        setUpPassword(password);
        if (!settingsLoaded() || !startWindow()) {
            return nullptr;
        }
        auto* screen = page<AuthScreen>();
        if (screen == nullptr) {
            return nullptr;
        }
        QTest::keyClicks(AuthPage{screen}.passwordField()->edit(), password);
        QTest::keyClick(AuthPage{screen}.passwordField()->edit(), Qt::Key_Return);
        return page<HomeScreen>();
    }

    Navigator& nav() { return app->window()->navigator(); }

    template <typename T>
    T* page(int timeoutMs = 5000) {
        T* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = qobject_cast<T*>(nav().currentPage());
                if (found == nullptr && nav().currentPage() != nullptr) {
                    found = nav().currentPage()->findChild<T*>();
                }
                return found != nullptr;
            },
            timeoutMs);
        return found;
    }

    bool noticeShown(const QString& text, NoticeKind kind, int durationMs) const {
        for (const auto& record : NoticeOverlay::history()) {
            if (record.text == text && record.kind == kind && record.durationMs == durationMs) {
                return true;
            }
        }
        return false;
    }

    std::shared_ptr<InMemoryCredentialStore> store;
    std::shared_ptr<testing::InMemoryPreferences> preferences;
    std::shared_ptr<ScriptedBiometricAuthenticator> biometrics;
    std::shared_ptr<AuthService> auth;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<QuillmereApp> app;
};

}  // namespace qm::test
