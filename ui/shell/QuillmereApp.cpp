/*
 * Brings up the user interface and keeps the theme colour in step with the settings. start()
 * applies the theme before it opens the first page, so that page is created in the right colour,
 * and leaves automatic updates to a zero timer. _seed holds the colour aimed at, while the
 * animation moves the visible theme towards it.
 */
#include "ui/shell/QuillmereApp.h"

#include <QDateTime>
#include <QTimer>

#include "state/foundation/PendingNotices.h"
#include "state/settings/SettingsNotifier.h"
#include "state/update/AutoUpdateManagerProvider.h"
#include "ui/auth/AuthScreen.h"
#include "ui/auth/AutoLockWrapper.h"
#include "ui/foundation/AppTheme.h"
#include "ui/foundation/Navigator.h"
#include "ui/foundation/NoticeOverlay.h"
#include "ui/home/HomeScreen.h"
#include "ui/shell/AppWindow.h"

namespace qm {

QuillmereApp::QuillmereApp(Registry& registry, QObject* parent)
    : QObject(parent),
      _registry(registry),
      _window(std::make_unique<AppWindow>()),
      _seed(AppTheme::defaultSeed) {
    _themeAnimation.setDuration(200);
    _themeAnimation.setEasingCurve(QEasingCurve::Linear);
    connect(&_themeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Restyling the whole window is not free: a few steps are enough for the eye.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // With 40 ms between steps, a run of 200 ms restyles about five times instead of at every
        // tick.
        if (now - _lastThemeStep >= 40) {
            _lastThemeStep = now;
            AppTheme::apply(AppTheme::light(value.value<QColor>()));
        }
    });
    // The last tick may fall within the 40 ms and be skipped, so the exact target colour is
    // applied at the end.
    connect(&_themeAnimation, &QVariantAnimation::finished, this, [this] {
        AppTheme::apply(AppTheme::light(QColor::fromRgba(_seed)));
        _window->update();
    });
}

// Defined here because unique_ptr needs the complete AppWindow to delete it, and the header only
// declares that class.
QuillmereApp::~QuillmereApp() = default;

void QuillmereApp::start(bool show) {
    Registry& registry = _registry;
    Navigator& nav = _window->navigator();
    nav.registerRoute(QStringLiteral("/auth"), [&registry] { return new AuthScreen(registry); });
    nav.registerRoute(QStringLiteral("/home"), [&registry] {
        return new AutoLockWrapper(registry,
                                   new AutoLockKeyboardListener(registry, new HomeScreen(registry)));
    });

    try {
        auto settings = registry.read(settingsProvider);
        settings->listen(this, [this](const LoadState<AppSettings>&) { _applyTheme(true); });
    } catch (...) {
        // No settings at all: the default colour stays.
    }
    _applyTheme(false);
    nav.pushReplacementNamed(QStringLiteral("/auth"));
    if (show) {
        _window->resize(1200, 800);
        _window->show();
    }
    // Damage found while opening the vault: one notice on the first screen.
    const QStringList pending = registry.read(pendingNoticesProvider)->takeAll();
    // Several notices are joined into one, a line for each.
    if (!pending.isEmpty()) {
        NoticeOverlay::show(_window.get(), pending.join(QLatin1Char('\n')), NoticeKind::failure,
                            pendingNoticeDurationMs);
    }
    // Queued behind the first paint of the window.
    QTimer::singleShot(0, this, &QuillmereApp::_afterFirstFrame);
}

// The default seed stands whenever no settings can be had, be it loading, failure or absence.
void QuillmereApp::_applyTheme(bool animate) {
    quint32 seed = AppTheme::defaultSeed;
    try {
        if (const AppSettings* settings = _registry.read(settingsProvider)->settingsOrNull()) {
            seed = settings->themeColor;
        }
    } catch (...) {
    }
    if (!animate) {
        _seed = seed;
        AppTheme::apply(AppTheme::light(QColor::fromRgba(seed)));
        return;
    }
    // The listener reports other settings changes too; an unchanged colour must not start an
    // animation.
    if (seed == _seed) {
        return;
    }
    // _seed still holds the previous target here and has to be read before it is overwritten.
    const QColor from = QColor::fromRgba(_seed);
    _seed = seed;
    _themeAnimation.stop();
    _themeAnimation.setStartValue(from);
    _themeAnimation.setEndValue(QColor::fromRgba(seed));
    // Zero lies far more than 40 ms back, so the first step of the new run is applied at once.
    _lastThemeStep = 0;
    _themeAnimation.start();
}

void QuillmereApp::_afterFirstFrame() {
    // Read once, without waiting: settings still loading mean no automatic updates here.
    try {
        const AppSettings* settings = _registry.read(settingsProvider)->settingsOrNull();
        if (settings != nullptr && settings->autoUpdateEnabled) {
            _registry.read(autoUpdateManagerProvider)->initialize();  // runs on by itself
        }
    } catch (...) {
    }
}

}  // namespace qm
