#include "ui/widgets/ClipboardCountdown.h"

#include "platform/Clipboard.h"

namespace qm {

ClipboardCountdown::ClipboardCountdown(std::shared_ptr<Clipboard> clipboard, QWidget* parent)
    : QLabel(parent), _clipboard(std::move(clipboard)) {
    setObjectName(QStringLiteral("qmClipboardCountdown"));
    setProperty("helper", true);
    setTextFormat(Qt::PlainText);
    // The tick runs for the screen's whole life: a copy from any page starts
    // a countdown, and nothing tells this line about it but the clipboard.
    _tick.setInterval(500);
    connect(&_tick, &QTimer::timeout, this, &ClipboardCountdown::refresh);
    _tick.start();
    hide();
}

QString ClipboardCountdown::textFor(int secondsLeft) {
    return tr("剪贴板将在 %1 秒后清除").arg(secondsLeft);
}

void ClipboardCountdown::refresh() {
    const auto left = _clipboard ? _clipboard->secretTimeLeft() : std::nullopt;
    if (!left) {
        setVisible(false);
        return;
    }
    // Rounded up: the line never says 0 while the secret is still there.
    const int seconds = static_cast<int>((left->count() + 999) / 1000);
    const QString next = textFor(seconds);
    if (next != text()) {
        setText(next);
    }
    setVisible(true);
}

}  // namespace qm
