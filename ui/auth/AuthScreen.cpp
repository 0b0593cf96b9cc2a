/*
 * Asks for the master password and replaces itself with the home page once the user is let in. The
 * constructor builds the form and queues _checkAutoUnlock, which waits for the settings, goes home
 * if an earlier unlock still counts and otherwise hands over to _checkBiometrics. The user can
 * type a password meanwhile, which runs through _unlock. These coroutines can be suspended while
 * the page is destroyed, so they hold a QPointer and test it before touching the page again. Both
 * paths that verify a password call markAsVerified before they navigate.
 */
#include "ui/auth/AuthScreen.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "state/registry/SecurityProviders.h"
#include "state/settings/SettingsNotifier.h"
#include "ui/auth/SetupPasswordScreen.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/InitialFocus.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/Navigator.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/widgets/AppVersionLabel.h"
#include "ui/widgets/BusyButton.h"
#include "ui/widgets/IconLabel.h"
#include "ui/widgets/LabeledField.h"

namespace qm {

AuthScreen::AuthScreen(Registry& registry, QWidget* parent) : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmAuthScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);

    _column = new QWidget(this);
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* lock = new IconLabel(
        QStringLiteral("lock"), 48, [] { return AppTheme::current().colors.primary; }, _column);
    lock->setTile(104, 52, [] { return AppTheme::current().colors.primaryContainer; });
    column->addWidget(lock, 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto* name = new QLabel(QStringLiteral("Quillmere"), _column);
    name->setProperty("headline", true);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    column->addSpacing(8);
    auto* prompt = new QLabel(tr("输入主密码解锁"), _column);
    prompt->setProperty("muted", true);
    prompt->setAlignment(Qt::AlignCenter);
    prompt->setProperty("textStyle", "lead");
    column->addWidget(prompt);
    column->addSpacing(32);

    _field = new LabeledField(tr("主密码"), _column);
    _field->setSecret(true, true);
    _field->edit()->setAlignment(Qt::AlignCenter);
    column->addWidget(_field);
    column->addSpacing(20);

    _button = new BusyButton(tr("解锁"), _column);
    _button->setObjectName(QStringLiteral("qmUnlockButton"));
    _button->setProperty("variant", "filled");
    _button->setMinimumHeight(48);
    column->addWidget(_button);
    column->addSpacing(28);
    column->addWidget(new AppVersionLabel(false, _column));

    outer->addWidget(_column, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    connect(_button, &QPushButton::clicked, this, [this] { _unlock(); });
    // Enter in the field does not go through the button, so it needs its own check; without it a
    // second verification could start while one is running.
    connect(_field, &LabeledField::submitted, this, [this] {
        if (!_loading) {
            _unlock();
        }
    });
    // The error belongs to the text that was submitted, so the next edit removes it.
    connect(_field->edit(), &QLineEdit::textChanged, this, [this] { _field->setError({}); });

    focusWhenShown(this, _field->edit());
    // Started from the event loop so the page is in the window first.
    QTimer::singleShot(0, this, [this] { _checkAutoUnlock(); });
}

void AuthScreen::resizeEvent(QResizeEvent* event) {
    // The width follows the window and not this widget: a window of 480 gives 360, and from about
    // 534 upwards the limit of 400 applies.
    QWidget::resizeEvent(event);
    // Three quarters of the window, at most 400 wide.
    _column->setFixedWidth(std::min(400, int(window()->width() * 0.75)));
}

// Gives an empty result both when the settings are not available and when reading them throws.
// Callers then neither unlock automatically nor offer biometrics. The result is a copy, so it
// stays valid across later waits.
std::optional<AppSettings> AuthScreen::_settings() const {
    try {
        if (const AppSettings* settings = _registry.read(settingsProvider)->settingsOrNull()) {
            return *settings;
        }
    } catch (...) {
    }
    return std::nullopt;
}

void AuthScreen::_setLoading(bool loading) {
    _loading = loading;
    _button->setBusy(loading);
}

void AuthScreen::_navigateToHome() {
    // Does nothing while the page is in no navigator. The page is replaced and not covered, so
    // going back from home does not lead here.
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->pushReplacementNamed(QStringLiteral("/home"));
    }
}

namespace {

// Returns once the settings finished loading (or failed to): whether a
// finger is asked for depends on them, and at start they are still being read.
QCoro::Task<> settingsLoaded(std::shared_ptr<SettingsNotifier> settings) {
    // A loop, because a change signal can arrive while loading is still going on. The pointer is
    // passed by value, which keeps the notifier alive during the wait.
    while (settings->state().isLoading()) {
        co_await qCoro(settings.get(), &StateHolderBase::changed);
    }
}

}  // namespace

