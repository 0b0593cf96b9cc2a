#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qm::cli {

// A command line that does not fit its command (exit code 2).
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// A command that could not do its work: one line on standard error, exit code 1.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// What a command accepts: options that take a value (repeatable or not) and flags.
struct OptionSpec {
    QSet<QString> valued;
    QSet<QString> repeatable;
    QSet<QString> flags;
    int minPositional = 0;
    int maxPositional = 0;
};

// Positional words and options of one command.
class ParsedArgs {
public:
    static ParsedArgs parse(const QStringList& args, const OptionSpec& spec);

    const QStringList& positional() const { return _positional; }
    bool has(const QString& option) const { return _values.contains(option) || _flags.contains(option); }
    QString value(const QString& option) const { return _values.value(option).value(0); }
    std::optional<QString> optional(const QString& option) const;
    QStringList values(const QString& option) const { return _values.value(option); }
    bool flag(const QString& flag) const { return _flags.contains(flag); }

private:
    QStringList _positional;
    QMap<QString, QStringList> _values;
    QSet<QString> _flags;
};

}  // namespace qm::cli
