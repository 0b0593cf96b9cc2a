#include "platform/SystemClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <algorithm>

namespace qm {

const QString SystemClipboard::kdePasswordHint = QStringLiteral("x-kde-passwordManagerHint");
const QString SystemClipboard::windowsExcludeFromMonitor =
    QStringLiteral("ExcludeClipboardContentFromMonitorProcessing");

namespace {

#ifdef _WIN32
// Windows clipboard formats reach QMimeData under this wrapper.
QString windowsFormat(const QString& name) {
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name);
}
#endif

}  // namespace

SystemClipboard::SystemClipboard(std::chrono::milliseconds secretLifetime, QObject* parent)
    : QObject(parent) {
    _secretTimer.setSingleShot(true);
    // Precise: the window counts the time down to the second.
    _secretTimer.setTimerType(Qt::PreciseTimer);
    _secretTimer.setInterval(secretLifetime);
    connect(&_secretTimer, &QTimer::timeout, this, &SystemClipboard::_clearSecretIfStillThere);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &SystemClipboard::_forgetSecretIfReplaced);
}

void SystemClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void SystemClipboard::setSecretText(const QString& text) {
    auto* mime = new QMimeData;
    mime->setText(text);
    // KDE Klipper and other history managers on Linux.
    mime->setData(kdePasswordHint, QByteArrayLiteral("secret"));
#ifdef _WIN32
    // Clipboard history, cloud clipboard and monitoring tools on Windows.
    mime->setData(windowsFormat(windowsExcludeFromMonitor), QByteArray());
    mime->setData(windowsFormat(QStringLiteral("CanIncludeInClipboardHistory")), QByteArray(4, '\0'));
    mime->setData(windowsFormat(QStringLiteral("CanUploadToCloudClipboard")), QByteArray(4, '\0'));
#else
    mime->setData(windowsExcludeFromMonitor, QByteArray());
#endif
    _secretData = mime;
    _secretHeld = true;
    QGuiApplication::clipboard()->setMimeData(mime);
    _pendingSecret = text;
    _secretTimer.start();
}

std::optional<QString> SystemClipboard::text() const {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (mime == nullptr || !mime->hasText()) {
        return std::nullopt;
    }
    return mime->text();
}

std::optional<QByteArray> SystemClipboard::imageBytes() const {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::chrono::milliseconds> SystemClipboard::secretTimeLeft() const {
    if (!_secretHeld || !_secretTimer.isActive()) {
        return std::nullopt;
    }
    return std::max(_secretTimer.remainingTimeAsDuration(), std::chrono::milliseconds(0));
}

void SystemClipboard::_forgetSecretIfReplaced() {
    // Comparing the data object, not its text: reading another program's
    // clipboard is a round trip that may hang on a stuck owner.
    if (_secretHeld && QGuiApplication::clipboard()->mimeData() != _secretData) {
        _secretHeld = false;
        _secretData = nullptr;
    }
}

void SystemClipboard::_clearSecretIfStillThere() {
    // Whatever the user copied since then stays.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!_pendingSecret.isEmpty() && clipboard->text() == _pendingSecret) {
        clipboard->clear();
    }
    _pendingSecret.clear();
    _secretHeld = false;
    _secretData = nullptr;
}

}  // namespace qm
