/*
 * Reads lines and secrets from standard input. ReadSecret writes its prompt to stderr, turns the
 * terminal's echo off through an EchoOff guard and reads with ReadTypedLine. That function polls
 * in short steps so that an interrupt request ends the wait. When standard input is not a
 * terminal, ReadSecret reads the next line with plain stdio instead. savedTerminal and echoOff are
 * shared with PutTerminalBack, which restores the saved settings at most once for each time the
 * echo was turned off.
 */
#include "SecretInput.h"

#include "InterruptCancels.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// How often a wait for typing looks whether an interrupt came (a signal also ends it at once).
constexpr int InterruptCheckMs = 200;

// The terminal's settings while the echo is off, for PutTerminalBack.
termios savedTerminal{};
// Set only when tcsetattr succeeded. PutTerminalBack's exchange clears it, so the destructor and a
// second caller cannot both restore.
std::atomic<bool> echoOff{false};

std::optional<QString> ReadLine()
{
    std::string line;
    // Reads up to the newline and drops it. End of input with nothing read gives nothing, while a
    // last line without a newline is still returned, trimmed.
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
        // If the settings cannot be read, echoOff stays false, so the line is read with echo on
        // and nothing is restored later.
        if (::tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
            return;
        termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        echoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() { PutTerminalBack(); }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
};

} // namespace

void PutTerminalBack()
{
    if (echoOff.exchange(false))
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
}

std::optional<QString> ReadTypedLine()
{
    std::string line;
    for (;;) {
        // Checked before every poll, so a requested interrupt ends the read within about 200 ms
        // even when no key is pressed.
        if (InterruptCancels::Requested())
            return std::nullopt;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, InterruptCheckMs);
        // A signal makes poll fail with EINTR. That case and a timeout both loop back to the
        // interrupt check; any other failure gives up.
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // At end of input (0) or on a read error, the text gathered so far is still returned,
        // trimmed; with no text, nothing is returned.
        if (got <= 0)
            return line.empty() ? std::nullopt : std::optional<QString>(QString::fromStdString(line).trimmed());
        if (c == '\n')
            return QString::fromStdString(line).trimmed();
        line.push_back(c);
    }
}

std::optional<QString> ReadSecret(const QString& prompt)
{
    if (::isatty(STDIN_FILENO) == 0)
        return ReadLine();
    std::fprintf(stderr, "%s", qPrintable(prompt));
    std::fflush(stderr);
    std::optional<QString> secret;
    {
        const EchoOff quiet;
        // The inner braces end EchoOff first, so echo is back on before the newline closes the
        // prompt line that the unechoed Enter left open.
        secret = ReadTypedLine();
    }
    std::fprintf(stderr, "\n");
    return secret;
}
