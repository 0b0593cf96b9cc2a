#pragma once

#include <QPushButton>

namespace qm {

class ProgressRing;

// A button that, while busy, is disabled and shows a small progress circle
// instead of its text.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString& text, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString _text;
    bool _busy = false;
    ProgressRing* _ring;
};

}  // namespace qm