QCoro::Task<> AuthScreen::_checkAutoUnlock() {
    QPointer<AuthScreen> self(this);
    try {
        QCoro::Task<> loading = settingsLoaded(_registry.read(settingsProvider));
        co_await loading;
        if (!isMounted(self)) {
            co_return;
        }
        const std::optional<AppSettings> settings = self->_settings();
        auto auth = self->_registry.read(authServiceProvider);
        // Without settings the timeout is unknown, so an earlier unlock cannot count and the
        // biometric check follows.
        if (settings && auth->isUnlockValid(settings->autoLockTimeout)) {
            if (isMounted(self)) {
                _navigateToHome();
            }
            co_return;
        }
        co_await self->_checkBiometrics();
    } catch (...) {
        // Nothing to tell the user: the password field stays available.
    }
}

QCoro::Task<> AuthScreen::_checkBiometrics() {
    QPointer<AuthScreen> self(this);
    // Taken before the first wait: reading _registry later would go through a page that may be
    // gone.
    Registry& registry = _registry;
    try {
        const std::optional<AppSettings> settings = _settings();
        auto auth = registry.read(authServiceProvider);
        const bool hasPassword = co_await auth->hasMasterPassword();
        if (!hasPassword) {
            // With no master password there is nothing to unlock, so the setup page takes this
            // page's place.
            if (isMounted(self)) {
                if (Navigator* navigator = Navigator::of(self)) {
                    navigator->pushReplacement(new SetupPasswordScreen(registry));
                }
            }
            co_return;
        }
        // A finger is asked for only where it can unlock: biometric unlock
        // switched on and a copy of the master password kept for it.
        if (!settings || !settings->biometricEnabled) {
            co_return;
        }
        // Asked before the kept password is decrypted, so nothing is decrypted where biometrics
        // cannot be used.
        if (!co_await auth->isBiometricAvailable()) {
            co_return;
        }
        const std::optional<QString> stored = co_await auth->getDecryptedMasterPassword();
        if (!stored) {
            // Biometric unlock is on but no copy is kept yet. Typing the password once fills the
            // gap, because _unlock stores it after a successful check.
            if (isMounted(self)) {
                NoticeOverlay::show(self, tr("请输入主密码以启用指纹解锁"), NoticeKind::hint, 3000);
            }
            co_return;
        }
        if (!isMounted(self)) {
            co_return;
        }
        const bool recognised = co_await auth->authenticateWithBiometrics();
        // The form is not busy during the prompt, so the user may have typed the password and left
        // this page by now.
        if (!recognised || !isMounted(self)) {
            co_return;
        }
        self->_setLoading(true);
        // A recognised finger is not enough: the kept copy must still pass as the master password,
        // so one that no longer matches ends in the failure notice.
        const bool verified = co_await auth->verifyMasterPassword(*stored);
        if (!isMounted(self)) {
            co_return;
        }
        self->_setLoading(false);
        if (verified) {
            registry.read(passwordVerificationServiceProvider)->markAsVerified();
            self->_navigateToHome();
        } else {
            NoticeOverlay::show(self, tr("自动解锁失败，请手动输入密码"), NoticeKind::failure, 4000);
        }
    } catch (...) {
        // Errors of the capability check end it quietly; the user types the password.
    }
}

QCoro::Task<> AuthScreen::_unlock() {
    // An empty entry is answered in the field itself, before the form turns busy or a verification
    // starts.
    if (_field->text().isEmpty()) {
        _field->setError(tr("请输入密码"));
        co_return;
    }
    QPointer<AuthScreen> self(this);
    Registry& registry = _registry;
    // Copied because it is needed again for storing after the wait, when the field may have
    // changed or be gone.
    const QString password = _field->text();
    _setLoading(true);
    try {
        auto auth = registry.read(authServiceProvider);
        const bool verified = co_await auth->verifyMasterPassword(password);
        if (!isMounted(self)) {
            co_return;
        }
        self->_setLoading(false);
        if (!verified) {
            NoticeOverlay::show(self, tr("密码错误"), NoticeKind::failure, 4000);
            co_return;
        }
        registry.read(passwordVerificationServiceProvider)->markAsVerified();
        const std::optional<AppSettings> settings = self->_settings();
        if (settings && settings->biometricEnabled) {
            // Has its own handler because a failed store would otherwise reach the outer one and
            // report a correct password as wrong.
            try {
                co_await auth->storeEncryptedMasterPassword(password);
            } catch (...) {
                // Keeping the password for biometric unlock is optional.
            }
        }
        // Storing was another wait, so the page has to be tested again.
        if (isMounted(self)) {
            self->_navigateToHome();
        }
    } catch (...) {
        if (isMounted(self)) {
            // The exception skipped the reset above, and without this one the form would stay busy
            // and ignore Enter.
            self->_setLoading(false);
            NoticeOverlay::show(self, tr("密码错误"), NoticeKind::failure, 4000);
        }
    }
}

}  // namespace qm
