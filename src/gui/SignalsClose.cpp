/*
 * Installs one handler for SIGTERM, SIGHUP and SIGINT that only writes a byte to a non-blocking
 * pipe; a QSocketNotifier on the pipe's read end drains it and calls OnSignal on the
 * user-interface thread. The pipe, the saved previous actions and the flag are file-level state,
 * so only one instance may exist. The destructor puts the saved actions back and resets that
 * state.
 */
#include "SignalsClose.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> Terminations{SIGTERM, SIGHUP, SIGINT};
std::array<struct sigaction, Terminations.size()> previous{};
// The handler only writes a byte here; the notifier reads it on the user-interface thread.
std::array<int, 2> wakePipe{-1, -1};
std::atomic<bool> signalled{false};

extern "C" void onTermination(int signal)
{
    // exchange lets only the first signal write the byte; any later one restores the default
    // action and raises itself, which ends the program.
    if (!signalled.exchange(true)) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakePipe[1], &byte, 1);
        return;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

SignalsClose::SignalsClose(std::function<void()> onSignal)
    : OnSignal(std::move(onSignal))
{
    if (::pipe2(wakePipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Notifier = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(wakePipe[0], &byte, 1) > 0) {
        }
        OnSignal();
    });
    struct sigaction action {};
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Terminations.size(); ++i)
        sigaction(Terminations[i], &action, &previous[i]);
}

SignalsClose::~SignalsClose()
{
    if (Notifier == nullptr)
        return;
    for (size_t i = 0; i < Terminations.size(); ++i)
        sigaction(Terminations[i], &previous[i], nullptr);
    delete Notifier;
    ::close(wakePipe[0]);
    ::close(wakePipe[1]);
    wakePipe = {-1, -1};
    signalled = false;
}
