#include "SecretInput.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

std::optional<QString> ReadLine()
{
    std::string line;
    for (int c = std::getchar(); c != '\n'; c = std::getchar()) {
        if (c == EOF) {
            if (line.empty())
                return std::nullopt;
            break;
        }
        line.push_back(static_cast<char>(c));
    }
    return QString::fromStdString(line).trimmed();
}

// Turns the terminal's echo off for as long as it lives.
class EchoOff {
public:
    EchoOff()
    {
        if (::tcgetattr(STDIN_FILENO, &saved) != 0)
            return;
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        active = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (active)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved{};
    bool active = false;
};

} // namespace

std::optional<QString> ReadSecret(const QString& prompt)
{
    if (::isatty(STDIN_FILENO) == 0)
        return ReadLine();
    std::fprintf(stderr, "%s", qPrintable(prompt));
    std::fflush(stderr);
    std::optional<QString> secret;
    {
        const EchoOff quiet;
        secret = ReadLine();
    }
    std::fprintf(stderr, "\n");
    return secret;
}
