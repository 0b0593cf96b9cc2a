#pragma once

#include <QWidget>
#include <chrono>
#include <memory>

namespace qm {

class Registry;
class AutoLockService;

// Outer layer of the home route: arms the idle timer, counts key and pointer
// input in any window of the program as activity and performs the lock.
class AutoLockWrapper : public QWidget {
    Q_OBJECT
public:
    AutoLockWrapper(Registry& registry, QWidget* child, QWidget* parent = nullptr);
    ~AutoLockWrapper() override;

    bool isDisposed() const { return _disposed; }
    // The wrapper the widget sits in, if any.
    static AutoLockWrapper* around(QWidget* widget);
    // Locks at once, as the idle timer would.
    void lockNow() { _lockApp(); }

protected:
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

// Publishes the home route's auto-lock service in the process-wide slot and
// gives the page the keyboard focus once it shows.
class AutoLockKeyboardListener : public QWidget {
    Q_OBJECT
public:
    AutoLockKeyboardListener(Registry& registry, QWidget* child, QWidget* parent = nullptr);
    ~AutoLockKeyboardListener() override;

private:
    void _afterFirstFrame();

    Registry& _registry;
    bool _disposed = false;
};

}  // namespace qm
