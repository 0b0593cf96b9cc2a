#pragma once

#include <QString>
#include <exception>
#include <string>

namespace qm {

// The one exception type of the program. The kind decides the prefix of the
// text shown after fixed message prefixes such as "导入失败: ".
class QmError : public std::exception {
public:
    enum class Kind { general, state, format, type };
    // Why it failed, for callers that answer the cause rather than show the
    // text; set where the error is raised.
    enum class Reason {
        unspecified,
        vaultInUse,
        directoryNotWritable,
        // Another process changed the master password: this one's key is gone.
        vaultKeyChanged,
        // Another process moved the vault to another directory: this one's
        // directory is no longer read.
        vaultMoved,
    };

    explicit QmError(QString message, Kind kind = Kind::general, QString trace = {});
    // A general error with its reason.
    QmError(Reason reason, QString message, QString trace = {});

    static QmError state(const QString& message);
    static QmError format(const QString& message);
    static QmError type(const QString& message);

    Kind kind() const { return _kind; }
    Reason reason() const { return _reason; }
    const QString& message() const { return _message; }
    // Where it was raised (file:line function), for error log entries.
    const QString& trace() const { return _trace; }
    QString displayText() const;

    const char* what() const noexcept override { return _what.c_str(); }

private:
    Kind _kind;
    Reason _reason = Reason::unspecified;
    QString _message;
    QString _trace;
    std::string _what;
};

// Display text for any caught exception: QmError by its kind, others as general errors.
QString errorDisplayText(const std::exception& error);
// The error's own words without the kind prefix ("Exception: "), for an error
// that names another as its cause, so a message carries one prefix.
QString errorMessageText(const std::exception& error);
// The reason of a QmError, unspecified for any other exception.
QmError::Reason errorReason(const std::exception& error);

}  // namespace qm

// Raise with the throw site recorded as the trace.
#define QM_TRACE_HERE                                                                 \
    (QStringLiteral(__FILE__ ":") + QString::number(__LINE__) + QStringLiteral(" ") + \
     QString::fromUtf8(__func__))
