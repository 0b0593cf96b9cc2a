#pragma once

#include <QLabel>
#include <QTimer>
#include <memory>

namespace qm {

class Clipboard;

// A quiet status line that counts down to the clearing of a copied secret, so
// the user knows how long it stays on the clipboard. Hidden while no secret
// waits. It asks the clipboard twice a second.
class ClipboardCountdown : public QLabel {
    Q_OBJECT
public:
    explicit ClipboardCountdown(std::shared_ptr<Clipboard> clipboard, QWidget* parent = nullptr);

    // Reads the time left now (the tick calls it; a copy action may too, so
    // the line appears without waiting for the next tick).
    void refresh();
    static QString textFor(int secondsLeft);

private:
    std::shared_ptr<Clipboard> _clipboard;
    QTimer _tick;
};

}  // namespace qm
