/*
 * Reads secrets, plain lines or the whole remaining input from a C stream and returns them as
 * checked text. The reading methods collect raw bytes and pass them to utf8Text, which decodes,
 * wipes the buffer and refuses bad input. They share one stream, so the order of calls decides
 * which line goes to which secret. Whether the stream is a terminal is settled once in the
 * constructor and decides on prompts and echo.
 */
#include "cli/SecretInput.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include <QCoreApplication>
#include <QStringDecoder>
#include <string>

#include "cli/CliArgs.h"

namespace qm::cli {

namespace {

// The bytes as text; Failure when they are not UTF-8. The bytes are wiped
// either way: they may be a secret.
QString utf8Text(std::string& bytes, const QString& what) {
    // Stateless makes a sequence cut off at the end an error too, such as a line that stops after
    // the first two bytes of a three-byte character.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so it must come before both hasError and the
    // wipe.
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const bool valid = !decoder.hasError();
    std::fill(bytes.begin(), bytes.end(), '\0');
    if (!valid) {
        text.fill(QLatin1Char(' '));
        throw Failure(
            QCoreApplication::translate("SecretInput", "标准输入中的%1不是有效的 UTF-8 文本").arg(what));
    }
    return text;
}

}  // namespace

SecretInput::SecretInput(std::FILE* in) : _in(in), _terminal(isatty(fileno(in)) != 0) {}

QString SecretInput::next(const QString& prompt) {
    termios saved{};
    const int fd = fileno(_in);
    if (_terminal) {
        std::fprintf(stderr, "%s: ", prompt.toUtf8().constData());
        std::fflush(stderr);
        tcgetattr(fd, &saved);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSAFLUSH also drops unread typing, so keys pressed before the prompt do not become part
        // of the secret.
        tcsetattr(fd, TCSAFLUSH, &silent);
    }
    std::string line;
    bool gotAny = false;
    for (int c = std::fgetc(_in); c != EOF; c = std::fgetc(_in)) {
        gotAny = true;
        if (c == '\n') {
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    if (_terminal) {
        tcsetattr(fd, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    // Tells an empty line, which is a valid empty answer, from input that has ended. A last line
    // without a line end still counts.
    if (!gotAny) {
        throw Failure(QCoreApplication::translate("SecretInput", "标准输入中缺少") + prompt);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return utf8Text(line, prompt);
}

void SecretInput::readUnbuffered() {
    std::setvbuf(_in, nullptr, _IONBF, 0);
}

void SecretInput::_prompt(const QString& prompt) const {
    if (_terminal) {
        std::fprintf(stderr, "%s", prompt.toUtf8().constData());
        std::fflush(stderr);
    }
}

std::optional<QString> SecretInput::line(const QString& prompt) {
    _prompt(prompt);
    return _readLine();
}

std::optional<QString> SecretInput::line(const QString& prompt, std::chrono::milliseconds idle,
                                         const std::function<void()>& onIdle) {
    _prompt(prompt);
    pollfd input{fileno(_in), POLLIN, 0};
    // poll takes an int, so longer times are capped at INT_MAX milliseconds, about 24.8 days.
    const int waitMs = static_cast<int>(std::min<std::chrono::milliseconds::rep>(idle.count(), INT_MAX));
    int ready = 0;
    do {
        ready = ::poll(&input, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        onIdle();
    }
    return _readLine();
}

// Returns nullopt just when input ends before the first byte; an empty line gives an empty string.
std::optional<QString> SecretInput::_readLine() {
    std::string line;
    int c = std::fgetc(_in);
    if (c == EOF) {
        return std::nullopt;
    }
    for (; c != EOF && c != '\n'; c = std::fgetc(_in)) {
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return utf8Text(line, QCoreApplication::translate("SecretInput", "命令"));
}

QString SecretInput::rest(const QString& what) {
    if (_terminal) {
        std::fprintf(stderr, "%s (Ctrl-D ends it):\n", what.toUtf8().constData());
        std::fflush(stderr);
    }
    // Unlike next, input that has already ended gives an empty text here, not a Failure.
    std::string all;
    for (int c = std::fgetc(_in); c != EOF; c = std::fgetc(_in)) {
        all.push_back(static_cast<char>(c));
    }
    return utf8Text(all, what);
}

}  // namespace qm::cli
