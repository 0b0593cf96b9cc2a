#include "cli/SecretInput.h"

#include <termios.h>
#include <unistd.h>

#include <string>

#include "cli/CliArgs.h"

namespace qm::cli {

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
    if (!gotAny) {
        throw Failure(QStringLiteral("标准输入中缺少") + prompt);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return text;
}

}  // namespace qm::cli
