#include "InterruptCancels.h"

#include "SecretInput.h"

#include <array>
#include <csignal>

namespace {

constexpr std::array<int, 3> Interrupts{SIGINT, SIGTERM, SIGHUP};
std::array<struct sigaction, Interrupts.size()> previous{};
std::atomic<std::atomic<bool>*> target{nullptr};

extern "C" void onInterrupt(int signal)
{
    std::atomic<bool>* cancelled = target.load();
    if (cancelled != nullptr && !cancelled->exchange(true))
        return;
    // Asked twice (or with nothing to cancel): end now, as the signal would have, but never with
    // the terminal's echo left off.
    PutTerminalBack();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

InterruptCancels::InterruptCancels(std::atomic<bool>& cancelled)
{
    target = &cancelled;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < Interrupts.size(); ++i)
        sigaction(Interrupts[i], &action, &previous[i]);
}

bool InterruptCancels::Requested()
{
    const std::atomic<bool>* cancelled = target.load();
    return cancelled != nullptr && cancelled->load();
}

InterruptCancels::~InterruptCancels()
{
    for (size_t i = 0; i < Interrupts.size(); ++i)
        sigaction(Interrupts[i], &previous[i], nullptr);
    target = nullptr;
}
