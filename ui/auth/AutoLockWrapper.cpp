/*
 * Puts an idle lock around the home page. The wrapper takes the timeout from the loaded settings,
 * hands it to the shared auto-lock service with a callback, and reports input to that service.
 * When the callback runs, it calls lock() on the auth service and replaces the navigation stack
 * with "/auth". Disposal is one-way: once _disposed is set, arming, reporting and locking return
 * at once. The keyboard listener separately publishes the same service in a global slot.
 */
#include "ui/auth/AutoLockWrapper.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "state/registry/SecurityProviders.h"
#include "state/settings/SettingsNotifier.h"
#include "ui/auth/AuthScreenPlaceholder.h"
#include "ui/foundation/Mounted.h"
#include "ui/foundation/Navigator.h"
#include "ui/foundation/UserActivity.h"

namespace qm {

namespace {

// The layout makes child a Qt child of self, so it is deleted together with it.
void wrap(QWidget* self, QWidget* child) {
    auto* layout = new QVBoxLayout(self);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

// Home pages can overlap briefly (one deleted later while the next is shown):
// the slot is emptied only when the last listener goes.
int liveListeners = 0;

}  // namespace

AutoLockWrapper::AutoLockWrapper(Registry& registry, QWidget* child, QWidget* parent)
    : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmAutoLockWrapper"));
    wrap(this, child);
    // Typing into a dialog or a pushed page is as much activity as a click
    // on the page itself: every window of the program counts.
    new UserActivityFilter([this] { _reportActivity(); }, this);
    _initializeAutoLock();
}

AutoLockWrapper* AutoLockWrapper::around(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* wrapper = qobject_cast<AutoLockWrapper*>(w)) {
            return wrapper;
        }
    }
    return nullptr;
}

AutoLockWrapper::~AutoLockWrapper() {
    _dispose();
}

// Reached from both hideEvent and the destructor, so the flag lets the second call return early.
// Exceptions are swallowed because one leaving a destructor would end the program.
void AutoLockWrapper::_dispose() {
    if (_disposed) {
        return;
    }
    _disposed = true;
    try {
        _registry.read(autoLockServiceProvider)->disableAutoLock();
    } catch (...) {
    }
}

void AutoLockWrapper::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Taken off the navigation stack (not merely covered by a pushed page):
    // stop the timer now rather than when the widget is finally deleted.
    if (!isMounted(this)) {
        _dispose();
    }
}

void AutoLockWrapper::_initializeAutoLock() {
    if (_disposed) {
        return;
    }
    try {
        // Only settings that finished loading arm the lock.
        if (const AppSettings* settings = _registry.read(settingsProvider)->settingsOrNull()) {
            _setupAutoLock(settings->autoLockTimeout);
        }
    } catch (...) {
    }
}

void AutoLockWrapper::_setupAutoLock(std::chrono::microseconds period) {
    if (_disposed) {
        return;
    }
    try {
        // The service keeps the callback and is not owned by this widget, so the callback must
        // notice when the widget is gone.
        QPointer<AutoLockWrapper> self(this);
        _registry.read(autoLockServiceProvider)->enableAutoLock(period, [self] {
            if (self) {
                self->_lockApp();
            }
        });
    } catch (...) {
        // If enabling throws, it is tried again a second later, starting from the settings so that
        // a changed timeout is picked up. This repeats for as long as enabling keeps throwing.
        QPointer<AutoLockWrapper> self(this);
        QTimer::singleShot(1000, this, [self] {
            if (self && !self->_disposed && isMounted(self)) {
                self->_initializeAutoLock();
            }
        });
    }
}

void AutoLockWrapper::_reportActivity() {
    if (_disposed) {
        return;
    }
    try {
        _registry.read(autoLockServiceProvider)->reportActivity();
    } catch (...) {
    }
}

void AutoLockWrapper::_lockApp() {
    if (_disposed || !isMounted(this)) {
        return;
    }
    auto auth = _registry.read(authServiceProvider);
    // Looked up before lock(), while this page is known to be on the stack; code reacting to the
    // lock may take it off.
    Navigator* navigator = Navigator::of(this);
    try {
        auth->lock();
        if (isMounted(this)) {
            if (navigator == nullptr) {
                throw QmError::state(QStringLiteral("No navigator"));
            }
            navigator->removeAllAndShowNamed(QStringLiteral("/auth"));
        }
    } catch (...) {
        try {
            if (navigator != nullptr) {
                // Showing "/auth" failed, so a bare page replaces the home page and its contents
                // leave the screen.
                navigator->removeAllAndShow(new AuthScreenPlaceholder);
            } else {
                auth->lock();
            }
        } catch (...) {
            try {
                auth->lock();
            } catch (...) {
            }
        }
    }
}

AutoLockKeyboardListener::AutoLockKeyboardListener(Registry& registry, QWidget* child, QWidget* parent)
    : QWidget(parent), _registry(registry) {
    setObjectName(QStringLiteral("qmAutoLockKeyboardListener"));
    setFocusPolicy(Qt::StrongFocus);
    ++liveListeners;
    wrap(this, child);
    QTimer::singleShot(0, this, &AutoLockKeyboardListener::_afterFirstFrame);
}

AutoLockKeyboardListener::~AutoLockKeyboardListener() {
    _disposed = true;
    // With an old and a new page alive the count is 2. Deleting the old one gives 1 and keeps the
    // slot; deleting the last gives 0 and clears it.
    if (--liveListeners == 0) {
        clearGlobalAutoLockService();
    }
}

void AutoLockKeyboardListener::_afterFirstFrame() {
    if (_disposed) {
        return;
    }
    try {
        setGlobalAutoLockService(_registry.read(autoLockServiceProvider));
    } catch (...) {
    }
    // Focus is taken only when no widget holds it, so a field the page has already focused keeps
    // it.
    if (focusPolicy() != Qt::NoFocus && QApplication::focusWidget() == nullptr) {
        setFocus();
    }
}

}  // namespace qm
