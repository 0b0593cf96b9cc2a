#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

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

    // MIME formats that mark clipboard content as sensitive.
    static const QString kdePasswordHint;            // "x-kde-passwordManagerHint"
    static const QString windowsExcludeFromMonitor;  // "ExcludeClipboardContentFromMonitorProcessing"

private:
    void _clearSecretIfStillThere();

    QTimer _secretTimer;
    QString _pendingSecret;
};

}  // namespace qm
