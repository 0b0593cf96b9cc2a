#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "common/FileLock.h"

namespace qm {

// One window per user. The vault no longer stays locked while a program has
// it open, so the window claims a lock of its own in the user's runtime
// folder for its whole run and listens there; a later start finds the claim
// taken, asks the running window to come forward and ends.
class SingleWindow : public QObject {
public:
    // This process's claim, held until it is destroyed; nothing when another
    // process holds it (that one has been asked to come forward).
    static std::unique_ptr<SingleWindow> claim(const QString& directory);

    // Called when a later start asks this window to come forward.
    void setOnForward(std::function<void()> onForward) { _onForward = std::move(onForward); }

private:
    SingleWindow(std::unique_ptr<FileLock> lock, const QString& socketPath);

    std::unique_ptr<FileLock> _lock;
    QLocalServer _server;
    std::function<void()> _onForward;
};

}  // namespace qm
