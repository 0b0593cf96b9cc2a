#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <memory>

namespace qm {

class Registry;
class AppWindow;
class Navigator;

// Root of the user interface: the window, its two routes ("/auth" first),
// the theme from the user's colour, notices pending from start-up, and the
// automatic update start after the first frame.
class QuillmereApp : public QObject {
    Q_OBJECT
public:
    // Notices left from start-up (vault damage) stay longer than the usual ones.
    static constexpr int pendingNoticeDurationMs = 10000;

    explicit QuillmereApp(Registry& registry, QObject* parent = nullptr);
    ~QuillmereApp() override;

    // Builds the routes, applies the theme and opens "/auth". show=false keeps
    // the window hidden (tests that only inspect it).
    void start(bool show = true);

    AppWindow* window() const { return _window.get(); }
    Registry& registry() const { return _registry; }

    // Current seed colour of the theme (the animation's end value).
    quint32 themeSeed() const { return _seed; }

private:
    void _applyTheme(bool animate);
    void _afterFirstFrame();

    Registry& _registry;
    std::unique_ptr<AppWindow> _window;
    quint32 _seed;
    QVariantAnimation _themeAnimation;
    qint64 _lastThemeStep = 0;
};

}  // namespace qm
