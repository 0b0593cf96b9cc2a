/*
 * Builds the program's exception and gives callers one way to get text or a reason from any
 * std::exception. The free functions test for QmError with dynamic_cast and fall back to what(),
 * or to an unspecified reason, for other types.
 */
#include "common/QmError.h"

namespace qm {

QmError::QmError(QString message, Kind kind, QString trace)
    : _kind(kind), _message(std::move(message)), _trace(std::move(trace)) {
    // Rendered once, after kind and message are set, so what() can return a pointer that lives as
    // long as the error.
    _what = displayText().toStdString();
}

QmError::QmError(Reason reason, QString message, QString trace)
    : QmError(std::move(message), Kind::general, std::move(trace)) {
    // The reason is not part of the display text, so setting it after the delegated constructor
    // leaves _what correct.
    _reason = reason;
}

QmError QmError::state(const QString& message) {
    return QmError(message, Kind::state);
}
QmError QmError::format(const QString& message) {
    return QmError(message, Kind::format);
}
QmError QmError::type(const QString& message) {
    return QmError(message, Kind::type);
}

QString QmError::displayText() const {
    switch (_kind) {
        case Kind::general:
            return QStringLiteral("Exception: ") + _message;
        case Kind::state:
            return QStringLiteral("Bad state: ") + _message;
        case Kind::format:
            return QStringLiteral("FormatException: ") + _message;
        case Kind::type:
            return QStringLiteral("TypeError: ") + _message;
    }
    return _message;
}

QString errorDisplayText(const std::exception& error) {
    if (auto* qmError = dynamic_cast<const QmError*>(&error)) {
        return qmError->displayText();
    }
    return QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
}

QString errorMessageText(const std::exception& error) {
    if (auto* qmError = dynamic_cast<const QmError*>(&error)) {
        // what() would already carry the kind prefix here.
        return qmError->message();
    }
    return QString::fromUtf8(error.what());
}

QmError::Reason errorReason(const std::exception& error) {
    if (auto* qmError = dynamic_cast<const QmError*>(&error)) {
        return qmError->reason();
    }
    return QmError::Reason::unspecified;
}

}  // namespace qm
