#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QMimeData;

#include "platform/Clipboard.h"

namespace qm {

// The system clipboard. A secret is marked so clipboard managers and history
// skip it, and is cleared after a while if the clipboard still holds it.
class SystemClipboard : public QObject, public Clipboard {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultSecretLifetime{30000};

    explicit SystemClipboard(std::chrono::milliseconds secretLifetime = defaultSecretLifetime,
                             QObject* parent = nullptr);

    void setText(const QString& text) override;
    void setSecretText(const QString& text) override;
    std::optional<QString> text() const override;
    std::optional<QByteArray> imageBytes() const override;
    std::optional<std::chrono::milliseconds> secretTimeLeft() const override;

    // MIME formats that mark clipboard content as sensitive.
    static const QString kdePasswordHint;            // "x-kde-passwordManagerHint"
    static const QString windowsExcludeFromMonitor;  // "ExcludeClipboardContentFromMonitorProcessing"

private:
    void _clearSecretIfStillThere();
    void _forgetSecretIfReplaced();

    QTimer _secretTimer;
    QString _pendingSecret;
    // The data this object put there, to tell a replacement without reading
    // another program's clipboard.
    const QMimeData* _secretData = nullptr;
    bool _secretHeld = false;
};

}  // namespace qm
