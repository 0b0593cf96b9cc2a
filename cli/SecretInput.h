#pragma once

#include <QString>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace qm::cli {

// Secrets come from standard input, one per line, never from arguments. On a
// terminal each is asked for with a prompt on standard error and no echo.
class SecretInput {
public:
    explicit SecretInput(std::FILE* in = stdin);
    // The next line without its line ending; raises Failure "标准输入中缺少" +
    // prompt (say "主密码") when input ended, and refuses a line that is not
    // UTF-8 (it would otherwise be stored with U+FFFD in place of its bytes).
    QString next(const QString& prompt);
    // Everything left on the input, line endings included (notes of any
    // length and any number of lines); the same UTF-8 rule.
    QString rest(const QString& what);
    // The next line as typed (shown while typed on a terminal, after the
    // prompt); nothing when input ended.
    std::optional<QString> line(const QString& prompt);
    // The same for input that may stay silent: when nothing arrives within
    // idle, onIdle runs (once) and the wait goes on. Needs readUnbuffered.
    std::optional<QString> line(const QString& prompt, std::chrono::milliseconds idle,
                                const std::function<void()>& onIdle);
    // Reads only what is asked for, so the system can tell whether input has
    // arrived (nothing waits in a buffer). Call before the first read.
    void readUnbuffered();

private:
    void _prompt(const QString& prompt) const;
    std::optional<QString> _readLine();

    std::FILE* _in;
    bool _terminal;
};

}  // namespace qm::cli
