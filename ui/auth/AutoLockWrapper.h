#pragma once

#include <QWidget>
#include <chrono>
#include <memory>

namespace qm {

class Registry;
class AutoLockService;

// Outer layer of the home route: arms the idle timer, counts pointer input
// over the page as activity and performs the lock.
class AutoLockWrapper : public QWidget {
    Q_OBJECT
public:
    AutoLockWrapper(Registry& registry, QWidget* child, QWidget* parent = nullptr);
    ~AutoLockWrapper() override;

    bool isDisposed() const { return _disposed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _initializeAutoLock();
    void _setupAutoLock(std::chrono::microseconds period);
    void _reportActivity();
    void _lockApp();
    void _dispose();

    Registry& _registry;
    bool _disposed = false;
};

// Counts key presses and repeats inside the home page as activity (not key
// releases), through the process-wide auto-lock slot.
class AutoLockKeyboardListener : public QWidget {
    Q_OBJECT
public:
    AutoLockKeyboardListener(Registry& registry, QWidget* child, QWidget* parent = nullptr);
    ~AutoLockKeyboardListener() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _handleKeyEvent(QEvent* event);
    void _afterFirstFrame();

    Registry& _registry;
    bool _disposed = false;
};

}  // namespace qm
