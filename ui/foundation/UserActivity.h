#pragma once

#include <QObject>
#include <functional>

class QEvent;

namespace qm {

// True for input that shows someone is at the program: key presses and
// repeats, button presses, drags and touches. Hovering, the wheel and key
// releases are not.
bool isUserActivity(const QEvent* event);

// Watches every window of the program (dialogs and pushed pages included)
// and calls back once per input event that counts as activity. Never takes
// the event.
class UserActivityFilter : public QObject {
    Q_OBJECT
public:
    explicit UserActivityFilter(std::function<void()> onActivity, QObject* parent = nullptr);
    ~UserActivityFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> _onActivity;
};

}  // namespace qm
